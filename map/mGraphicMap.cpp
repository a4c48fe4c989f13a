/*
 * Loads the base map's line files, turns them into the coordinates of the current view and records
 * them as batch lists. prepare_map() does that turning for flat chart, box or globe, led by the
 * shared mGraphicComponent::dimension and proj_param. The land mesh, then the graticule, are built
 * on world_map, and the lists are recorded once the geometry is ready. A change of projection or
 * view drops the lists and prepares the maps in memory again; a change of country replaces only
 * the country's data. The fine coast is read and prepared on first use.
 */
#include "map/mGraphicMap.h"
#include "map/tiles/mTiledElevationModel.h"

#include <cmath>
#include <cstdio>

#include "graphics/mCanvasLabels.h"
#include "map/core/mMapGeometry.h"
#include "map/core/mMapProjection.h"
#include "map/core/micapsproj_param.h"
#include "map/mGraphicMapUtil.h"
#include "mgral/mgral.h"
#include "util/mResource.h"
#include "util/mSphereDistance.h"

namespace {

// Reads a shipped map file into an emptied map; false when missing or bad.
bool read_resource_map(const char* name, micaps_map& map) {
    // Emptied first, so when no path is found the map is left empty, which ready() and
    // use_fine_coast() take as having no map to draw.
    map.clear();
    char path[260];
    if (!absoluteBundleResourcePath(name, nullptr, path)) return false;
    return read_map_bin(path, map) == 0;
}

}  // namespace

mGraphicMap::mGraphicMap(mMapTileSystem* tiles, int country)
    : world_region_maps(MAP_COUNTRY_COUNT),
      province_table(nullptr),
      province_count(0),
      list_world(0),
      list_ocean(0),
      list_shade_land(0),
      list_country(0),
      list_province(0),
      list_county(0),
      list_river(0),
      list_grid(0),
      list_world_fine(0),
      list_shade_land_fine(0),
      worldborder_fine_lists_built(false),
      province_lists_built(false),
      worldborder_lists_built(false),
      worldregion_lists_built(false),
      county_list_built(false),
      inset_width(0),
      inset_height(0),
      land_cut_seam(0),
      province_meshes(MAP_PROVINCE_SLOTS),
      country_meshes(MAP_COUNTRY_COUNT),
      tile_layer(nullptr),
      tile_system(tiles),
      elevation(nullptr),
      scale_bar_length(0),
      world_regions_loaded(false),
      worldborder_tried(false),
      county_tried(false),
      shade_land_theme(-1),
      fine_coast_tried(false),
      fine_coast_prepared(false),
      shade_land_fine_color(0) {
    // 0 means no list; the ids need it before any code runs that deletes the nonzero ones.
    list_worldborder = list_worldborder_fine = 0;
    for (auto& id : list_country_shade) id = 0;
    for (auto& id : list_province_outline) id = 0;
    for (auto& id : list_province_shade) id = 0;
    init(country);
    // init() has already set ShowCountry, so this call only looks up the province table and
    // returns.
    SetGeographicRegion(country);
    create_batch_list();
    CreateElevationModel();
}

mGraphicMap::mGraphicMap(mMapTileSystem* tiles) : mGraphicMap(tiles, 156) {}

mGraphicMap::~mGraphicMap() {
    // hit_test_obj is shared by the components, so it must not keep the id of a list that is about
    // to be deleted.
    if (list_ocean && mGraphicComponent::hit_test_obj == list_ocean)
        mGraphicComponent::hit_test_obj = 0;
    if (mgral::_instance) delete_batch_list();
    delete tile_layer;
    delete elevation;
}

float mGraphicMap::vertical_scale() const {
    return param.ShowTerrain ? param.TerrainVerticalScale : 0.0f;
}

float mGraphicMap::seam() const { return map_seam_longitude(proj_param.ProjectionCenterLon); }

