/*
 * Draws a tiled picture under the map: a coarse mosaic of the whole world first, then finer tiles
 * for the view. finish_construction must run in the derived constructor and builds the mosaic;
 * after that Draw has UpdateMapTiles gather the view's tiles from the cache or, through retrieve,
 * from the derived class, which answers by calling AddTileImageRes. The collecting flag decides
 * whether that call keeps raw pixels for the mosaic or makes a drawable image. The sectors and
 * textures lists run in parallel and describe the images in tiles, so the three are cleared
 * together.
 */
#include "map/tiles/mGraphicLayerTiledImage.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "map/mGraphicMap.h"
#include "map/tiles/mMapTileSystem.h"
#include "map/tiles/mTileFiles.h"
#include "map/tiles/mTiledElevationModel.h"
#include "mgral/GRAPHICS_DIMENSION.h"
#include "mgral/mgral.h"

mGraphicLayerTiledImage::mGraphicLayerTiledImage(mGraphicMap* map, mMapTileSystem* tiles)
    : mGraphicLayer(""), map(map), tile_system(tiles), cache(0, 0) {
    cache.setCapacityFromMemory();
}

void mGraphicLayerTiledImage::finish_construction(int resource) {
    finest = finest_shipped_level(resource);
    // The coarsest whole level that fits one texture, at most 2.
    const int T = mgral::_instance ? mgral::getMaxTextureSize() : 0;
    mosaic_lvl = -1;
    for (int L = 0; L <= 2 && tile_system; ++L) {
        // Each level that fits replaces the one before, so the finest that fits is kept. With
        // 256-pixel tiles, two across at level 0, the levels are 512, 1024 and 2048 pixels wide,
        // and a limit of 1024 gives level 1. Without an mgral instance T is 0, nothing fits and
        // there is no mosaic.
        if (std::max(tile_system->GetXMapSize(L), tile_system->GetYMapSize(L)) > T) break;
        mosaic_lvl = L;
    }
    mosaic_lvl = std::min(mosaic_lvl, finest);
    CreateCoatingTileMosaic();
}

int mGraphicLayerTiledImage::level() const {
    return std::min(tile_system ? tile_system->GetCurrentLevel() : -1, finest);
}

void mGraphicLayerTiledImage::clear_tiles() {
    tiles.clear();
    sectors.clear();
    textures.clear();
}

void mGraphicLayerTiledImage::append_parts(const mGraphicMapTile& tile) {
    if (!tile.image) return;
    for (int i = 0; i < 2; ++i) {
        const mGraphicSubImage& part = tile.image->GetSubImage(i);
        if (!part.texture_id()) continue;
        sectors.push_back(part.sector);
        textures.push_back(part.texture_id());
    }
}

void mGraphicLayerTiledImage::retrieve(const std::string& key, int tx, int ty) {
    if (missing_keys.count(key)) return;
    const size_t before = tiles.size();
    RetrieveTileImage(key, tx, ty);
    // The derived class returns nothing, so success is seen from tiles having grown. GenBatchList
    // does not clear the remembered keys, so a failed one is not tried again for the life of the
    // layer.
    if (tiles.size() == before) missing_keys.insert(key);
}

void mGraphicLayerTiledImage::CreateCoatingTileMosaic() {
    clear_tiles();
    collecting = true;
    const int m = mosaic_lvl;
    // Runs row by row from the north-west, the order AssembleTileMosaic needs; level 1 gives 2
    // rows of 4 tiles. Testing m first keeps a level of -1 from being used as a shift.
    for (int y = 0; m >= 0 && y < (1 << m); ++y)
        for (int x = 0; x < (2 << m); ++x) {
            const std::string key = tile_system->GetTileKeyByTileXY(x, y, m);
            if (mGraphicMapTile* cached = cache.getEntryByKey(key)) {
                tiles.push_back(*cached);
                cache.removeEntryByKey(key);
            } else {
                retrieve(key, x, y);
            }
        }
    collecting = false;
    if (!tiles.empty()) {
        AssembleTileMosaic();
        clear_tiles();
    }
}

