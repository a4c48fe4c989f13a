#ifndef MAP_VECTOR_MGRAPHICLAYERVECTOROVERLAY_H
#define MAP_VECTOR_MGRAPHICLAYERVECTOROVERLAY_H

#include <string>

#include "graphics/mGraphicLayer.h"
#include "map/core/micaps_map.h"
#include "map/mGraphicMesh.h"

class mGraphicMap;

// Outline and fill style of a vector overlay.
struct tagGraphicVectorStyle {
    int line_width = 1;
    int line_style = 0;  // 0 solid, else the stipple pattern
    unsigned int line_color = 0xFFFFC000;
    unsigned int fill_color = 0x00BE4444;  // opaque: only red, green and blue are used
    int fill_flag = 1;
};

// Geographic lines over the base map: cut at the seam and projected on the flat map and
// in the box, draped on the globe; outlines in one batch list, closed rings filled by
// tessellation on the flat map and by a mesh with holes in the 3D views.
class mGraphicLayerVectorOverlay : public mGraphicLayer {
  public:
    mGraphicLayerVectorOverlay(const char* path, const mGraphicMap* map);
    ~mGraphicLayerVectorOverlay() override;

    void Draw() override;
    void OnProjChange() override;
    void OnDimensionChanged() override { OnProjChange(); }
    void GenBatchList() override;
    std::string name() const override { return lines.name; }

    const micaps_map& map_lines() const { return lines; }
    const mGraphicMesh& fill_mesh() const { return mesh; }
    unsigned int line_batch_list() const { return line_list; }
    unsigned int polygon_batch_list() const { return polygon_list; }

  protected:
    virtual bool draws_anything() const = 0;
    virtual bool fills() const = 0;  // closed rings are filled by the kind of layer
    virtual const char* polygon_message() const = 0;

    void clip_and_project_lines();
    void create_lists();
    void draw_lines();
    void draw_polygons();
    void draw_meshes();
    void delete_lists();
    // A new fill colour rebuilds the fill at once; then the whole style is taken.
    void apply_style(const tagGraphicVectorStyle& next);

    micaps_map lines;
    unsigned int line_list = 0;
    unsigned int polygon_list = 0;
    mGraphicMesh mesh;
    tagGraphicVectorStyle style;
    const mGraphicMap* base_map;  // not owned; the elevation grid and terrain scale
};

#endif
