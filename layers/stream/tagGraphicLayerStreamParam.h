#ifndef LAYERS_STREAM_TAGGRAPHICLAYERSTREAMPARAM_H
#define LAYERS_STREAM_TAGGRAPHICLAYERSTREAMPARAM_H

#include <iosfwd>

// Display settings of a wind field layer.
struct tagGraphicLayerStreamParam {
    int color_index;     // into MCOLOR_ISOLINE; -1: use color
    unsigned int color;  // ARGB
    int line_width;
    int line_style;                 // 0 solid, else a 16-bit dash pattern
    int graphics_type;              // 0 streamlines, 1 barbs, 2 arrows, 3 trajectory animation
    int density;                    // streamline density asked for
    int skip;                       // grid steps between two barbs or arrows
    double velocity_threshold;      // m/s; slower barbs and arrows are not drawn
    unsigned int contour_selector;  // DrawContour mask of the derived entries
    bool show_colorbar;
};

// One line of the ten values, flushed.
std::ostream& operator<<(std::ostream& out, const tagGraphicLayerStreamParam& p);
std::istream& operator>>(std::istream& in, tagGraphicLayerStreamParam& p);

#endif
