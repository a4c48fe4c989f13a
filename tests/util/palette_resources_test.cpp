/*
 * Loads the palette files from the resource directory through the by-name readers and checks that
 * they parse without a message. The bulk read comes first because it fills the global palettes
 * that the later selection copies into the active one. A second test asks for names that do not
 * exist and checks return codes and fallback colours.
 */
#include "util/mColorTables.h"
#include "util/mPalette.h"
#include "util/mPaletteLoader.h"

#include <gtest/gtest.h>

#include <set>

// Runs with TALVIX_RESOURCES pointing at the built resource directory.

TEST(ShippedPalettes, EveryFileLoadsCleanly) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, mcolor_read_palette());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());

    unsigned int scratch[256];
    // Two numbers per entry: 99 thresholds at 0..98, then their 99 colours from index 99 on.
    int values[198];
    EXPECT_EQ(0, read_one_palette_bin("R-00.bin", scratch, 256));
    EXPECT_EQ(0, read_ncl_colormap("W-09.rgb", scratch, 256));
    EXPECT_EQ(0, read_valued_palette("BD-2E.rgb", values, 99));
    for (int i = 1; i < 99; ++i)
        EXPECT_LT(values[i - 1], values[i]);  // thresholds ascend for the valued search

    EXPECT_NE(palette_radar[0][200], 200u * 0x010101u);  // read, not the fallback ramp

    // A set drops repeated values, so a size of 24 means that no two colours are equal.
    std::set<unsigned int> rainbow(MCOLOR_ColorMap_RainbowSmall24,
                                   MCOLOR_ColorMap_RainbowSmall24 + 24);
    EXPECT_EQ(24u, rainbow.size());
    EXPECT_EQ(0xFFFFFFu, MCOLOR_ColorMap_WhiteGreen[0]);
    EXPECT_EQ(0xFFFFFFu, MCOLOR_ColorMap_WhiteGray[0]);
    EXPECT_NE(MCOLOR_ColorMap_WhiteGray[84], MCOLOR_ColorMap_WhiteGray[0]);

    ASSERT_EQ(0, mcolor_select_palette(PALETTE_THEME_VALUED, 0));
    EXPECT_EQ(static_cast<unsigned int>(values[0]), nephogram_palette[0]);
    EXPECT_EQ(static_cast<unsigned int>(values[99]), nephogram_palette[99]);
}

TEST(ShippedPalettes, MissingResourceFailsWithFallbackColours) {
    unsigned int c[4] = {1, 1, 1, 1};
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, read_one_palette_bin("no-such.bin", c, 4));
    // The fallback differs by reader: entry 3 is 0x030303 in the rising grey ramp here and 0xFF -
    // 3 = 0xFC per component in the inverted one below.
    EXPECT_EQ(0x030303u, c[3]);
    EXPECT_EQ(-1, read_ncl_colormap("no-such.rgb", c, 4));
    EXPECT_EQ(0xFCFCFCu, c[3]);
    // A missing text palette is reported as 1, where the other readers return -1.
    EXPECT_EQ(1, read_one_palette("no-such.pal", c, 4));
    int v[8];
    EXPECT_EQ(-1, read_valued_palette("no-such.rgb", v, 4));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("Failed to locate a file (no-such.bin)"));
}