// Works on the map in place and is called again on the same map after a projection change. The
// flat chart and the box cut lines at the seam before projecting, as a line crossing it would
// otherwise be drawn right across the chart; the globe has no such edge, so nothing is cut there.
void mGraphicMap::prepare_map(micaps_map& map) {
    switch (mGraphicComponent::dimension) {
        case GRAPHICS_2D_PLANE:
            clip_map(map, seam());
            proj_map(map, hMP);
            break;
        case GRAPHICS_3D_CUBE:
            clip_map(map, seam());
            proj_map(map, hMP3d);
            mGraphicMapUtil::cube_map(map, terrain_tile, 0);
            break;
        default: mGraphicMapUtil::sphere_map(map, terrain_tile, vertical_scale()); break;
    }
}

void mGraphicMap::build_graticule() {
    float dlon = param.GridLonInterval, dlat = param.GridLatInterval;
    switch (mGraphicComponent::dimension) {
        case GRAPHICS_2D_PLANE: create_lonlat_lines(world_map, hMP, seam(), dlon, dlat); break;
        case GRAPHICS_3D_CUBE:
            create_lonlat_lines(world_map, hMP3d, seam(), dlon, dlat);
            mGraphicMapUtil::cube_lonlat_lines(world_map, terrain_tile, 0);
            break;
        default:
            mGraphicMapUtil::sphere_lonlat_lines(world_map, seam(), dlon, dlat, terrain_tile,
                                                 vertical_scale());
            break;
    }
}

// The land mesh of the 3D views comes from the same lines as the world map.
void mGraphicMap::build_land_mesh() {
    land_mesh.Clear();
    for (CoarseLand& coarse : coarse_land) coarse.mesh.Clear();
    switch (mGraphicComponent::dimension) {
        case GRAPHICS_3D_CUBE:
            clip_map(world_map, seam());
            // The cut triangulation depends on the seam alone, so moving the centre from 30 to 40
            // north reuses it, while moving it from 110 to 100 east makes it anew. It has to be
            // made between clip_map() and proj_map(), while the lines are cut but still in
            // degrees.
            if (land_cut_patches.empty() || land_cut_seam != seam()) {
                mGraphicMapUtil::triangulate_map(world_map, &land_mesh, true);
                land_cut_patches = land_mesh.patches;
                land_cut_seam = seam();
            }
            land_mesh.patches = land_cut_patches;
            land_mesh.ProjectTransform(hMP3d);
            proj_map(world_map, hMP3d);
            mGraphicMapUtil::cube_map(world_map, terrain_tile, 0);
            break;
        case GRAPHICS_3D_SPHERE:
            // The triangulation takes seconds for the whole world: it is made once.
            if (land_raw_patches.empty()) {
                mGraphicMapUtil::triangulate_map(world_map, &land_mesh, false);
                land_raw_patches = land_mesh.patches;
            }
            // Each build starts from the kept geographic patches, so one transform is never
            // applied on top of another.
            land_mesh.patches = land_raw_patches;
            land_mesh.SphereTransform();
            mGraphicMapUtil::sphere_map(world_map, terrain_tile, vertical_scale());
            break;
        default: prepare_map(world_map); break;
    }
}

// Resets colours and settings, so the country has to be set after param. Without a world map
// ready() stays false and the country map is not read either.
void mGraphicMap::init(int country) {
    for (int t = 0; t < 3; ++t) colors[t] = default_map_color(t);
    param = tagGraphicMapParam();
    param.ShowCountry = country;
    if (!read_resource_map("map1.bin", world_map)) {
        std::fprintf(stderr, "mGraphicMap::init(): no world map, the base map stays empty\n");
        return;
    }
    build_land_mesh();
    build_graticule();
    init_country();
}

void mGraphicMap::init_country() {
    country_map.clear();
    if (param.ShowCountry == 0) return;
    char name[16];
    if (read_resource_map(map_file_name(3, param.ShowCountry, name), country_map))
        prepare_map(country_map);
}

void mGraphicMap::init_county() {
    // county_tried is set only past this test, so counties switched on later still get their one
    // attempt.
    if (param.ShowCountry == 0 || !param.ShowCounty) return;
    county_tried = true;
    char name[16];
    if (read_resource_map(map_file_name(4, param.ShowCountry, name), county_map))
        prepare_map(county_map);
}

void mGraphicMap::init_worldborder() {
    worldborder_tried = true;
    if (read_resource_map("worldborder.bin", worldborder_map)) prepare_map(worldborder_map);
}

