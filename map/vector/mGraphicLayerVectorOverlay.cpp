/*
 * Turns geographic lines into geometry for the current view and draws them as filled rings under
 * outlines. A projection or dimension change cuts and projects the lines first and then records
 * the batch lists from the result; in the other order the lists would hold the old geometry. On
 * the flat map the fill is recorded in polygon_list, while in the box and on the globe it lives in
 * mesh and polygon_list stays 0. The subclass decides through draws_anything() and fills() what
 * takes part.
 */
#include "map/vector/mGraphicLayerVectorOverlay.h"

#include <cstdio>
#include <vector>

#include "map/core/mMapGeometry.h"
#include "map/core/micapsproj_param.h"
#include "map/core/mMapProjection.h"
#include "map/mGraphicMap.h"
#include "map/mGraphicMapUtil.h"
#include "mgral/mgral.h"
#include "util/mColor.h"

namespace {

bool flat() { return mGraphicComponent::dimension == GRAPHICS_2D_PLANE; }

void set_rgb(unsigned int argb) {
    float r, g, b;
    mcolor_get_norm_component(argb, r, g, b);
    mgral::foregroundColor3f(r, g, b);
}

const mElevationGrid& no_elevation() {
    static const mElevationGrid empty;
    return empty;
}

// On the globe the fill lies a little above the base map's land mesh (both are flat
// triangles under the sphere between their nodes), and the outlines above the fill.
const float kGlobeFillLift = 1.002f;
const float kGlobeLineLift = 1.0025f;

// Scaling about the origin moves a node outward along its radius: at radius 1 the fill factor puts
// it at 1.002, still under an outline at 1.0025.
void lift(mGraphicMesh& mesh, float f) {
    for (auto& patch : mesh.patches)
        for (auto& n : patch.nodes) n.x *= f, n.y *= f, n.z *= f;
}

void lift(micaps_map& map, float f) {
    for (auto& line : map.drawn_lines)
        for (auto& p : line.points) p.x *= f, p.y *= f, p.z *= f;
}

}  // namespace

mGraphicLayerVectorOverlay::mGraphicLayerVectorOverlay(const char* path, const mGraphicMap* map)
    : mGraphicLayer(path), base_map(map) {}

mGraphicLayerVectorOverlay::~mGraphicLayerVectorOverlay() { delete_lists(); }

// Zeroing both handles makes a second call harmless and sends Draw() to its direct path until new
// lists exist.
void mGraphicLayerVectorOverlay::delete_lists() {
    if (line_list) mgral::deleteBatchLists(line_list, 1);
    if (polygon_list) mgral::deleteBatchLists(polygon_list, 1);
    line_list = polygon_list = 0;
}

void mGraphicLayerVectorOverlay::clip_and_project_lines() {
    const float seam = map_seam_longitude(proj_param.ProjectionCenterLon);
    const mElevationGrid& tile = base_map ? base_map->terrain_tile : no_elevation();
    const float scale = base_map ? base_map->vertical_scale() : 0.0f;
    // Cleared for the flat map too, so that a fill built for an earlier 3D view does not linger.
    mesh.Clear();
    switch (mGraphicComponent::dimension) {
        case GRAPHICS_2D_PLANE:
            // The seam is a longitude, so the cut has to happen while the lines are still in
            // degrees, before proj_map().
            clip_map(lines, seam);
            proj_map(lines, hMP);
            break;
        case GRAPHICS_3D_CUBE:
            clip_map(lines, seam);
            if (fills()) {
                // The mesh is built from the unprojected lines and then projected by itself; built
                // after proj_map(), its nodes would go through the projection twice.
                mGraphicMapUtil::triangulate_polygons(lines, &mesh, true);
                mesh.ProjectTransform(hMP3d);
            }
            proj_map(lines, hMP3d);
            mGraphicMapUtil::cube_map(lines, tile, scale);
            break;
        default:
            if (fills()) {
                mGraphicMapUtil::triangulate_polygons(lines, &mesh, false);
                mesh.SphereTransform();
                lift(mesh, kGlobeFillLift);
            }
            mGraphicMapUtil::sphere_map(lines, tile, scale);
            lift(lines, kGlobeLineLift);
            break;
    }
}

void mGraphicLayerVectorOverlay::create_lists() {
    if (!draws_anything()) return;
    line_list = mgral::newBatchList();
    if (!line_list) return;
    draw_lines();
    mgral::endBatchList();
    if (!fills()) return;
    if (!flat()) {
        // The mesh generates its own batch list, so this waits until the line list has been
        // closed.
        draw_meshes();
        return;
    }
    polygon_list = mgral::newBatchList();
    if (!polygon_list) return;
    draw_polygons();
    mgral::endBatchList();
}

