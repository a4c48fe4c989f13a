#ifndef GRAPHICS_MCANVASLABELS_H
#define GRAPHICS_MCANVASLABELS_H

#include <cstdint>

#include "graphics/mLabelPlacer.h"

// The one set of taken screen rectangles of the canvas: isoline labels, chart labels, station
// plots and graticule numbers of every layer are placed against it, so that labels of
// different layers do not overlap; they keep clear of the layer titles and the map's scale bar.
// A round of placing begins when the view, the layer titles, the scale bar,
// the list of shown layers or the theme changes, or when a layer's labels change (restart); a
// client places again only when the round is not the one it placed in, so a still frame places
// nothing. Within a round, what a shown layer reserves (its extreme station) is placed first,
// then what is drawn first.
class mCanvasLabels {
  public:
    // The number of the current round, a new round begun (the rectangles cleared, the layer
    // titles' box taken) when what fixes the places changed.
    static unsigned int round();
    static mLabelPlacer& placer();
    static void restart();  // a layer's lines or labels changed: every client places again
};

#endif
