#ifndef MAP_TAGGRAPHICMAPPARAM_H
#define MAP_TAGGRAPHICMAPPARAM_H

#include <iosfwd>

// What the base map shows; a block of the settings file.
struct tagGraphicMapParam {
    int ShowCountry = 156;        // ISO 3166 numeric code; 0 = no country
    int ShowProvince = 0;         // province number of that country; 0 = the whole country
    bool ShowWorldBorder = true;  // national borders on the world map, whatever the region
    bool ShadeWorldRegions = false;
    bool ShadeProvince = false;
    bool ShowCounty = false;
    bool ShowChinaSouthSea = false;
    bool ShowTerrain = false;
    float TerrainVerticalScale = 10.0f;
    int MapTileResource = 0;  // 0 none, 1 GTOPO30 elevation colours, 2 Blue Marble
    bool ShowRiver = true;
    bool ShowLonLatGrid = true;
    bool DrawInProvince = false;  // mask the layers to the chosen province or country
    bool ShowCity = false;
    bool ShowScale = true;
    float GridLonInterval = 10.0f;  // degrees
    float GridLatInterval = 10.0f;  // degrees

    bool operator==(const tagGraphicMapParam& other) const;
    bool operator!=(const tagGraphicMapParam& other) const { return !(*this == other); }
};

// Seventeen "Key value" lines; reading ignores the keys, a bool is true only for 1.
std::ostream& operator<<(std::ostream& out, const tagGraphicMapParam& param);
std::istream& operator>>(std::istream& in, tagGraphicMapParam& param);

#endif