void mGraphicLayerTiledImage::AssembleTileMosaic() {
    if (tiles.empty()) return;
    const int T = tiles.front().width;
    // The first and last tiles set the mosaic's columns, rows and geographic bounds, so they must
    // be its north-west and south-east corners.
    int x0 = tiles.front().tile_x, x1 = tiles.back().tile_x, y0 = tiles.front().tile_y,
        y1 = tiles.back().tile_y;
    const int columns = x1 - x0 + 1, rows = y1 - y0 + 1;
    if (T <= 0 || columns <= 0 || rows <= 0) return;
    std::vector<unsigned char> buffer;
    try {
        // Zero filled, so a tile that is skipped leaves a transparent hole.
        buffer.assign(size_t(columns) * T * rows * T * 4, 0);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr,
                     "mGraphicLayerTiledImage::AssembleTileMosaic(): memory allocation error.\n");
        return;
    }
    const size_t rowBytes = size_t(columns) * T * 4;
    for (const mGraphicMapTile& t : tiles) {
        if (!t.raw || t.width != T || t.height != T || t.tile_x < x0 || t.tile_x > x1 ||
            t.tile_y < y0 || t.tile_y > y1) {
            std::fprintf(
                stderr,
                "mGraphicLayerTiledImage::AssembleTileMosaic(): tile %s is %d x %d, not %d x %d\n",
                t.key.c_str(), t.width, t.height, T, T);
            continue;
        }
        // Tile rows count from the north, buffer rows from the south. With two rows of 256-pixel
        // tiles, tile_y 0 starts at buffer row 256 and tile_y 1 at row 0.
        const size_t blockRow = size_t(y1 - t.tile_y) * T, column = size_t(t.tile_x - x0) * T;
        for (int r = 0; r < T; ++r)
            std::copy(t.raw->begin() + size_t(r) * T * 4, t.raw->begin() + size_t(r + 1) * T * 4,
                      buffer.begin() + (blockRow + r) * rowBytes + column * 4);
    }
    // The old picture goes only now, so the early returns above leave it in place.
    delete mosaic.image;
    mosaic.image =
        new mGraphicImage2D(1, columns * T, rows * T, buffer.data(), tiles.front().west,
                            tiles.back().east, tiles.back().south, tiles.front().north, true);
    mosaic.width = columns * T;
    mosaic.height = rows * T;
}

void mGraphicLayerTiledImage::AddTileImageRes(const std::string& key, int tx, int ty, int width,
                                              int height, float west, float north, float east,
                                              float south, const unsigned char* pixels) {
    if (!pixels || width <= 0 || height <= 0) return;
    mGraphicMapTile t;
    t.key = key;
    t.tile_x = tx;
    t.tile_y = ty;
    t.width = width;
    t.height = height;
    t.west = west;
    t.north = north;
    t.east = east;
    t.south = south;
    const size_t bytes = size_t(width) * height * 4;
    if (collecting) {
        try {
            t.raw = std::make_shared<std::vector<unsigned char>>(pixels, pixels + bytes);
        } catch (const std::bad_alloc&) {
            return;
        }
    } else {
        t.image = new mGraphicImage2D(1, width, height, pixels, west, east, south, north, true);
        // The ids taken from t stay good after t is gone, because the copy put in tiles shares its
        // textures.
        append_parts(t);
    }
    tiles.push_back(t);
}

// Measures the width along the front tile's row and the height along its column. Tiles with a
// lower tile_x than the front one lie past the date line and count 360 degrees further east: a
// front tile of 90..180 followed by -180..-90 spans 90..270. The tests are strict, so a view that
// just touches an edge is not covered.
bool mGraphicLayerTiledImage::TilesCoverGeoArea(float west, float east, float north,
                                                float south) const {
    if (tiles.empty()) return false;
    const int fx = tiles.front().tile_x, fy = tiles.front().tile_y;
    float tw = 360, te = -360, tn = -90, ts = 90;
    for (const mGraphicMapTile& t : tiles) {
        if (t.tile_y == fy) {
            const float shift = t.tile_x < fx ? 360.0f : 0.0f;
            tw = std::min(tw, t.west + shift);
            te = std::max(te, t.east + shift);
        }
        if (t.tile_x == fx) {
            tn = std::max(tn, t.north);
            ts = std::min(ts, t.south);
        }
    }
    return tw < west && east < te && north < tn && south > ts;
}

