/*
 * Saves and restores an upper-air layer's settings through one table of member pointers, so
 * writing and reading share the same words in the same order.
 */
#include "layers/station/tagGraphicLayerUpperairParam.h"

#include <istream>
#include <ostream>

namespace {

// The saved words in their order; the show-by-level word is not among them.
unsigned int tagGraphicLayerUpperairParam::*const kSaved[] = {
    &tagGraphicLayerUpperairParam::show_flags,
    &tagGraphicLayerUpperairParam::contour_selector,
    &tagGraphicLayerUpperairParam::height_color,
    &tagGraphicLayerUpperairParam::temperature_color,
    &tagGraphicLayerUpperairParam::depression_color,
    &tagGraphicLayerUpperairParam::wind_color,
    &tagGraphicLayerUpperairParam::id_color,
    &tagGraphicLayerUpperairParam::dot_color};

}  // namespace

std::ostream& operator<<(std::ostream& out, const tagGraphicLayerUpperairParam& p) {
    const char* gap = "";
    for (unsigned int tagGraphicLayerUpperairParam::*w : kSaved) {
        out << gap << p.*w;
        gap = " ";
    }
    out << '\n';
    out.flush();
    return out;
}

std::istream& operator>>(std::istream& in, tagGraphicLayerUpperairParam& p) {
    // Reading goes into a copy, so input that ends early or is malformed sets the stream's fail
    // state and leaves p whole instead of half overwritten. The copy also carries the
    // show-by-level word through.
    tagGraphicLayerUpperairParam q = p;
    for (unsigned int tagGraphicLayerUpperairParam::*w : kSaved) in >> q.*w;
    if (in) p = q;
    return in;
}
