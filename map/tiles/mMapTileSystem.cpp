/*
 * Converts between map scales, pyramid levels, degrees, pixels, tile numbers and tile keys for the
 * chosen tile set. A position goes to a whole-map pixel, then to a tile, then to a key, and the
 * reverse path leads from a key back to degrees. Tile size, tiles across and projection come from
 * the chosen row of gTileResources; the level table depends on that row and on the screen
 * resolution, so setting either anew recomputes it.
 */
#include "map/tiles/mMapTileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Rows are looked up by position, so a tile resource number is a row index; one out of range falls
// back to row 0.
const tagTileResource gTileResources[3] = {
    {0, "", "", 1, 0, 256, 1, 0},
    {1, "GTOPO30", "bin", 1, 0, 256, 2, 7},
    {2, "BlueMarble", "bin", 1, 0, 256, 2, 8},
};

// Must follow gTileResources: its constructor reads that table, and globals in one source file are
// initialised in order of definition.
mMapTileSystem gMapTileMan(0);

namespace {

const double kPi = 3.14159265358979323846;

float clampf(float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); }
double clampd(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

mMapTileSystem::mMapTileSystem(int tileResource) : tile_resource(tileResource) {
    screen_dpi = 0;
    init();
}

void mMapTileSystem::init() {
    current_level = 0;
    earth_radius = 6378137.0f;
    min_latitude = -85.05113f;
    max_latitude = 85.05113f;
    min_longitude = -180.0f;
    max_longitude = 180.0f;
    // SetScreenDPI returns early on an unchanged value; starting from 0 makes it fill the level
    // table.
    screen_dpi = 0;
    SetScreenDPI(96);
}

void mMapTileSystem::SetTileResource(int tileResource) {
    tile_resource = tileResource;
    current_level = 0;
    if (screen_dpi <= 0) screen_dpi = 96;
    computeLevelTable();
}

const tagTileResource& mMapTileSystem::resource() const {
    const int n = int(sizeof gTileResources / sizeof gTileResources[0]);
    return gTileResources[tile_resource >= 0 && tile_resource < n ? tile_resource : 0];
}

void mMapTileSystem::SetScreenDPI(int dpi) {
    if (dpi == screen_dpi) return;
    screen_dpi = dpi;
    computeLevelTable();
}

// Ground resolution is the equator's length over the map's width in pixels; the scale is that
// resolution times pixels per metre of screen, at 0.0254 m to the inch. With 256-pixel tiles, two
// across and 96 dpi, level 0 has about 78272 m per pixel and a scale of about 295.8 million, and
// each further level halves both.
void mMapTileSystem::computeLevelTable() {
    const tagTileResource& r = resource();
    for (int L = 0; L < 19; ++L) {
        const double g = double(earth_radius) * 2 * kPi * std::cos(0.0) /
                         (double(r.tileSize) * std::ldexp(1.0, L)) / r.across;
        level_table[L].level = L;
        level_table[L].groundResolution = float(g);
        level_table[L].mapScale = float(screen_dpi) * float(g) / 0.0254f;
    }
}

float mMapTileSystem::GroundResolution(float latitude, int level) const {
    const tagTileResource& r = resource();
    latitude = r.projection == 8 ? clampf(latitude, min_latitude, max_latitude)
                                 : clampf(latitude, -90, 90);
    return float(double(earth_radius) * 2 * kPi * std::cos(latitude * kPi / 180) /
                 (double(r.tileSize) * std::ldexp(1.0, level)) / r.across);
}

float mMapTileSystem::MapScale(float latitude, int level, int dpi) const {
    return float(dpi) * GroundResolution(latitude, level) / 0.0254f;
}

int mMapTileSystem::GetLevelCount() const { return resource().levels; }

// Gives the first level whose scale is below the wanted one, so a scale between two levels takes
// the finer. If levels 1 and 2 stand at 147.9 and 74.0 million, 100 million gives level 2. A scale
// finer than the whole table gives the last level, and a set without levels gives -1.
int mMapTileSystem::LevelOfMapScale(float mapScale) const {
    const int n = std::min(GetLevelCount(), 19);
    for (int i = 0; i < n; ++i)
        if (mapScale > level_table[i].mapScale) return i;
    return n - 1;
}

bool mMapTileSystem::TileNeedUpdate(float mapScale) {
    const int level = LevelOfMapScale(mapScale);
    const bool changed = level != current_level;
    current_level = level;
    return changed;
}

// A float argument is a map scale and an int is a level; the type alone picks the overload.
std::string mMapTileSystem::GetTileKeyByLatLong(float lon, float lat, float mapScale) const {
    return GetTileKeyByLatLong(lon, lat, LevelOfMapScale(mapScale));
}

std::string mMapTileSystem::GetTileKeyByLatLong(float lon, float lat, int level) const {
    int px = 0, py = 0, tx = 0, ty = 0;
    LatLongToPixelXY(lon, lat, level, px, py);
    PixelXYToTileXY(px, py, tx, ty);
    return TileXYToQuadKey(tx, ty, level);
}

void mMapTileSystem::LatLongToPixelXY(float lon, float lat, int level, int& px, int& py) const {
    const tagTileResource& r = resource();
    if (!std::isfinite(lon)) lon = 0;
    if (!std::isfinite(lat)) lat = 0;
    // Must come before the loops: for a float as large as 1e10, adding or subtracting 180 changes
    // nothing and they would not end.
    if (std::fabs(lat) > 1e4f) lat = std::fmod(lat, 180.0f);
    while (lat < -90) lat += 180;
    while (lat > 90) lat -= 180;
    lon = float(std::remainder(double(lon), 360.0));  // into -180..180
    lat = r.projection == 8 ? clampf(lat, min_latitude, max_latitude) : clampf(lat, -90, 90);
    lon = clampf(lon, min_longitude, max_longitude);
    const double x = (lon + 180.0) / 360.0;
    double y;
    if (r.projection == 8) {
        const float s = float(std::sin(lat * kPi / 180));
        y = 0.5 - std::log((1 + s) / (1 - s)) / (4 * kPi);
    } else {
        y = (90.0 - lat) / 180.0;
    }
    const double H = double(r.tileSize) * std::ldexp(1.0, std::max(level, 0)), W = r.across * H;
    // With H = 512 and W = 1024, longitude 100 and latitude 30 in the linear projection give pixel
    // 796, 171. The clamp keeps longitude 180 in the last column, where x * W would be one past
    // it.
    px = int(clampd(x * W + 0.5, 0, W - 1));
    py = int(clampd(y * H + 0.5, 0, H - 1));
}

void mMapTileSystem::PixelXYToLatLong(int px, int py, int level, float& lon, float& lat) const {
    const tagTileResource& r = resource();
    const double H = double(r.tileSize) * std::ldexp(1.0, std::max(level, 0)), W = r.across * H;
    lon = float((clampd(px, 0, W - 1) / W - 0.5) * 360);
    const double v = 0.5 - clampd(py, 0, H - 1) / H;
    lat = r.projection == 8 ? float(90 - 360 * std::atan(std::exp(-2 * kPi * v)) / kPi)
                            : float(180 * v);
}

void mMapTileSystem::PixelXYToTileXY(int px, int py, int& tx, int& ty) const {
    const int s = GetTileSize();
    tx = px / s;
    ty = py / s;
}

void mMapTileSystem::TileXYToPixelXY(int tx, int ty, int& px, int& py) const {
    px = tx * GetTileSize();
    py = ty * GetTileSize();
}

std::string mMapTileSystem::TileXYToQuadKey(int tx, int ty, int level) const {
    const tagTileResource& r = resource();
    if (r.keyScheme == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%d/%d/%d", level, tx, ty);
        return text;
    }
    if (r.keyScheme != 1 || level < 0 || level > 30) return std::string();
    std::string key;
    // One digit per bit from the highest, x counting 1 and y counting 2: level 2 with tx 3 (011)
    // and ty 5 (101) gives "213".
    for (int b = level; b >= 0; --b) key += char('0' + ((tx >> b) & 1) + 2 * ((ty >> b) & 1));
    return key;
}

std::string mMapTileSystem::GetTileKeyByTileXY(int tx, int ty, float mapScale) const {
    return TileXYToQuadKey(tx, ty, LevelOfMapScale(mapScale));
}

std::string mMapTileSystem::GetTileKeyByTileXY(int tx, int ty, int level) const {
    return TileXYToQuadKey(tx, ty, level);
}

void mMapTileSystem::GetTileXYByKey(const std::string& key, int& tx, int& ty) const {
    int level = 0;
    QuadKeyToTileXY(key, tx, ty, level);
}

void mMapTileSystem::QuadKeyToTileXY(const std::string& key, int& tx, int& ty, int& level) const {
    tx = ty = 0;
    if (resource().keyScheme == 0) {
        level = 0;
        if (std::sscanf(key.c_str(), "%d/%d/%d", &level, &tx, &ty) != 3) level = 0;
        return;
    }
    // A key has level + 1 digits, so its length gives the level. Decoding stops at the first
    // character outside 0 to 3 and keeps the bits read so far.
    level = int(key.size()) - 1;
    for (size_t i = 0; i < key.size() && i < 31; ++i) {
        const int bit = int(key.size() - 1 - i);
        const char c = key[i];
        if (c < '0' || c > '3' || bit > 30) break;
        if (c == '1' || c == '3') tx |= 1 << bit;
        if (c == '2' || c == '3') ty |= 1 << bit;
    }
}

void mMapTileSystem::GetTileLatLongByKey(const std::string& key, float& lon, float& lat,
                                         int corner) const {
    int tx = 0, ty = 0, level = 0;
    QuadKeyToTileXY(key, tx, ty, level);
    // Corner 0 asks for the lower right corner, which is the upper left one of the next tile
    // diagonally.
    if (!corner) {
        ++tx;
        ++ty;
    }
    int px = 0, py = 0;
    TileXYToPixelXY(tx, ty, px, py);
    PixelXYToLatLong(px, py, level, lon, lat);
}

int mMapTileSystem::GetTileSize() const { return resource().tileSize; }
int mMapTileSystem::GetXTileCount() const {
    // The current level is -1 for a set without levels, and a shift count must not be negative.
    return resource().across << std::max(current_level, 0);
}
int mMapTileSystem::GetXMapSize(int level) const {
    return (GetTileSize() << level) * resource().across;
}
int mMapTileSystem::GetYMapSize(int level) const { return GetTileSize() << level; }
int mMapTileSystem::MapSize(int level) const { return GetTileSize() << level; }
std::string mMapTileSystem::GetTileName() const { return resource().name; }
std::string mMapTileSystem::GetTileExt() const { return resource().extension; }
