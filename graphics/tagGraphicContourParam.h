#ifndef GRAPHICS_TAGGRAPHICCONTOURPARAM_H
#define GRAPHICS_TAGGRAPHICCONTOURPARAM_H

#include <iosfwd>

// Display settings of one contour entry.
struct tagGraphicContourParam {
    int color_index;          // 0-17 into MCOLOR_ISOLINE, or -1: use color
    unsigned int color;       // packed 0xAARRGGBB when color_index is -1
    int line_color_scheme;    // 0 entry colour; else a contour palette code: colour by value
    int line_width;           // pixels; 0 hides isolines and labels
    int line_style;           // dash pattern code; 0 solid
    int shade_scheme;         // contour palette code; 0 no shading
    bool shade_vector;        // shading from traced polygons, else a raster image
    bool shade_direct_color;  // class index is the palette index
    bool show_grid_value;
    bool show_colorbar;

    bool operator==(const tagGraphicContourParam& o) const;
    bool operator!=(const tagGraphicContourParam& o) const { return !(*this == o); }
};

// One line of ten numbers separated by single blanks, no line end.
std::ostream& operator<<(std::ostream& out, const tagGraphicContourParam& p);
// A flag is set only when its number is exactly 1.
std::istream& operator>>(std::istream& in, tagGraphicContourParam& p);

// The colour an entry is drawn in: the table value of 0 turns black under a
// non-zero theme and white under theme 0.
unsigned int contour_draw_color(const tagGraphicContourParam& p);
// The raw colour: color when color_index is -1, else the table entry.
unsigned int contour_raw_color(const tagGraphicContourParam& p);

#endif
