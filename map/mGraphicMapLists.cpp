/*
 * Selects the base map's lines by kind, region and area and records them, with the fills, into
 * batch lists. A draw method holds each selection; record_list captures what it draws and replay
 * runs the list, or the same method when there is none. Province and country fills are tessellated
 * into lists in the flat chart and triangulated into meshes in the 3D views. Triangulation must
 * come before the line maps are projected, because that changes them in place. Deleting the lists
 * also lowers the built flags, so the next pass that needs them builds them again.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "map/core/mMapGeometry.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mBoxFrame.h"
#include "map/mGraphicMap.h"
#include "map/mGraphicMapUtil.h"
#include "mgral/mgral.h"
#include "util/mColor.h"

// Recording of the base map's batch lists and the line selections they hold.

namespace {

// Land is defined by exclusion: a new line kind would join both the coastline and the land fill
// unless it is named here.
bool is_land_line(const tag_mapline& l) {
    return l.kind != MAPLINE_RIVER && l.kind != MAPLINE_NATION && l.kind != MAPLINE_PROVINCE;
}

// Coast and land fill both ask this before leaving out area 7, so that neither shows without the
// other.
bool lambert_flat() {
    return mGraphicComponent::dimension == GRAPHICS_2D_PLANE && proj_param.ProjectionType == 1;
}

// Copies a drawn line into a point array; z only in the 3D views. False on
// allocation failure.
bool copy_line(const tag_mapline& line, std::vector<tag_mpoint>& pts, bool closeRing) {
    try {
        // A closed ring gets one extra point repeating the first: four corners become five points.
        pts.resize(line.points.size() + (closeRing ? 1 : 0));
    } catch (const std::bad_alloc&) {
        return false;
    }
    bool flat = mGraphicComponent::dimension == GRAPHICS_2D_PLANE;
    for (size_t i = 0; i < line.points.size(); ++i)
        pts[i] = {line.points[i].x, line.points[i].y, flat ? 0.0f : line.points[i].z};
    if (closeRing && !line.points.empty()) pts.back() = pts.front();
    return true;
}

// Without the edges the cut at the seam and the closing at the poles made.
void draw_line(const tag_mapline& line) {
    std::vector<tag_mpoint> pts;
    mGraphicMapUtil::stroke_line(line, mGraphicComponent::dimension == GRAPHICS_2D_PLANE, pts);
}

// One tessellated polygon per closed line of more than two points.
// False when a point buffer could not be had (the rest is left out).
template <class Selected>
bool tessellate_lines(const std::vector<tag_mapline>& lines, Selected selected) {
    mgral::newTesselation();
    std::vector<tag_mpoint> pts;
    bool ok = true;
    for (const auto& line : lines) {
        // Two points or fewer enclose no area.
        if (!line.closed || line.points.size() <= 2 || !selected(line)) continue;
        if (!copy_line(line, pts, true)) {
            ok = false;
            // Leaves the loop instead of returning, so that the tessellation opened above is still
            // ended.
            break;
        }
        mgral::addTesselationPolygon(pts.data(), int(pts.size()));
    }
    mgral::endTesselation();
    return ok;
}

// The id is zeroed because 0 means no list: deleting twice does nothing, and replay falls back to
// direct drawing.
void delete_list(unsigned int& id) {
    if (id) mgral::deleteBatchLists(id, 1);
    id = 0;
}

}  // namespace

// What draw issues between the two calls becomes the list, colours included. When no list can be
// had it returns 0 without calling draw, leaving the drawing to replay.
unsigned int mGraphicMap::record_list(const std::function<void()>& draw) {
    unsigned int id = mgral::newBatchList();
    if (!id) return 0;
    draw();
    mgral::endBatchList();
    return id;
}

// Pass the same drawing that the list was recorded from, otherwise the picture would change when a
// list could not be had.
void mGraphicMap::replay(unsigned int list, const std::function<void()>& draw) {
    if (list) mgral::executeBatchList(list);
    else draw();
}

// Alpha is not passed on; draw_shade_onechinaprovince, which needs it, sets four components
// itself.
void mGraphicMap::set_color(unsigned int argb) {
    float r, g, b;
    mcolor_get_norm_component(argb, r, g, b);
    mgral::foregroundColor3f(r, g, b);
}

void mGraphicMap::delete_batch_list() {
    for (unsigned* id : {&list_world, &list_ocean, &list_shade_land, &list_country, &list_province,
                         &list_county, &list_river, &list_grid})
        delete_list(*id);
    for (auto& id : list_province_outline) delete_list(id);
    for (auto& id : list_province_shade) delete_list(id);
    delete_list(list_worldborder);
    for (auto& id : list_country_shade) delete_list(id);
    delete_fine_coast_lists();
    // The flags must fall together with the lists. Line passes would survive a 0 id by drawing
    // directly, but the loops over country and province fills skip such slots, so those fills
    // would vanish.
    province_lists_built = worldborder_lists_built = worldregion_lists_built = county_list_built =
        false;
}

// Records the lists used by the common passes. Borders, counties, provinces and world regions are
// left to their first use, which the lowered flags bring about.
void mGraphicMap::create_batch_list() {
    delete_batch_list();
    list_world = record_list([this] { draw_map(); });
    list_ocean = record_list([this] { draw_ocean(); });
    // The ocean list is also the object used for hit tests, so its new id has to be handed over
    // each time it is recorded.
    mGraphicComponent::hit_test_obj = list_ocean;
    record_shade_land();
    list_country = record_list([this] { draw_country(); });
    list_province = record_list([this] { draw_province(); });
    list_river = record_list([this] { draw_river(); });
    list_grid = record_list([this] { draw_grid(); });
}

// Shaded land in the current theme's LandFill: a list in the flat chart, the
// land mesh's colour and list in the 3D views.
void mGraphicMap::record_shade_land() {
    delete_list(list_shade_land);
    // DrawShadeMap compares this with the current theme, so the land is recorded again only after
    // a switch.
    shade_land_theme = int(mGraphicComponent::theme);
    if (mGraphicComponent::dimension == GRAPHICS_2D_PLANE) {
        list_shade_land = record_list([this] { draw_shade_map(); });
        return;
    }
    mcolor_get_norm_component(GetCurrentMapColor()->LandFill, land_mesh.red, land_mesh.green,
                              land_mesh.blue);
    land_mesh.alpha = 1.0f;
    land_mesh.GenBatchList();
}

// Replaces the grid alone, sparing the other lists when only the grid lines change.
void mGraphicMap::record_grid_list() {
    delete_list(list_grid);
    list_grid = record_list([this] { draw_grid(); });
}

// Sets no colour, so the one current at the time of drawing applies.
void mGraphicMap::draw_coast(const micaps_map& map) {
    bool skipArea7 = lambert_flat();
    for (const auto& line : map.drawn_lines)
        if (is_land_line(line) && !(skipArea7 && line.area == 7)) draw_line(line);
}

void mGraphicMap::draw_shade_land(const micaps_map& map) {
    bool skipArea7 = lambert_flat();
    // When this is recorded the colour goes into the list with the triangles, which is why a theme
    // switch needs a new recording.
    set_color(GetCurrentMapColor()->LandFill);
    bool ok = tessellate_lines(map.drawn_lines, [skipArea7](const tag_mapline& l) {
        return is_land_line(l) && !(skipArea7 && l.area == 7);
    });
    if (!ok)
        std::fprintf(stderr, "In mGraphicMap::create_shade_map_list(): memory allocation error.\n");
}

// A negative region matches all regions, while 0 matches only lines whose region is 0.
void mGraphicMap::draw_lines(const micaps_map& map, int kind, int region) {
    for (const auto& line : map.drawn_lines)
        if (line.kind == kind && (region < 0 || line.region == region)) draw_line(line);
}

// The index is a row of country_codecs, not a country code; the code found there is compared with
// the line's area.
void mGraphicMap::draw_worldborder_map(const micaps_map& map, int index) {
    int code = country_codecs[index];
    if (code == 10 && proj_param.ProjectionType == 1) return;
    for (const auto& line : map.drawn_lines)
        if (line.kind == MAPLINE_NATION && line.area == code) draw_line(line);
}

// Goes country by country, scanning the whole map each time. A nation line whose area is not among
// the first MAP_WORLD_BORDER_COUNT codes is not drawn.
void mGraphicMap::draw_worldborders(const micaps_map& map) {
    for (int i = 0; i < MAP_WORLD_BORDER_COUNT; ++i) draw_worldborder_map(map, i);
}

void mGraphicMap::draw_grid() {
    for (const auto& line : world_map.grid_lines) draw_line(line);
}

namespace {

// Slot 0 stands for the nation's outline, taken from nation lines of region 0; slot n takes the
// province lines of region n. Outlines and flat fills both select through this, which keeps them
// in step.
bool in_province(const tag_mapline& l, int n) {
    return n == 0 ? (l.kind == MAPLINE_NATION && l.region == 0)
                  : (l.kind == MAPLINE_PROVINCE && l.region == n);
}

}  // namespace

void mGraphicMap::draw_onechinaprovince(int n) {
    for (const auto& line : country_map.drawn_lines)
        if (in_province(line, n)) draw_line(line);
}

// Without a table entry the colour cycles through seven: province 9 gets index 2. The first row
// for the province with a positive color_index overrides that and counts from 1, so 3 also gives
// index 2. Zero or less means unset and the search goes on. The table's numbers must stay within
// the palette.
unsigned int mGraphicMap::province_color(int n, float* alpha) const {
    int index = n % 7;
    for (int row = 0; province_table && row < province_count; ++row)
        if (province_table[row].province == n && province_table[row].color_index > 0) {
            index = province_table[row].color_index - 1;
            break;
        }
    unsigned int c = MCOLOR_SHADE_PROVINCE_MAP[index];
    *alpha = n == 0 ? float((c >> 24) & 0xFF) / 255.0f : 1.0f;
    return c;
}

// Looks for a fillable line first, so that an empty province neither changes the current colour
// nor opens a tessellation.
void mGraphicMap::draw_shade_onechinaprovince(int n) {
    bool any = false;
    for (const auto& line : country_map.drawn_lines)
        if (line.closed && line.points.size() > 2 && in_province(line, n)) any = true;
    if (!any) return;
    float alpha, r, g, b;
    mcolor_get_norm_component(province_color(n, &alpha), r, g, b);
    mgral::foregroundColor4f(r, g, b, alpha);
    tessellate_lines(country_map.drawn_lines,
                     [n](const tag_mapline& l) { return in_province(l, n); });
}

void mGraphicMap::draw_shade_onecountry(int row) {
    set_color(MCOLOR_SHADE_COUNTRY_MAP[mCountryColorIndices[row]]);
    // The map holds one country's lines only, so nothing is filtered by kind; open and too short
    // lines are still dropped.
    tessellate_lines(world_region_maps[row].drawn_lines, [](const tag_mapline&) { return true; });
}

void mGraphicMap::draw_ocean() {
    switch (mGraphicComponent::dimension) {
        case GRAPHICS_2D_PLANE: {
            // Device corners far outside the window are converted when the list is recorded, so
            // the sea still fills the window after the chart is moved or shrunk within that
            // margin.
            const int corners[4][2] = {
                {-100000, -100000}, {100000, -100000}, {100000, 100000}, {-100000, 100000}};
            tag_mpoint quad[4];
            for (int i = 0; i < 4; ++i) {
                float x = 0, y = 0;
                mGraphicComponent::convertCoordDev2Image(corners[i][0], corners[i][1], &x, &y,
                                                         nullptr, PICKINGRAY_SCENE_OBJECT, 0);
                quad[i] = {x, y, 0};
            }
            mgral::drawGeometricObject(7, quad, 4);
            break;
        }
        case GRAPHICS_3D_CUBE: {
            // Clockwise seen from above: the box's front faces.
            tag_mpoint floor[6] = {{-1000, -1000, -0.01f}, {-1000, 1000, -0.01f},
                                   {1000, 1000, -0.01f},   {-1000, -1000, -0.01f},
                                   {1000, 1000, -0.01f},   {1000, -1000, -0.01f}};
            // Indexed, so that the batch list keeps the triangles that the 3D picks hit.
            unsigned int floor_indices[6] = {0, 1, 2, 3, 4, 5};
            // Larger than the box, so that picks beside it still hit; the canvas clips the
            // drawing to the box.
            mgral::drawGeometricObject(4, floor, 6, floor_indices, 6);
            break;
        }
        default: {
            // 33 rings of 65 points; fans at the poles, two triangles a quad between.
            const int rings = 33, perRing = 65;
            // The model radius is relative: a sphere_radius of 6371110 gives 1.
            float r = mGraphicComponent::sphere_radius / 6371110.0f;
            std::vector<tag_mpoint> pts;
            pts.reserve(rings * perRing);
            for (int k = 0; k < rings; ++k) {
                // Ring 0 is the pole at +r on y, ring 16 the equator and ring 32 the pole at -r.
                double pol = k * M_PI / 32;
                for (int m = 0; m < perRing; ++m) {
                    // Point 64 repeats point 0 at a full turn, so the last quad closes the ring
                    // without wrapping an index.
                    double az = m * 2 * M_PI / 64;
                    pts.push_back({float(std::sin(az) * std::sin(pol) * r),
                                   float(std::cos(pol) * r),
                                   float(std::cos(az) * std::sin(pol) * r)});
                }
            }
            std::vector<unsigned int> idx;
            // Two pole rows of 64 triangles make 384 indices, and 30 rows of 64 quads at six each
            // make 11520.
            idx.reserve(11904);
            for (int k = 0; k < rings - 1; ++k)
                for (int m = 0; m < perRing - 1; ++m) {
                    // For k = 1 and m = 0 the corners are 65, 66, 130 and 131, giving the
                    // triangles 65, 130, 131 and 65, 131, 66.
                    unsigned a = k * perRing + m, b = a + 1, c = a + perRing, d = c + 1;
                    // In the first row a and b are both the pole, and in the last row c and d are;
                    // the second triangle would have no area there.
                    if (k == 0) {
                        idx.insert(idx.end(), {a, c, d});
                    } else if (k == rings - 2) {
                        idx.insert(idx.end(), {a, c, b});
                    } else {
                        idx.insert(idx.end(), {a, c, d, a, d, b});
                    }
                }
            mgral::drawGeometricObject(4, pts.data(), int(pts.size()), idx.data(), int(idx.size()));
            break;
        }
    }
}

// The box's frame as the eye sees it now: the edges that would run in front of its content
// are left out.
void mGraphicMap::draw_box_outline() {
    // The eye is the origin of view space, with 1 as the fourth component so that translations
    // apply. It goes through world space to model space, where the box's edges are compared with
    // it.
    float eye[4] = {0, 0, 0, 1};
    mgral::convertCoordView2World(eye);
    mgral::convertCoordWorld2Model(eye);
    std::vector<tag_mpoint> edges = box_frame_edges(eye);
    if (!edges.empty()) mgral::drawGeometricObject(1, edges.data(), int(edges.size()));
}

void mGraphicMap::create_worldborder_list() {
    // The flag is set whatever happened: a list that could not be had is drawn
    // directly instead of recording it again every frame.
    delete_list(list_worldborder);
    list_worldborder = record_list([this] { draw_worldborders(worldborder_map); });
    worldborder_lists_built = true;
}

void mGraphicMap::create_chinaprovince_list() {
    auto dim = mGraphicComponent::dimension;
    if (dim == GRAPHICS_3D_CUBE) {
        // The order matters: cut at the seam, triangulate each slot from the unprojected lines,
        // and only then project the lines. Projecting first would put the meshes through the
        // projection twice.
        clip_map(country_map, seam());
        for (int n = 0; n < MAP_PROVINCE_SLOTS; ++n) {
            mGraphicMapUtil::triangulate_country_map(country_map, &province_meshes[n], n, true);
            province_meshes[n].ProjectTransform(hMP3d);
        }
        proj_map(country_map, hMP3d);
        mGraphicMapUtil::cube_map(country_map, terrain_tile, 0);
    } else if (dim == GRAPHICS_3D_SPHERE) {
        // Has to be read before the resize, which makes the vector non-empty and would pass blank
        // patches off as kept ones.
        bool kept = !province_raw_patches.empty();
        province_raw_patches.resize(MAP_PROVINCE_SLOTS);
        for (int n = 0; n < MAP_PROVINCE_SLOTS; ++n) {
            if (kept) {
                province_meshes[n].Clear();
                // SphereTransform changes patches in place, so a rebuild starts from the
                // untransformed copy instead of transforming the old result again. It also spares
                // a second triangulation.
                province_meshes[n].patches = province_raw_patches[n];
            } else {
                mGraphicMapUtil::triangulate_country_map(country_map, &province_meshes[n], n,
                                                         false);
                province_raw_patches[n] = province_meshes[n].patches;
            }
            province_meshes[n].SphereTransform();
        }
    }
    for (int n = 0; n < MAP_PROVINCE_SLOTS; ++n) {
        delete_list(list_province_outline[n]);
        delete_list(list_province_shade[n]);
        bool any = false;
        for (const auto& line : country_map.drawn_lines) any = any || in_province(line, n);
        if (!any) continue;  // nothing to record: an empty slot stays 0
        list_province_outline[n] = record_list([this, n] { draw_onechinaprovince(n); });
        if (dim == GRAPHICS_2D_PLANE) {
            list_province_shade[n] = record_list([this, n] { draw_shade_onechinaprovince(n); });
        } else {
            mGraphicMesh& mesh = province_meshes[n];
            float alpha;
            // The same colour rule as in the flat fill, so a province keeps its colour when the
            // view changes dimension.
            mcolor_get_norm_component(province_color(n, &alpha), mesh.red, mesh.green, mesh.blue);
            mesh.alpha = alpha;
            // An empty mesh gets no list, and draw_mesh then skips it.
            if (!mesh.empty()) mesh.GenBatchList();
        }
    }
    province_lists_built = true;
}

void mGraphicMap::create_worldregions_list() {
    auto dim = mGraphicComponent::dimension;
    for (int row = 0; row < MAP_COUNTRY_COUNT; ++row) {
        micaps_map& map = world_region_maps[row];
        mGraphicMesh& mesh = country_meshes[row];
        delete_list(list_country_shade[row]);
        // The old list and mesh go before the test for an empty map, so a country whose lines are
        // gone leaves no stale fill.
        mesh.Clear();
        if (map.empty()) continue;
        if (dim == GRAPHICS_2D_PLANE) {
            prepare_map(map);
            list_country_shade[row] = record_list([this, row] { draw_shade_onecountry(row); });
            continue;
        }
        if (dim == GRAPHICS_3D_CUBE) {
            // Same order as for the provinces: the mesh is made from the clipped lines before
            // these are projected.
            clip_map(map, seam());
            mGraphicMapUtil::triangulate_country_map(map, &mesh, 0, true);
            mesh.ProjectTransform(hMP3d);
            proj_map(map, hMP3d);
            mGraphicMapUtil::cube_map(map, terrain_tile, 0);
        } else {
            if (country_raw_patches.size() != size_t(MAP_COUNTRY_COUNT)) {
                country_raw_patches.assign(MAP_COUNTRY_COUNT, {});
                country_raw_patches_made.assign(MAP_COUNTRY_COUNT, false);
            }
            // A flag per country is needed because a triangulation may yield nothing, and empty
            // patches could not be told from ones not yet made.
            if (!country_raw_patches_made[row]) {
                mGraphicMapUtil::triangulate_country_map(map, &mesh, 0, false);
                country_raw_patches[row] = mesh.patches;
                country_raw_patches_made[row] = true;
            }
            mesh.patches = country_raw_patches[row];
            mesh.SphereTransform();
            // Comes after the triangulation, which has to read the lines before they are moved
            // onto the globe. Later rebuilds use the kept patches and do not triangulate the moved
            // lines.
            mGraphicMapUtil::sphere_map(map, terrain_tile, vertical_scale());
        }
        // The same palette entry that draw_shade_onecountry uses in the flat chart.
        mcolor_get_norm_component(MCOLOR_SHADE_COUNTRY_MAP[mCountryColorIndices[row]], mesh.red,
                                  mesh.green, mesh.blue);
        mesh.alpha = 1.0f;
        if (!mesh.empty()) mesh.GenBatchList();
    }
    worldregion_lists_built = true;
}
