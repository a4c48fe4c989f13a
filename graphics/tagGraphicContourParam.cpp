/*
 * Compares, stores and reads back the settings of a contour entry and works out its colour. Both
 * stream operators rely on the same field order, so a new field belongs at the same place in each,
 * and in operator== too.
 */
#include "graphics/tagGraphicContourParam.h"

#include <istream>
#include <ostream>

#include "graphics/mGraphicComponent.h"
#include "util/mColorTables.h"

bool tagGraphicContourParam::operator==(const tagGraphicContourParam& o) const {
    return color_index == o.color_index && color == o.color &&
           line_color_scheme == o.line_color_scheme && line_width == o.line_width &&
           line_style == o.line_style && shade_scheme == o.shade_scheme &&
           shade_vector == o.shade_vector && shade_direct_color == o.shade_direct_color &&
           show_grid_value == o.show_grid_value && show_colorbar == o.show_colorbar;
}

std::ostream& operator<<(std::ostream& out, const tagGraphicContourParam& p) {
    out << p.color_index << ' ' << p.color << ' ' << p.line_color_scheme << ' ' << p.line_width
        << ' ' << p.line_style << ' ' << p.shade_scheme << ' ' << (p.shade_vector ? 1 : 0) << ' '
        << (p.shade_direct_color ? 1 : 0) << ' ' << (p.show_grid_value ? 1 : 0) << ' '
        << (p.show_colorbar ? 1 : 0);
    return out;
}

std::istream& operator>>(std::istream& in, tagGraphicContourParam& p) {
    // Reading goes into a copy, so a short or malformed line leaves p as it was and the stream in
    // its failed state.
    tagGraphicContourParam r = p;
    int f[4] = {0, 0, 0, 0};
    if (in >> r.color_index >> r.color >> r.line_color_scheme >> r.line_width >> r.line_style >>
        r.shade_scheme >> f[0] >> f[1] >> f[2] >> f[3]) {
        r.shade_vector = f[0] == 1;
        r.shade_direct_color = f[1] == 1;
        r.show_grid_value = f[2] == 1;
        r.show_colorbar = f[3] == 1;
        p = r;
    }
    return in;
}

unsigned int contour_raw_color(const tagGraphicContourParam& p) {
    // Indexes 0 to 19 read the table; -1, or 20 and above, falls back to the entry's own colour.
    if (p.color_index < 0 || p.color_index >= 20) return p.color;
    return MCOLOR_ISOLINE[p.color_index];
}

unsigned int contour_draw_color(const tagGraphicContourParam& p) {
    unsigned int c = contour_raw_color(p);
    // A raw 0 is replaced whether it came from the table or from p.color; the replacement is
    // opaque.
    if (c == 0) return mGraphicComponent::theme != 0 ? 0xff000000u : 0xffffffffu;
    return c;
}