// Rows of world_region_maps match those of mMapCountries, with row 0 skipped. Unlike the other
// loaders, this one does not call prepare_map().
void mGraphicMap::init_worldregions() {
    world_regions_loaded = true;
    for (int row = 1; row < MAP_COUNTRY_COUNT; ++row) {
        int code = mMapCountries[row].code;
        if (code == 10) continue;  // Antarctica has no region map
        char name[16];
        read_resource_map(map_file_name(2, code, name), world_region_maps[row]);
    }
}

void mGraphicMap::SetGeographicRegion(int country) {
    // Looked up before the early return, because the constructor calls with ShowCountry already
    // equal to country.
    province_table = get_province_table(country, &province_count);
    if (!province_table) province_count = 0;
    if (country == param.ShowCountry) return;
    param.ShowCountry = country;
    // A province chosen in the old country is kept only if its number also exists in the new one;
    // otherwise the choice falls back to 0.
    if (param.ShowProvince != 0 && find_province_row(country, param.ShowProvince) < 0)
        param.ShowProvince = 0;
    reinit_country();
    county_map.clear();
    county_tried = false;
    init_county();
    if (list_county) mgral::deleteBatchLists(list_county, 1);
    list_county = 0;
    county_list_built = false;
}

void mGraphicMap::reinit_country() {
    country_map.clear();
    city_rows_valid = false;
    inset_map.clear();
    inset_width = inset_height = 0;
    // These triangulations are of the old country's provinces, so unlike in OnProjChange() they
    // cannot be kept.
    province_raw_patches.clear();
    for (auto& m : province_meshes) m.Clear();
    if (ready()) init_country();
    for (unsigned* id : {&list_river, &list_country, &list_province}) {
        if (*id) mgral::deleteBatchLists(*id, 1);
        *id = 0;
    }
    // These three are recorded at once, now that the new map is prepared; the lists of single
    // provinces below are only dropped.
    list_river = record_list([this] { draw_river(); });
    list_country = record_list([this] { draw_country(); });
    list_province = record_list([this] { draw_province(); });
    for (int n = 0; n < MAP_PROVINCE_SLOTS; ++n) {
        for (unsigned* id : {&list_province_outline[n], &list_province_shade[n]}) {
            if (*id) mgral::deleteBatchLists(*id, 1);
            *id = 0;
        }
    }
    province_lists_built = false;
}

void mGraphicMap::OnProjChange() {
    mCanvasLabels::restart();  // the graticule's numbers and the layers' labels move
    // The lists hold the old coordinates. They go before the maps are prepared anew, and
    // create_batch_list() runs only after the graticule, the last step of that geometry.
    delete_batch_list();
    // Makes use_fine_coast() project the fine maps again when they are next wanted.
    fine_coast_prepared = false;
    for (auto& m : province_meshes) m.Clear();
    for (auto& m : country_meshes) m.Clear();
    if (ready()) {
        build_land_mesh();
        prepare_map(worldborder_map);
        prepare_map(country_map);
        prepare_map(county_map);
        build_graticule();
    }
    create_batch_list();
    if (tile_layer) tile_layer->OnProjChange();
    inset_map.clear();
    inset_width = inset_height = 0;
    if (param.ShowChinaSouthSea) init_southsea();
    InvalidateTerrainTiles();
}

void mGraphicMap::OnDimensionChanged() { OnProjChange(); }

// The prepared coordinates still hold here, so lists are recorded without projecting a map again.
void mGraphicMap::GenBatchList() {
    create_batch_list();
    if (tile_layer) tile_layer->GenBatchList();
    InvalidateTerrainTiles();
}

// Terrain tiles are in the coordinates of the view kind and projection they were made in.
void mGraphicMap::InvalidateTerrainTiles() {
    if (elevation) elevation->RemoveTiles();
}

