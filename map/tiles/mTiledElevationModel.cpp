/*
 * Keeps the elevation tiles that cover the view, and joins a coarse level into one global grid. An
 * update picks the level, returns early if the held tiles still cover the view, and otherwise
 * moves them to the cache and gathers the new range from cache or files. Files come in through
 * RetrieveTileData, which hands each grid to AddTerrainTile to be projected and turned into a
 * toolkit tile. Both the update and the global grid fill the same tile list, so building the
 * global grid drops the view's tiles.
 */
#include "map/tiles/mTiledElevationModel.h"

#include <cmath>
#include <cstdio>

#include "graphics/mGraphicComponent.h"
#include "map/core/mMapProjection.h"
#include "map/mGraphicMap.h"
#include "map/tiles/mMapTileSystem.h"
#include "map/tiles/mTileFiles.h"
#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/mgral.h"
#include "util/mGlobe.h"

mTiledElevationModel::mTiledElevationModel(const mGraphicMap* map, mMapTileSystem* tiles)
    : map(map), tile_system(tiles), cache(0, 0) {
    // The zero sizes above make the cache fall back to its 128 MiB default, which stays in force
    // if the machine's memory reads as 0.
    cache.setCapacityFromMemory();
}

// Gives -1 when no level ships, which callers must test before using it as a shift count.
int mTiledElevationModel::level() const {
    const int finest = FinestShippedLevel();
    return std::min(tile_system ? tile_system->GetCurrentLevel() : 0, finest);
}

void mTiledElevationModel::clear_tiles() {
    tiles.clear();
    sectors.clear();
    ids.clear();
}

void mTiledElevationModel::RemoveTiles() {
    clear_tiles();
    cache.clear();
    // No valid level equals -1, so the next update rebuilds.
    range_level = -1;
}

// Measures the held extent along the first row and first column of the range only. The comparisons
// are strict: a view edge lying exactly on a tile edge counts as uncovered.
bool mTiledElevationModel::TilesCoverGeoArea(float west, float east, float north,
                                             float south) const {
    if (tiles.empty()) return false;
    const int rx = tile_range[0], ry = tile_range[1];
    float tw = 360, te = -360, tn = -90, ts = 90;
    for (const mTerrainTile& t : tiles) {
        if (t.tile_y == ry) {
            // Columns below the first one lie past the 180 degree meridian. With the range
            // starting at column 7 of 8, column 0 spans 180 to 225 instead of -180 to -135, so the
            // extent stays continuous.
            const float shift = t.tile_x < rx ? 360.0f : 0.0f;
            tw = std::min(tw, t.sector.lonFrom + shift);
            te = std::max(te, t.sector.lonTo + shift);
        }
        if (t.tile_x == rx) {
            tn = std::max(tn, t.sector.latTo);
            ts = std::min(ts, t.sector.latFrom);
        }
    }
    return tw < west && east < te && north < tn && south > ts;
}

