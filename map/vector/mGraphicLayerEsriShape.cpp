/*
 * Turns shapefile outlines into a drawable overlay layer and saves or restores its style as text.
 * Lines arrive ready-made or are read from the path, then init() sets the default style, clips and
 * projects the lines and builds the display lists. The shape kind decides whether the layer draws
 * at all and whether it fills.
 */
#include "map/vector/mGraphicLayerEsriShape.h"
#include "graphics/layerTypes.h"

namespace {

tagGraphicEsriShapeParam default_shape_style() { return tagGraphicEsriShapeParam(); }

}  // namespace

mGraphicLayerEsriShape::mGraphicLayerEsriShape(const char* path, const mGraphicMap* map,
                                               const micaps_map& shapes, int shapeKind)
    : mGraphicLayerVectorOverlay(path, map), kind(shapeKind) {
    lines = shapes;
    init();
}

mGraphicLayerEsriShape::mGraphicLayerEsriShape(const char* path, const mGraphicMap* map,
                                               const tagGraphicEsriShapeParam& s)
    : mGraphicLayerVectorOverlay(path, map) {
    read_and_build(path);
    // Set after the read because init() resets the style to its defaults; an unreadable file keeps
    // the given style too.
    style = s;
}

mGraphicLayerEsriShape::mGraphicLayerEsriShape(const char* path, const mGraphicMap* map)
    : mGraphicLayerVectorOverlay(path, map) {
    read_and_build(path);
}

void mGraphicLayerEsriShape::read_and_build(const char* path) {
    if (read_shape(path, lines, kind) != 0) {
        // A failed read may leave partial lines, so they are dropped along with the kind.
        kind = SHAPE_KIND_NONE;
        lines.raw_lines.clear();
        lines.drawn_lines.clear();
        return;
    }
    init();
}

void mGraphicLayerEsriShape::init() {
    style = default_shape_style();
    clip_and_project_lines();
    delete_lists();
    create_lists();
}

tagGraphicEsriShapeParam mGraphicLayerEsriShape::get_shape_param() const {
    tagGraphicEsriShapeParam p;
    static_cast<tagGraphicVectorStyle&>(p) = style;
    return p;
}

void mGraphicLayerEsriShape::write_session_blocks(std::ostream& out, int layer_type) const {
    if (layer_type_writes(layer_type, BLOCK_SHAPE)) out << *this;
}

std::ostream& operator<<(std::ostream& out, const tagGraphicEsriShapeParam& p) {
    return out << p.line_width << ' ' << p.line_style << ' ' << p.line_color << ' ' << p.fill_color
               << ' ' << p.fill_flag;
}

std::istream& operator>>(std::istream& in, tagGraphicEsriShapeParam& p) {
    tagGraphicEsriShapeParam r;
    // Parsed into a temporary, so a short or malformed block leaves p unchanged and the stream
    // failed.
    if (in >> r.line_width >> r.line_style >> r.line_color >> r.fill_color >> r.fill_flag) p = r;
    return in;
}

std::ostream& operator<<(std::ostream& out, const mGraphicLayerEsriShape& layer) {
    return out << layer.get_shape_param() << '\n';
}

std::istream& operator>>(std::istream& in, mGraphicLayerEsriShape& layer) {
    // Starting from the current style means a failed read writes back the same values.
    tagGraphicEsriShapeParam p = layer.get_shape_param();
    in >> p;
    layer.style = p;
    return in;
}
