#ifndef GRAPHICS_MGRAPHICBASEMAP_H
#define GRAPHICS_MGRAPHICBASEMAP_H

#include "graphics/mGraphicComponent.h"
#include "graphics/mLabelPlacer.h"

// What the components below the map need of the base map (which is built on
// top of them): the stencil mask that limits layers to the chosen region, and the frame
// labels of the page layout.
class mGraphicBaseMap : public mGraphicComponent {
  public:
    // Switches clipping by the map mask on or off; force applies it even when
    // the map itself does not mask (a layer asking for it).
    virtual void ApplyMask(bool enable, bool force) = 0;
    // Labels where meridians and parallels cross the chart frame (device pixels).
    virtual void DrawLonLatTicks(float /*left*/, float /*top*/, float /*right*/, float /*bottom*/) {
    }
    // Whether imagery (a tile set) is drawn under the layers: their lines then need a halo.
    virtual bool DrawsImagery() const { return false; }
    // The box the scale bar and its label stand on (device pixels); empty when none is
    // drawn. Labels keep clear of it.
    virtual mScreenBox scale_bar_area() const { return {0, 0, 0, 0}; }
};

#endif
