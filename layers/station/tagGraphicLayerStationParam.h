#ifndef LAYERS_STATION_TAGGRAPHICLAYERSTATIONPARAM_H
#define LAYERS_STATION_TAGGRAPHICLAYERSTATIONPARAM_H

#include <iosfwd>

// Display settings of a station-value layer.
struct tagGraphicLayerStationParam {
    unsigned int show_flags = 13;            // bit 0 value, 1 station id, 2 dot, 3 contour entries
    bool multi_color = true;                 // value labels in the colour of their class
    unsigned int value_color = 0xff00ffffu;  // ARGB
    unsigned int id_color = 0xffc0c0c0u;
    unsigned int dot_color = 0xff00ffffu;
    unsigned int reserved[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // carried, not read
    bool threshold_filter = false;  // only values passing the threshold are labelled
    bool threshold_mode = true;     // true: value >= threshold passes; false: value < threshold
    double threshold = 0;
    int decimals = 1;
};

// The 17 values on one line, flushed; booleans as 0 or 1 (only 1 reads as true).
std::ostream& operator<<(std::ostream& out, const tagGraphicLayerStationParam& p);
std::istream& operator>>(std::istream& in, tagGraphicLayerStationParam& p);

#endif