void mTiledElevationModel::AddTerrainTile(const micaps_terrain_map& grid, const std::string& key,
                                          int tx, int ty) {
    mTerrainTile t;
    t.key = key;
    t.tile_x = tx;
    t.tile_y = ty;
    t.columns = grid.ncols;
    t.rows = grid.nrows;
    t.corner_x = grid.xllcorner;
    t.corner_y = grid.yllcorner;
    t.cell_size = grid.cellsize;
    t.missing = grid.NODATA_value;
    // An unusable grid adds no tile, and UpdateTilesFor recognises the failure by the unchanged
    // tile count.
    if (grid.ncols <= 0 || grid.nrows <= 0 || !grid.data) return;
    const size_t n = size_t(grid.ncols) * grid.nrows;
    t.heights.assign(grid.data, grid.data + n);
    t.SetSector();
    const float scale = map ? map->get_map_graph_param().TerrainVerticalScale : 1.0f;
    std::vector<tag_mpoint> vertices(n);
    for (int i = 0; i < t.rows; ++i)
        for (int j = 0; j < t.columns; ++j) {
            const size_t k = size_t(i) * t.columns + j;
            const float lon = t.corner_x + j * t.cell_size, lat = t.corner_y + i * t.cell_size;
            // Missing points become height 0 in the mesh only; the stored heights keep the missing
            // value for later readers.
            float h = t.heights[k] == t.missing ? 0.0f : t.heights[k];
            tag_mpoint& v = vertices[k];
            v = {0, 0, 0};
            if (mGraphicComponent::dimension == GRAPHICS_2D_PLANE) {
                project_world2image(hMP, v.x, v.y, 1, lon, lat);
            } else if (mGraphicComponent::dimension == GRAPHICS_3D_CUBE) {
                h *= scale;
                project_world2image(hMP3d, v.x, v.y, 1, lon, lat);
                v.y = -v.y;
                v.z = h / 6371110.0f;
            } else {
                h *= scale;
                geographic2cardisian(mGraphicComponent::sphere_radius + h, lon, lat, &v.x, &v.y,
                                     &v.z);
            }
        }
    // The id stays 0 without a toolkit or while the global grid is built; the tile is then kept
    // for its heights alone.
    const unsigned int id =
        mgral::_instance && !making_global
            ? mgral::createTerrainTile(vertices, unsigned(t.columns), unsigned(t.rows))
            : 0;
    if (id) t.terrain = mTerrainTile::make_terrain_handle(id);
    tiles.push_back(t);
    // Sectors and ids run parallel to each other but not to the tile list, since tiles without a
    // toolkit tile are left out of both.
    if (id) {
        sectors.push_back(t.sector);
        ids.push_back(id);
    }
}

bool mTiledElevationModel::UpdateTiles() {
    if (!map || !tile_system) return false;
    float west = 0, east = 0, south = 0, north = 0, clon = 0, clat = 0;
    mGraphicComponent::getGeographicRange(map->layout, &west, &east, &south, &north, &clon, &clat);
    if (south > north) std::swap(south, north);
    const tagLayoutRect w = map->layout ? map->layout->WindowRect : tagLayoutRect{0, 0, 0, 0};
    return UpdateTilesFor(west, east, south, north,
                          map->CalculateMapScale(tile_system->GetScreenDPI(), w.width, w.height));
}

bool mTiledElevationModel::UpdateTilesFor(float west, float east, float south, float north,
                                          float mapScale) {
    if (!tile_system) return false;
    // The result is ignored because a changed level may still be held to the same shipped one; the
    // test below decides.
    tile_system->TileNeedUpdate(mapScale);
    // The level held to the shipped ones: zooming in past them keeps the tiles.
    const int L = level();
    if (L < 0) return false;
    if (L == range_level && TilesCoverGeoArea(west, east, north, south)) return false;
    // Caching before clearing lets tiles that stay in view return without a file read. The cached
    // copies also hold the shared handles, so their toolkit tiles survive the clearing.
    for (const mTerrainTile& t : tiles) cache.addEntry(t.key, t, t.size());
    clear_tiles();
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    tile_system->GetTileXYByKey(tile_system->GetTileKeyByLatLong(west, north, L), x0, y0);
    tile_system->GetTileXYByKey(tile_system->GetTileKeyByLatLong(east, south, L), x1, y1);
    tile_range[0] = x0;
    tile_range[1] = y0;
    tile_range[2] = x1;
    tile_range[3] = y1;
    range_level = L;
    // Columns and rows of the whole level: 8 by 4 at level 2.
    const int N = 2 << L, R = 1 << L;
    // A range that crosses the 180 degree meridian ends at a lower column than it starts. From
    // column 6 to column 1 of 8, nx is 1 + 8 - 6 = 3, and the modulo below visits 6, 7, 0, 1.
    const int nx = (x1 < x0 || east - west >= 360) ? x1 + N - x0 : x1 - x0;
    int ny = y1 - y0;
    if (y1 < y0) ny += R;
    for (int r = 0; ny >= 0 && r <= ny && r < R; ++r)
        for (int c = 0; c <= nx && c < 2 * N; ++c) {
            const int x = (x0 + c) % N, y = (y0 + r) % R;
            const std::string key = tile_system->GetTileKeyByTileXY(x, y, L);
            if (mTerrainTile* cached = cache.getEntryByKey(key)) {
                // The pointer refers to the cache's own entry, so everything is copied out before
                // the entry is removed. A tile in view is held by the list and goes back to the
                // cache at the next rebuild.
                tiles.push_back(*cached);
                if (cached->terrain) {
                    sectors.push_back(cached->sector);
                    ids.push_back(cached->terrain_id());
                }
                cache.removeEntryByKey(key);
            } else if (!missing_keys.count(key)) {
                const size_t before = tiles.size();
                RetrieveTileData(key, x, y);
                // A read that added nothing is remembered, so later updates skip the file.
                // RemoveTiles does not forget these keys.
                if (tiles.size() == before) missing_keys.insert(key);
            }
        }
    return true;
}

