/*
 * Checks the text form in which map settings and theme colours are written and read back. Values
 * go out one per line after a key, and the reader takes them by position. A block is compared with
 * its exact text, then read into a second object that must equal the first. A block cut short must
 * fail the stream and leave its target as it was.
 */
#include <gtest/gtest.h>

#include <locale>
#include <sstream>

#include "map/tagGraphicMapParam.h"
#include "map/tagMapColor.h"

namespace {

// A locale whose decimal point is a comma, to show the blocks ignore it.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(MapSettings, BlockWritesAndReadsBackEqual) {
    tagGraphicMapParam p;
    EXPECT_EQ(p.ShowCountry, 156);
    p.ShowCountry = 840;
    p.ShowProvince = 12;
    p.ShowWorldBorder = p.ShadeProvince = p.ShowCity = true;
    p.ShowRiver = false;
    p.TerrainVerticalScale = 12.5f;
    p.MapTileResource = 2;
    p.GridLonInterval = 7.5f;
    p.GridLatInterval = 2.25f;

    std::ostringstream out;
    // The locale takes ownership of the facet made with new, so nothing deletes it here. If the
    // operator used this locale, 12.5 would come out as 12,5.
    out.imbue(std::locale(std::locale::classic(), new CommaPoint));
    out << p;
    const char* want =
        "ShowCountry 840\nShowProvince 12\nShowWorldBorder 1\nShadeWorldRegions 0\n"
        "ShadeProvince 1\nShowCounty 0\nShowChinaSouthSea 0\nShowTerrain 0\n"
        "TerrainVerticalScale 12.5\nMapTileResource 2\nShowRiver 0\nShowLonLatGrid 1\n"
        "DrawInProvince 0\nShowCity 1\nShowScale 1\nGridLonInterval 7.5\nGridLatInterval 2.25\n";
    EXPECT_EQ(out.str(), want);

    std::istringstream in(out.str());
    in.imbue(std::locale(std::locale::classic(), new CommaPoint));
    tagGraphicMapParam back;
    in >> back;
    EXPECT_TRUE(in);
    EXPECT_EQ(back, p);
}

TEST(MapSettings, BoolsAreTrueOnlyForOneAndShortBlocksChangeNothing) {
    // Seventeen values in field order under arbitrary keys: C lands in ShowWorldBorder, G in
    // ShowChinaSouthSea, K in ShowRiver and P in GridLonInterval.
    std::string text =
        "A 0\nB 3\nC 2\nD 1\nE 0\nF 1\nG -1\nH 1\nI 5\nJ 1\nK 2\nL 1\nM 0\nN 0\nO 0\nP 15\nQ 5\n";
    std::istringstream in(text);
    tagGraphicMapParam p;
    in >> p;
    ASSERT_TRUE(in);
    EXPECT_EQ(p.ShowCountry, 0);      // the keys are not looked at
    EXPECT_FALSE(p.ShowWorldBorder);  // 2
    EXPECT_TRUE(p.ShadeWorldRegions);
    EXPECT_FALSE(p.ShowChinaSouthSea);  // -1
    EXPECT_FALSE(p.ShowRiver);          // 2
    EXPECT_EQ(p.GridLonInterval, 15);

    // Two pairs are complete and the third lacks its value. Country 392 must still not show up in
    // the target, so fields are stored after the whole block has been read.
    std::istringstream cut("ShowCountry 392\nShowProvince 4\nShowWorldBorder");
    tagGraphicMapParam kept;
    cut >> kept;
    EXPECT_FALSE(cut);
    EXPECT_EQ(kept, tagGraphicMapParam());
}

TEST(MapThemes, DefaultsAndTheirTextForm) {
    tagMapColor op = default_map_color(0), pub = default_map_color(1),
                modern = default_map_color(2);
    EXPECT_EQ(op.LandBorder, 0xFF00FFFFu);
    EXPECT_EQ(op.County, 0xFFFFF59Eu);
    EXPECT_EQ(pub.Ocean, 0xFFFFFFFFu);
    EXPECT_EQ(modern.LandFill, 0xFFF2EFE8u);
    EXPECT_EQ(modern.MyCountry, 0xFFB49688u);
    // An index outside 0 to 2, here 7, gives the same colours as theme 2.
    EXPECT_EQ(default_map_color(7), modern);

    std::ostringstream out;
    out << modern;
    // Colours are written as unsigned decimals: 0xFFF2EFE8 becomes 4294111208, which is too large
    // for a signed 32-bit integer.
    EXPECT_EQ(out.str(),
              "ThemeColor_LandBorder 4288716960\nThemeColor_LandFill 4294111208\n"
              "ThemeColor_Grid 4290822336\nThemeColor_Ocean 4288263116\n"
              "ThemeColor_River 4288263116\nThemeColor_Country 4286611584\n"
              "ThemeColor_MyCountry 4290025096\nThemeColor_Province 4288716960\n"
              "ThemeColor_County 4290822336\nThemeColor_City 4278190080\n");
    std::istringstream in(out.str());
    // Starts from a different theme, so a reader that stored nothing would fail the comparison.
    tagMapColor back = op;
    in >> back;
    EXPECT_EQ(back, modern);

    std::istringstream cut("ThemeColor_LandBorder 1\nThemeColor_LandFill");
    back = op;
    cut >> back;
    EXPECT_EQ(back, op);
}

}  // namespace