// The GTOPO30 elevation model and, from its coarse global grid, the heights
// that lift map lines onto the globe.
void mGraphicMap::CreateElevationModel() {
    if (!tile_system || elevation) return;
    elevation = new mTiledElevationModelGTOPO30(this, tile_system);
    elevation->CreateGlobalElevationTile();
    const mTerrainTile& g = elevation->global_tile();
    if (g.heights.empty()) return;
    terrain_tile.columns = g.columns;
    terrain_tile.rows = g.rows;
    terrain_tile.west = g.corner_x;
    terrain_tile.south = g.corner_y;
    terrain_tile.cellsize = g.cell_size;
    terrain_tile.nodata = g.missing;
    terrain_tile.data = g.heights;
}

// Measures the distance between the centre and a point 100 pixels to its right and divides by 100:
// 250,000 m gives 2500 m per pixel. The result is 0 when either point is off the map or the
// distance is not finite.
float mGraphicMap::metres_per_pixel() const {
    const tagLayoutRect f = frame();
    const int cx = f.x + f.width / 2, cy = f.y + f.height / 2;
    float lon1, lat1, lon2, lat2;
    if (!device_to_world(cx, cy, &lon1, &lat1) || !device_to_world(cx + 100, cy, &lon2, &lat2))
        return 0;
    const double metres = sphere_dist(lon1, lat1, lon2, lat2) / 100;
    return std::isfinite(metres) ? float(metres) : 0.0f;
}

bool mGraphicMap::use_fine_coast() {
    if (mGraphicComponent::dimension != GRAPHICS_2D_PLANE) return false;
    const float metres = metres_per_pixel();
    // The first test turns away 0, which stands for off the map; exactly 2500 still gets the fine
    // coast.
    if (!(metres > 0) || metres > kFineCoastMetresPerPixel) return false;
    if (!fine_coast_tried) {
        fine_coast_tried = true;
        if (!read_resource_map("map1i.bin", world_map_fine))
            std::fprintf(stderr,
                         "mGraphicMap: no map1i.bin: the coasts stay at the low resolution\n");
        read_resource_map("worldborderi.bin", worldborder_map_fine);
    }
    if (world_map_fine.empty()) return false;
    // Lists recorded from earlier coordinates must go before the maps are prepared again. The fine
    // borders are optional, the fine coast is not.
    if (!fine_coast_prepared) {
        delete_fine_coast_lists();
        prepare_map(world_map_fine);
        if (!worldborder_map_fine.empty()) prepare_map(worldborder_map_fine);
        fine_coast_prepared = true;
    }
    return true;
}

void mGraphicMap::replay_fine_worldborders() {
    // The flag, not the id, tells whether recording was tried: record_list() may return 0, and
    // then replay() draws directly each time without another attempt.
    if (!worldborder_fine_lists_built) {
        list_worldborder_fine = record_list([this] { draw_worldborders(worldborder_map_fine); });
        worldborder_fine_lists_built = true;
    }
    replay(list_worldborder_fine, [this] { draw_worldborders(worldborder_map_fine); });
}

void mGraphicMap::delete_fine_coast_lists() {
    auto drop = [](unsigned int& id) {
        if (id) mgral::deleteBatchLists(id, 1);
        id = 0;
    };
    drop(list_world_fine);
    drop(list_shade_land_fine);
    drop(list_worldborder_fine);
    worldborder_fine_lists_built = false;
}

void mGraphicMap::replay_fine_coast() {
    if (!list_world_fine) list_world_fine = record_list([this] { draw_coast(world_map_fine); });
    replay(list_world_fine, [this] { draw_coast(world_map_fine); });
}

void mGraphicMap::replay_fine_shade_land() {
    const unsigned int fill = GetCurrentMapColor()->LandFill;
    // The fill colour is fixed when the list is recorded, so a theme with another LandFill needs a
    // new list. After delete_fine_coast_lists() the id is 0 and the land is recorded again
    // whatever the colour.
    if (list_shade_land_fine && shade_land_fine_color != fill) {
        mgral::deleteBatchLists(list_shade_land_fine, 1);
        list_shade_land_fine = 0;
    }
    if (!list_shade_land_fine) {
        list_shade_land_fine = record_list([this] { draw_shade_land(world_map_fine); });
        shade_land_fine_color = fill;
    }
    replay(list_shade_land_fine, [this] { draw_shade_land(world_map_fine); });
}
