#ifndef MAP_TILES_MTILEDELEVATIONMODEL_H
#define MAP_TILES_MTILEDELEVATIONMODEL_H

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "map/core/micaps_terrain_map.h"
#include "map/tiles/mTerrainTile.h"
#include "map/tiles/mMemoryCache.h"
#include "util/mGeoSector.h"

class mGraphicMap;
class mMapTileSystem;

class mDigitalElevationModel {
  public:
    virtual ~mDigitalElevationModel() = default;
};

// The terrain of the 3D views: a coarse global height grid for draping map
// lines, and the tiles covering the view at the tile system's level (held
// to the finest level that ships) as toolkit terrain tiles.
class mTiledElevationModel : public mDigitalElevationModel {
  public:
    mTiledElevationModel(const mGraphicMap* map, mMapTileSystem* tiles);
    ~mTiledElevationModel() override = default;

    bool UpdateTiles();  // true when the view's tiles were rebuilt
    // The same for a view rectangle (degrees) and map scale.
    bool UpdateTilesFor(float west, float east, float south, float north, float mapScale);
    bool TilesCoverGeoArea(float west, float east, float north, float south) const;
    void RemoveTiles();  // the view's tiles and the cache
    void AddTerrainTile(const micaps_terrain_map& grid, const std::string& key, int tx, int ty);
    void CreateGlobalElevationTile();

    const mTerrainTile& global_tile() const { return global; }
    const std::vector<mTerrainTile>& current_tiles() const { return tiles; }
    const std::vector<mGeoSector>& terrain_sectors() const { return sectors; }
    const std::vector<unsigned int>& terrain_ids() const { return ids; }
    int level() const;  // of the view's tiles: the system's, at most the finest shipped
    mMemoryCache<mTerrainTile>& tile_cache() { return cache; }

  protected:
    // Reads the grid the key names and hands it to AddTerrainTile once; nothing on failure.
    virtual void RetrieveTileData(const std::string& key, int tx, int ty) = 0;
    // Finest level whose files ship (-1 when none), found once.
    virtual int FinestShippedLevel() const = 0;

    void clear_tiles();
    const mGraphicMap* map;
    mMapTileSystem* tile_system;
    mTerrainTile global;
    int global_level = 2;
    std::vector<mTerrainTile> tiles;
    std::vector<mGeoSector> sectors;
    std::vector<unsigned int> ids;
    int tile_range[4] = {0, 0, -1, -1};
    int range_level = -1;
    mMemoryCache<mTerrainTile> cache;
    std::set<std::string> missing_keys;  // files found missing: not looked for again
    bool making_global = false;          // the global grid needs no terrain tiles
};

// Reads "GTOPO30/<key>.bin" of the resource directory.
class mTiledElevationModelGTOPO30 : public mTiledElevationModel {
  public:
    mTiledElevationModelGTOPO30(const mGraphicMap* map, mMapTileSystem* tiles);

  protected:
    void RetrieveTileData(const std::string& key, int tx, int ty) override;
    int FinestShippedLevel() const override;

  private:
    mutable int finest = -2;  // -2: not looked for yet
};

#endif
