/*
 * Saves and restores the station settings as one line of text, whose fields have no names, so both
 * operators must keep the same order.
 */
#include "layers/station/tagGraphicLayerStationParam.h"

#include <istream>
#include <ostream>

std::ostream& operator<<(std::ostream& out, const tagGraphicLayerStationParam& p) {
    out << p.show_flags << ' ' << (p.multi_color ? 1 : 0) << ' ' << p.value_color << ' '
        << p.id_color << ' ' << p.dot_color;
    for (unsigned int r : p.reserved) out << ' ' << r;
    out << ' ' << (p.threshold_filter ? 1 : 0) << ' ' << (p.threshold_mode ? 1 : 0) << ' '
        << p.threshold << ' ' << p.decimals << '\n';
    out.flush();
    return out;
}

std::istream& operator>>(std::istream& in, tagGraphicLayerStationParam& p) {
    tagGraphicLayerStationParam q;
    int multi = 0, filter = 0, mode = 0;
    in >> q.show_flags >> multi >> q.value_color >> q.id_color >> q.dot_color;
    // Read although unused, so that the threshold fields after them stay in place.
    for (unsigned int& r : q.reserved) in >> r;
    in >> filter >> mode >> q.threshold >> q.decimals;
    // A short or malformed line leaves p untouched and the stream failed.
    if (!in) return in;
    q.multi_color = multi == 1;
    q.threshold_filter = filter == 1;
    q.threshold_mode = mode == 1;
    p = q;
    return in;
}
