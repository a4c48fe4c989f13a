#ifndef MAP_VECTOR_MGRAPHICLAYERESRISHAPE_H
#define MAP_VECTOR_MGRAPHICLAYERESRISHAPE_H

#include <istream>
#include <ostream>

#include "map/vector/mGraphicLayerVectorOverlay.h"
#include "map/vector/mShapeReader.h"

struct tagGraphicEsriShapeParam : tagGraphicVectorStyle {};

// An ESRI shapefile's outlines, polygons filled.
class mGraphicLayerEsriShape : public mGraphicLayerVectorOverlay {
  public:
    // The opener's: the lines read and their shape kind.
    mGraphicLayerEsriShape(const char* path, const mGraphicMap* map, const micaps_map& shapes,
                           int kind);
    // The session's: reads the file; an unreadable one leaves an empty layer with the style.
    mGraphicLayerEsriShape(const char* path, const mGraphicMap* map,
                           const tagGraphicEsriShapeParam& style);
    mGraphicLayerEsriShape(const char* path, const mGraphicMap* map);

    void init();
    void set_shape_param(const tagGraphicEsriShapeParam& p) { apply_style(p); }
    tagGraphicEsriShapeParam get_shape_param() const;
    int shape_kind() const { return kind; }
    void write_session_blocks(std::ostream& out, int layer_type) const override;

    friend std::istream& operator>>(std::istream& in, mGraphicLayerEsriShape& layer);

  protected:
    bool draws_anything() const override { return kind != SHAPE_KIND_NONE; }
    bool fills() const override { return kind == SHAPE_KIND_POLYGON; }
    const char* polygon_message() const override {
        return "In mGraphicLayerEsriShape::draw_shape_polygons(): ";
    }

  private:
    void read_and_build(const char* path);
    int kind = SHAPE_KIND_NONE;
};

// The five style values separated by blanks (no newline).
std::ostream& operator<<(std::ostream& out, const tagGraphicEsriShapeParam& p);
std::istream& operator>>(std::istream& in, tagGraphicEsriShapeParam& p);
// The session block: the layer's style and a newline.
std::ostream& operator<<(std::ostream& out, const mGraphicLayerEsriShape& layer);
std::istream& operator>>(std::istream& in, mGraphicLayerEsriShape& layer);

#endif
