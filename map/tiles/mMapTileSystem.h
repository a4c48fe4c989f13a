#ifndef MAP_TILES_MMAPTILESYSTEM_H
#define MAP_TILES_MMAPTILESYSTEM_H

#include <string>

// One row of the shipped tile sets: a pyramid of size x size pixel tiles,
// `across` tiles wide at level 0, levels 0 .. levels - 1.
struct tagTileResource {
    int id;
    const char* name;
    const char* extension;
    int keyScheme;   // 0 "level/x/y", 1 quadkeys
    int projection;  // 8 web Mercator rows, else equirectangular
    int tileSize;    // pixels
    int across;      // tiles across at level 0
    int levels;
};
extern const tagTileResource gTileResources[3];  // none, "GTOPO30", "BlueMarble"

// The arithmetic of a tile pyramid: the level that suits a map scale at the
// screen's resolution, tile and pixel positions, quadkeys and tile corners.
// Positions are longitude first, latitude second, whatever a name says.
class mMapTileSystem {
  public:
    explicit mMapTileSystem(int tileResource);
    void init();  // current level 0, limits, the level table at 96 dpi
    // Keeps the screen DPI: the table is recomputed for the new resource.
    void SetTileResource(int tileResource);
    void SetScreenDPI(int dpi);
    int GetScreenDPI() const { return screen_dpi; }
    int GetTileResource() const { return tile_resource; }

    float GroundResolution(float latitude, int level) const;   // metres per pixel
    float MapScale(float latitude, int level, int dpi) const;  // scale denominator
    // Chooses and stores the level for a map scale; true when it changed.
    bool TileNeedUpdate(float mapScale);
    int LevelOfMapScale(float mapScale) const;  // not stored; -1 without levels
    int GetCurrentLevel() const { return current_level; }
    int GetLevelCount() const;

    std::string GetTileKeyByLatLong(float lon, float lat, float mapScale) const;
    std::string GetTileKeyByLatLong(float lon, float lat, int level) const;
    void LatLongToPixelXY(float lon, float lat, int level, int& px, int& py) const;
    void PixelXYToLatLong(int px, int py, int level, float& lon, float& lat) const;
    void PixelXYToTileXY(int px, int py, int& tx, int& ty) const;
    void TileXYToPixelXY(int tx, int ty, int& px, int& py) const;
    std::string TileXYToQuadKey(int tx, int ty, int level) const;
    std::string GetTileKeyByTileXY(int tx, int ty, float mapScale) const;
    std::string GetTileKeyByTileXY(int tx, int ty, int level) const;
    void GetTileXYByKey(const std::string& key, int& tx, int& ty) const;
    void QuadKeyToTileXY(const std::string& key, int& tx, int& ty, int& level) const;
    // Corner non-zero: north-west corner; 0: south-east corner.
    void GetTileLatLongByKey(const std::string& key, float& lon, float& lat, int corner) const;

    int GetTileSize() const;
    int GetXTileCount() const;  // at the current level
    int GetXMapSize(int level) const;
    int GetYMapSize(int level) const;
    int MapSize(int level) const;
    std::string GetTileName() const;
    std::string GetTileExt() const;

    struct LevelEntry {
        int level;
        float groundResolution;  // metres per pixel at the equator
        float mapScale;          // denominator at which a tile pixel is a screen pixel
    };
    LevelEntry level_table[19];

  private:
    const tagTileResource& resource() const;
    void computeLevelTable();

    int current_level;
    float earth_radius;
    float min_latitude, max_latitude, min_longitude, max_longitude;
    int screen_dpi;
    int tile_resource;
};

// The process's one tile system (resource 0, 96 dpi until the canvas sets them).
extern mMapTileSystem gMapTileMan;

#endif
