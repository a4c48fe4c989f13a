/*
 * Writes the wind field layer's settings as space-separated text and reads them back in the same
 * order, so the two operators must change together.
 */
#include "layers/stream/tagGraphicLayerStreamParam.h"

#include <istream>
#include <ostream>

std::ostream& operator<<(std::ostream& out, const tagGraphicLayerStreamParam& p) {
    out << p.color_index << ' ' << p.color << ' ' << p.line_width << ' ' << p.line_style << ' '
        << p.graphics_type << ' ' << p.density << ' ' << p.skip << ' ' << p.velocity_threshold
        << ' ' << p.contour_selector << ' ' << (p.show_colorbar ? 1 : 0) << '\n';
    out.flush();
    return out;
}

std::istream& operator>>(std::istream& in, tagGraphicLayerStreamParam& p) {
    int show = 0;
    in >> p.color_index >> p.color >> p.line_width >> p.line_style >> p.graphics_type >>
        p.density >> p.skip >> p.velocity_threshold >> p.contour_selector >> show;
    // A failed read keeps the old flag; any number other than 1 clears it.
    if (in) p.show_colorbar = show == 1;
    return in;
}