bool mGraphicLayerTiledImage::UpdateMapTiles() {
    if (!map || !tile_system) return false;
    float west = 0, east = 0, south = 0, north = 0, clon = 0, clat = 0;
    mGraphicComponent::getGeographicRange(map->layout, &west, &east, &south, &north, &clon, &clat);
    if (south > north) std::swap(south, north);
    const tagLayoutRect w = map->layout ? map->layout->WindowRect : tagLayoutRect{0, 0, 0, 0};
    return UpdateMapTilesFor(
        west, east, south, north,
        map->CalculateMapScale(tile_system->GetScreenDPI(), w.width, w.height));
}

bool mGraphicLayerTiledImage::UpdateMapTilesFor(float west, float east, float south, float north,
                                                float mapScale) {
    if (!tile_system) return false;
    // Must come before level(), which reads the current level this call stores. The result is not
    // needed, since range_level tells which level the held tiles have.
    tile_system->TileNeedUpdate(mapScale);
    // Past the shipped levels the finest one serves: no file is looked for.
    const int L = level();
    if (L == range_level && TilesCoverGeoArea(west, east, north, south)) return false;
    if (L <= mosaic_lvl) return false;
    // Stored before the clear, so that after a short move the tiles still in view can be taken
    // back without reading their files.
    for (const mGraphicMapTile& t : tiles) cache.addEntry(t.key, t, t.size());
    clear_tiles();
    range_level = L;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    tile_system->GetTileXYByKey(tile_system->GetTileKeyByLatLong(west, north, L), x0, y0);
    tile_system->GetTileXYByKey(tile_system->GetTileKeyByLatLong(east, south, L), x1, y1);
    const int N = 2 << L, R = 1 << L;
    // When the view crosses the date line the end column lies before the start. At level 2, N is
    // 8, and x0 = 6 with x1 = 1 gives nx = 1 + 8 - 6 = 3, which the modulo below turns into
    // columns 6, 7, 0, 1.
    const int nx = (x1 < x0 || east - west >= 360) ? x1 + N - x0 : x1 - x0;
    int ny = y1 - y0;
    if (y1 < y0) ny += R;
    for (int r = 0; ny >= 0 && r <= ny && r < R; ++r)
        for (int c = 0; c <= nx && c < 2 * N; ++c) {
            const int x = (x0 + c) % N, y = (y0 + r) % R;
            const std::string key = tile_system->GetTileKeyByTileXY(x, y, L);
            if (mGraphicMapTile* cached = cache.getEntryByKey(key)) {
                tiles.push_back(*cached);
                append_parts(tiles.back());
                cache.removeEntryByKey(key);
            } else {
                retrieve(key, x, y);
            }
        }
    return true;
}

void mGraphicLayerTiledImage::Draw() {
    const bool scene = mGraphicComponent::dimension != GRAPHICS_2D_PLANE;
    // In the 3D views the flat pictures rely on drawing order, tiles over mosaic, so depth testing
    // is off for them; it comes back on for the terrain and at the end.
    if (scene) mgral::enableDepthTest(false);
    if (mosaic.image) mosaic.image->Draw();
    if (mGraphicComponent::update_content) UpdateMapTiles();
    mTiledElevationModel* model = map ? map->elevation_model() : nullptr;
    if (scene && model && map->get_map_graph_param().ShowTerrain) {
        if (mGraphicComponent::update_content) model->UpdateTiles();
        mgral::enableDepthTest(true);
        std::vector<mGeoSector> images = sectors;
        std::vector<unsigned int> ids = textures;
        if (images.empty() && mosaic.image) {
            // Only the mosaic serves this level: drape it.
            for (int i = 0; i < 2; ++i) {
                const mGraphicSubImage& part = mosaic.image->GetSubImage(i);
                if (!part.texture_id()) continue;
                images.push_back(part.sector);
                ids.push_back(part.texture_id());
            }
        }
        if (!model->terrain_ids().empty() && !ids.empty())
            mgral::renderTextureOverTerrain(model->terrain_sectors(), model->terrain_ids(), images,
                                            ids);
    } else {
        for (mGraphicMapTile& t : tiles) t.Draw();
    }
    if (scene) mgral::enableDepthTest(true);
}

// Also runs on a change of projection or dimension. The mosaic stays and is passed the call, while
// the view's tiles and the cached ones are dropped, to be fetched afresh by the next update.
void mGraphicLayerTiledImage::GenBatchList() {
    if (mosaic.image) mosaic.image->GenBatchList();
    clear_tiles();
    cache.clear();
    range_level = -1;
}
