// The base map's lines of the settings file.
#include "app/settingsFile.h"
#include "map/tagGraphicMapParam.h"
#include "map/tagMapColor.h"

namespace {

// Both directions of the copy go through this table, so its order is the meaning of the ten
// numbers in a colors row: index 3 is Ocean. The pointer leads into c itself and i must be 0 to 9.
unsigned* color_fields(tagMapColor& c, int i) {
    unsigned* fields[10] = {&c.LandBorder, &c.LandFill,  &c.Grid,     &c.Ocean,  &c.River,
                            &c.Country,    &c.MyCountry, &c.Province, &c.County, &c.City};
    return fields[i];
}

}  // namespace

// Each index here has to match the position of the same field in settings_from_map(). On/off flags
// are true for exactly 1, while ShowCountry and ShowProvince keep their whole number, so a 2 stays
// 2.
tagGraphicMapParam settings_to_map_param(const tagSettingsMapBlock& b) {
    tagGraphicMapParam p;
    const double* v = b.values;
    p.ShowCountry = int(v[0]);
    p.ShowProvince = int(v[1]);
    p.ShowWorldBorder = v[2] == 1;
    p.ShadeWorldRegions = v[3] == 1;
    p.ShadeProvince = v[4] == 1;
    p.ShowCounty = v[5] == 1;
    p.ShowChinaSouthSea = v[6] == 1;
    p.ShowTerrain = v[7] == 1;
    p.TerrainVerticalScale = float(v[8]);
    p.MapTileResource = int(v[9]);
    p.ShowRiver = v[10] == 1;
    p.ShowLonLatGrid = v[11] == 1;
    p.DrawInProvince = v[12] == 1;
    p.ShowCity = v[13] == 1;
    p.ShowScale = v[14] == 1;
    p.GridLonInterval = float(v[15]);
    p.GridLatInterval = float(v[16]);
    return p;
}

tagMapColor settings_to_map_color(const tagSettingsMapBlock& b, int theme) {
    // Starting from the theme's default gives a value to whatever the ten copied fields do not
    // cover. The theme also indexes b.colors, so it must be 0, 1 or 2.
    tagMapColor c = default_map_color(theme);
    for (int i = 0; i < 10; ++i) *color_fields(c, i) = b.colors[theme][i];
    return c;
}

tagSettingsMapBlock settings_from_map(const tagGraphicMapParam& p, const tagMapColor colors[3]) {
    tagSettingsMapBlock b;
    const double v[17] = {
        double(p.ShowCountry),       double(p.ShowProvince),  double(p.ShowWorldBorder),
        double(p.ShadeWorldRegions), double(p.ShadeProvince), double(p.ShowCounty),
        double(p.ShowChinaSouthSea), double(p.ShowTerrain),   p.TerrainVerticalScale,
        double(p.MapTileResource),   double(p.ShowRiver),     double(p.ShowLonLatGrid),
        double(p.DrawInProvince),    double(p.ShowCity),      double(p.ShowScale),
        p.GridLonInterval,           p.GridLatInterval};
    for (int i = 0; i < 17; ++i) b.values[i] = v[i];
    for (int t = 0; t < 3; ++t) {
        // color_fields() needs a colour set it may write to, hence the copy of the const one.
        tagMapColor c = colors[t];
        for (int i = 0; i < 10; ++i) b.colors[t][i] = *color_fields(c, i);
    }
    b.present = true;
    return b;
}
