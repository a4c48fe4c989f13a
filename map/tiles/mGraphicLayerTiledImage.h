#ifndef MAP_TILES_MGRAPHICLAYERTILEDIMAGE_H
#define MAP_TILES_MGRAPHICLAYERTILEDIMAGE_H

#include <set>
#include <string>
#include <vector>

#include "graphics/mGraphicLayer.h"
#include "map/tiles/mGraphicMapTile.h"
#include "map/tiles/mMemoryCache.h"
#include "util/mGeoSector.h"

class mGraphicMap;
class mMapTileSystem;

// Imagery under the map from a tile pyramid: a whole-world mosaic of a
// coarse level, and the tiles covering the view at the level of the map
// scale (held to the finest level that ships), draped over the elevation
// model's terrain in the 3D views. Owned by the base map.
class mGraphicLayerTiledImage : public mGraphicLayer {
  public:
    mGraphicLayerTiledImage(mGraphicMap* map, mMapTileSystem* tiles);
    ~mGraphicLayerTiledImage() override = default;

    void Draw() override;
    void GenBatchList() override;  // and the cache emptied
    void OnProjChange() override { GenBatchList(); }
    void OnDimensionChanged() override { GenBatchList(); }

    bool UpdateMapTiles();  // true when the view's tiles were rebuilt
    // The same for a view rectangle (degrees) and map scale.
    bool UpdateMapTilesFor(float west, float east, float south, float north, float mapScale);
    bool TilesCoverGeoArea(float west, float east, float north, float south) const;
    void CreateCoatingTileMosaic();
    void AssembleTileMosaic();
    // The caller keeps its buffer: width x height x 4 bytes RGBA, bottom row first.
    void AddTileImageRes(const std::string& key, int tx, int ty, int width, int height, float west,
                         float north, float east, float south, const unsigned char* pixels);

    int mosaic_level() const { return mosaic_lvl; }
    int level() const;  // of the view's tiles
    const mGraphicMapTile& mosaic_tile() const { return mosaic; }
    const std::vector<mGraphicMapTile>& current_tiles() const { return tiles; }
    const std::vector<mGeoSector>& image_sectors() const { return sectors; }
    const std::vector<unsigned int>& texture_ids() const { return textures; }
    mMemoryCache<mGraphicMapTile>& tile_cache() { return cache; }

  protected:
    // Loads the tile the key names and hands it to AddTileImageRes once; nothing on failure.
    virtual void RetrieveTileImage(const std::string& key, int tx, int ty) = 0;
    void finish_construction(int resource);  // shipped levels, then the mosaic

    void clear_tiles();
    void append_parts(const mGraphicMapTile& tile);
    void retrieve(const std::string& key, int tx, int ty);  // remembers keys with no tile

    mGraphicMap* map;
    mMapTileSystem* tile_system;
    mGraphicMapTile mosaic;
    bool collecting = false;
    std::vector<mGraphicMapTile> tiles;
    std::vector<mGeoSector> sectors;
    std::vector<unsigned int> textures;
    int mosaic_lvl = -1;
    int finest = -1;       // finest shipped level
    int range_level = -1;  // level of the current tiles
    mMemoryCache<mGraphicMapTile> cache;
    std::set<std::string> missing_keys;
};

// Blue Marble imagery ("BlueMarble/<key>.bin").
class mGraphicLayerBMNG : public mGraphicLayerTiledImage {
  public:
    mGraphicLayerBMNG(mGraphicMap* map, mMapTileSystem* tiles);
    std::string name() const override { return "Blue-Marble Next Generation"; }

  protected:
    void RetrieveTileImage(const std::string& key, int tx, int ty) override;
};

// GTOPO30 elevation coloured by altitude class ("GTOPO30/<key>.bin").
class mGraphicLayerGTOPO30 : public mGraphicLayerTiledImage {
  public:
    mGraphicLayerGTOPO30(mGraphicMap* map, mMapTileSystem* tiles);
    std::string name() const override { return "GTOPO 30"; }

  protected:
    void RetrieveTileImage(const std::string& key, int tx, int ty) override;
};

#endif