void mGraphicLayerVectorOverlay::draw_lines() {
    std::vector<tag_mpoint> pts;
    for (const auto& line : lines.drawn_lines) mGraphicMapUtil::stroke_line(line, false, pts);
}

// Rings without holes go to the toolkit's tessellation; a ring with holes is triangulated
// here, since the toolkit fills every ring it is given.
void mGraphicLayerVectorOverlay::draw_polygons() {
    size_t largest = 0;
    for (const auto& l : lines.drawn_lines) largest = std::max(largest, l.points.size());
    std::vector<tag_mpoint> pts;
    try {
        // Reserving for the longest line puts a failed allocation here, before the tessellation is
        // opened; the fill is then skipped.
        pts.reserve(largest);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%smemory allocation error.\n", polygon_message());
        return;
    }
    set_rgb(style.fill_color);
    std::vector<std::vector<size_t>> holed;
    mgral::newTesselation();
    for (auto& rings : mGraphicMapUtil::polygon_rings(lines.drawn_lines, false)) {
        // A group of one index is a plain ring. A longer group has holes and waits until the
        // tessellation is closed, because it is drawn as indexed triangles.
        if (rings.size() > 1) {
            holed.push_back(std::move(rings));
            continue;
        }
        pts.clear();
        for (const auto& p : lines.drawn_lines[rings[0]].points) pts.push_back({p.x, p.y, 0});
        mgral::addTesselationPolygon(pts.data(), int(pts.size()));
    }
    mgral::endTesselation();
    std::vector<tagTriangleNode> nodes;
    std::vector<tagTriangleElement> triangles;
    std::vector<unsigned int> indices;
    for (const auto& rings : holed) {
        nodes.clear();
        triangles.clear();
        if (!mGraphicMapUtil::triangulate_polygon(lines.drawn_lines, rings, nodes, triangles,
                                                  false))
            continue;
        pts.clear();
        for (const auto& n : nodes) pts.push_back({n.x, n.y, 0});
        indices.clear();
        for (const auto& t : triangles) indices.insert(indices.end(), t.node, t.node + 3);
        mgral::drawGeometricObject(4, pts.data(), int(pts.size()), indices.data(),
                                   int(indices.size()));
    }
}

void mGraphicLayerVectorOverlay::draw_meshes() {
    mcolor_get_norm_component(style.fill_color, mesh.red, mesh.green, mesh.blue);
    mesh.alpha = 1.0f;
    mesh.GenBatchList();
}

void mGraphicLayerVectorOverlay::Draw() {
    if (!draws_anything()) return;
    if (fills() && style.fill_flag) {
        if (!flat()) mesh.Draw();
        else if (polygon_list) mgral::executeBatchList(polygon_list);
        else draw_polygons();
    }
    // The outline colour is set at draw time and not in draw_lines(), so apply_style() can change
    // it without rebuilding line_list.
    set_rgb(style.line_color);
    const float saved = mgral::getLineWidth();
    mgral::setLineWidth(float(style.line_width));
    // Style 0 leaves stippling off; otherwise the low 16 bits are the pattern. Width and stipple
    // are reset below, the current colour is not.
    if (style.line_style) mgral::setLineStyle(1, (unsigned short)style.line_style);
    if (line_list) mgral::executeBatchList(line_list);
    else draw_lines();
    mgral::setLineWidth(saved);
    mgral::setLineStyle(0, 0);
}

void mGraphicLayerVectorOverlay::OnProjChange() {
    clip_and_project_lines();
    GenBatchList();
}

void mGraphicLayerVectorOverlay::GenBatchList() {
    delete_lists();
    create_lists();
}

void mGraphicLayerVectorOverlay::apply_style(const tagGraphicVectorStyle& next) {
    if (fills() && next.fill_color != style.fill_color) {
        // Stored before the rebuild because draw_meshes() and draw_polygons() read the colour from
        // style. The flat fill records its colour inside the list, so a new colour needs a new
        // list.
        style.fill_color = next.fill_color;
        if (!flat()) {
            draw_meshes();
        } else {
            if (polygon_list) mgral::deleteBatchLists(polygon_list, 1);
            polygon_list = mgral::newBatchList();
            if (polygon_list) {
                draw_polygons();
                mgral::endBatchList();
            }
        }
    }
    style = next;
}
