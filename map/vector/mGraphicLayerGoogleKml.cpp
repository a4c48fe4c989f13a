/*
 * Builds a drawable layer from KML lines already read, and streams its style as text. init() must
 * follow the assignment of the lines, because it projects them and makes the display lists from
 * the result.
 */
#include "map/vector/mGraphicLayerGoogleKml.h"

mGraphicLayerGoogleKml::mGraphicLayerGoogleKml(const char* path, const micaps_map& kmlLines,
                                               const mGraphicMap* map)
    : mGraphicLayerVectorOverlay(path, map) {
    lines = kmlLines;
    init();
}

void mGraphicLayerGoogleKml::init() {
    style = tagGraphicGoogleKmlParam();
    clip_and_project_lines();
    delete_lists();
    create_lists();
}

tagGraphicGoogleKmlParam mGraphicLayerGoogleKml::get_kml_param() const {
    tagGraphicGoogleKmlParam p;
    // The derived type adds no fields, so copying the base part transfers the whole style.
    static_cast<tagGraphicVectorStyle&>(p) = style;
    return p;
}

std::ostream& operator<<(std::ostream& out, const tagGraphicGoogleKmlParam& p) {
    return out << p.line_width << ' ' << p.line_style << ' ' << p.line_color << ' ' << p.fill_color
               << ' ' << p.fill_flag;
}

std::istream& operator>>(std::istream& in, tagGraphicGoogleKmlParam& p) {
    tagGraphicGoogleKmlParam r;
    // All five values must parse before p changes.
    if (in >> r.line_width >> r.line_style >> r.line_color >> r.fill_color >> r.fill_flag) p = r;
    return in;
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerGoogleKml& layer) {
    return out << layer.get_kml_param() << '\n';
}

std::istream& operator>>(std::istream& in, mGraphicLayerGoogleKml& layer) {
    // Seeded with the present style, which therefore survives a failed read.
    tagGraphicGoogleKmlParam p = layer.get_kml_param();
    in >> p;
    layer.style = p;
    return in;
}
