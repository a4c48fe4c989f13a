/*
 * Writes and reads the surface settings by walking one table of member pointers, so both
 * directions share the same order and a word added there is both saved and read.
 */
#include "layers/station/tagGraphicLayerSurfaceParam.h"

#include <istream>
#include <ostream>

namespace {

// The saved words in their order; the show-by-level word is not among them.
unsigned int tagGraphicLayerSurfaceParam::*const kSaved[] = {
    &tagGraphicLayerSurfaceParam::show_flags,
    &tagGraphicLayerSurfaceParam::contour_selector,
    &tagGraphicLayerSurfaceParam::cloud_color,
    &tagGraphicLayerSurfaceParam::wind_color,
    &tagGraphicLayerSurfaceParam::pressure_color,
    &tagGraphicLayerSurfaceParam::pressure_change_color,
    &tagGraphicLayerSurfaceParam::id_color,
    &tagGraphicLayerSurfaceParam::precipitation_color,
    &tagGraphicLayerSurfaceParam::weather_color,
    &tagGraphicLayerSurfaceParam::dew_point_color,
    &tagGraphicLayerSurfaceParam::visibility_color,
    &tagGraphicLayerSurfaceParam::temperature_color};

}  // namespace

std::ostream& operator<<(std::ostream& out, const tagGraphicLayerSurfaceParam& p) {
    // Empty before the first word only, so the line has no leading or trailing space.
    const char* gap = "";
    for (unsigned int tagGraphicLayerSurfaceParam::*w : kSaved) {
        out << gap << p.*w;
        gap = " ";
    }
    out << '\n';
    out.flush();
    return out;
}

std::istream& operator>>(std::istream& in, tagGraphicLayerSurfaceParam& p) {
    // Starting from p keeps the word that is not in the table.
    tagGraphicLayerSurfaceParam q = p;
    for (unsigned int tagGraphicLayerSurfaceParam::*w : kSaved) in >> q.*w;
    // Taken over only when all the words were read, so a failed read changes nothing.
    if (in) p = q;
    return in;
}