// Uses the view's tile list as scratch space and leaves it empty, which makes the next
// UpdateTilesFor rebuild the view. If no tile could be read, the former global grid stays.
void mTiledElevationModel::CreateGlobalElevationTile() {
    clear_tiles();
    if (!tile_system) return;
    const int g = std::min(global_level, FinestShippedLevel());
    if (g < 0) return;
    making_global = true;
    for (int k = 0; k < (1 << g); ++k)
        for (int j = 0; j < (2 << g); ++j)
            RetrieveTileData(tile_system->GetTileKeyByTileXY(j, k, g), j, k);
    making_global = false;
    if (tiles.empty()) return;
    // The first tile read sets the size for all: at level 2 the grid is 8 W by 4 H points.
    const int W = tiles.front().columns, H = tiles.front().rows;
    mTerrainTile out;
    out.columns = W * (2 << g);
    out.rows = H * (1 << g);
    out.cell_size = tiles.front().cell_size;
    out.missing = tiles.front().missing;
    out.heights.assign(size_t(out.columns) * out.rows, 0.0f);
    float cx = 180, cy = 90;
    for (int k = 0; k < (1 << g); ++k)
        for (int j = 0; j < (2 << g); ++j) {
            const mTerrainTile* found = nullptr;
            for (const mTerrainTile& t : tiles)
                if (t.tile_x == j && t.tile_y == k) {
                    found = &t;
                    break;
                }
            // Tile rows count from the north but heights from the south, so the order is reversed:
            // at level 2, tile row 0 starts at grid row 3 H and tile row 3 at 0.
            const int row0 = ((1 << g) - 1 - k) * H;
            if (found && (found->columns != W || found->rows != H)) {
                std::fprintf(stderr,
                             "mTiledElevationModel::CreateGlobalElevationTile(): tile %s is %d x "
                             "%d, not %d x %d\n",
                             found->key.c_str(), found->columns, found->rows, W, H);
                // A tile of another size is treated as absent, since the copy below indexes it by
                // W and H; its block is filled with the missing value.
                found = nullptr;
            }
            for (int l = 0; l < H; ++l)
                for (int c = 0; c < W; ++c)
                    out.heights[size_t(row0 + l) * out.columns + j * W + c] =
                        found ? found->heights[size_t(l) * W + c] : out.missing;
            if (found) {
                cx = std::min(cx, found->corner_x);
                cy = std::min(cy, found->corner_y);
            }
        }
    out.corner_x = cx;
    out.corner_y = cy;
    out.SetSector();
    global = out;
    clear_tiles();
}

mTiledElevationModelGTOPO30::mTiledElevationModelGTOPO30(const mGraphicMap* map,
                                                         mMapTileSystem* tiles)
    : mTiledElevationModel(map, tiles) {}

int mTiledElevationModelGTOPO30::FinestShippedLevel() const {
    // The -2 marks an unasked question, while -1 is a real answer, so a set without files is also
    // probed just once.
    if (finest == -2) finest = finest_shipped_level(1);
    return finest;
}

void mTiledElevationModelGTOPO30::RetrieveTileData(const std::string& key, int tx, int ty) {
    const std::string path = tile_resource_path("GTOPO30", key, false);
    if (path.empty()) return;
    micaps_terrain_map grid;
    if (read_terrain_bin(path.c_str(), grid) != 0) return;
    AddTerrainTile(grid, key, tx, ty);
}
