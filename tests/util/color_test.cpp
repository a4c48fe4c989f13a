/*
 * Pins down the colour helpers with worked values: packing and unpacking of 0xAARRGGBB words,
 * conversion between RGB and HSV, terrain classes by height, and sample entries of the fixed
 * tables. Packed components are given on a scale of 0 to 255 or of 0 to 1, and hue is a fraction
 * of a full turn.
 */
#include "util/mColor.h"
#include "util/mColorTables.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PackedColour, SplitsAndJoinsBytes) {
    int r, g, b, a;
    mcolor_get_component(0x80FF8040u, r, g, b, a);
    EXPECT_EQ(255, r);
    EXPECT_EQ(128, g);
    EXPECT_EQ(64, b);
    EXPECT_EQ(128, a);
    float fr, fg, fb, fa;
    mcolor_get_norm_component(0xFF00FF80u, fr, fg, fb, fa);
    EXPECT_FLOAT_EQ(0.0f, fr);
    EXPECT_FLOAT_EQ(1.0f, fg);
    EXPECT_FLOAT_EQ(128 / 255.0f, fb);
    EXPECT_FLOAT_EQ(1.0f, fa);

    // Components round to the nearest integer, halves up: 127.6 gives 0x80 and 63.5 gives 0x40.
    // Without an alpha argument the top byte is 0, not opaque.
    EXPECT_EQ(0xFF8040u, mcolor_set_component(255.0f, 127.6f, 63.5f));
    EXPECT_EQ(0x7FFF8040u, mcolor_set_component(255.0f, 127.6f, 63.5f, 127.0f));
    EXPECT_EQ(0xFF8000u, mcolor_set_norm_component(1.0f, 0.5f, 0.0f));
    EXPECT_EQ(0xFFFF8000u, mcolor_set_norm_component(1.0f, 0.5f, 0.0f, 1.0f));
}

TEST(PackedColour, OutOfRangeComponentsClampInsteadOfSpilling) {
    EXPECT_EQ(0x00FF00FFu, mcolor_set_component(300.0f, -20.0f, 256.0f));
    EXPECT_EQ(0xFF000000u, mcolor_set_component(0.0f, 0.0f, 0.0f, 1000.0f));
    // NaN fails ordinary range comparisons, so it needs an outcome of its own, here 0.
    EXPECT_EQ(0x00FF0000u, mcolor_set_norm_component(1.5f, -0.1f, NAN));
}

TEST(ColourSpace, RgbToHsv) {
    struct Case {
        float r, g, b, h, s, v;
    } cases[] = {
        {0, 0, 0, -1, 0, 0},  // black: no hue
        {1, 0, 0, 0, 1, 1},
        {0, 1, 0, 1 / 3.0f, 1, 1},
        {0, 0, 1, 2 / 3.0f, 1, 1},
        {1, 0, 0.5f, 1 - 0.5f / 6, 1, 1},  // red with more blue than green: wrapped
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},    // grey: hue 0, not NaN
    };
    // In the wrapped case (0 - 0.5) / 6 is about -0.083, and adding a full turn gives 0.917.
    for (const Case& c : cases) {
        float h, s, v;
        mcolor_rgb2hsv(c.r, c.g, c.b, &h, &s, &v);
        EXPECT_NEAR(c.h, h, 1e-6) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(c.s, s, 1e-6);
        EXPECT_NEAR(c.v, v, 1e-6);
    }
}

TEST(ColourSpace, HsvToRgbRoundTripsAndWrapsHue) {
    float r, g, b;
    // Hue 1 is a full turn and must give the same red as hue 0.
    mcolor_hsv2rgb(1, 1, 1, &r, &g, &b);
    EXPECT_FLOAT_EQ(1, r);
    EXPECT_FLOAT_EQ(0, g);
    EXPECT_FLOAT_EQ(0, b);
    // At zero saturation the hue drops out and the channels equal the value.
    mcolor_hsv2rgb(0.3f, 0, 0.7f, &r, &g, &b);
    EXPECT_FLOAT_EQ(0.7f, r);
    EXPECT_FLOAT_EQ(0.7f, b);

    const float colours[][3] = {{1, 0, 0.5f},       {0.2f, 0.9f, 0.4f}, {0.1f, 0.3f, 0.8f},
                                {0.9f, 0.8f, 0.1f}, {0.6f, 0.1f, 0.9f}, {0.3f, 0.3f, 0.3f}};
    for (const auto& c : colours) {
        float h, s, v;
        mcolor_rgb2hsv(c[0], c[1], c[2], &h, &s, &v);
        mcolor_hsv2rgb(h, s, v, &r, &g, &b);
        EXPECT_NEAR(c[0], r, 1e-5);
        EXPECT_NEAR(c[1], g, 1e-5);
        EXPECT_NEAR(c[2], b, 1e-5);
    }
}

TEST(TerrainColour, ClassesByMeanOfPresentHeights) {
    // 9999 marks a missing height and stays out of the mean, so 8000 and 6000 with two missing
    // average 7000. With all four missing the class is 0.
    const float miss = 9999.0f;
    EXPECT_EQ(9, find_terrain_color(100, miss, miss, miss));
    EXPECT_EQ(0, find_terrain_color(miss, miss, miss, miss));
    EXPECT_EQ(7, find_terrain_color(-10, 10, 0, miss));  // mean exactly 0
    EXPECT_EQ(1, find_terrain_color(-6000, -6000, -6000, miss));
    EXPECT_EQ(15, find_terrain_color(8000, 6000, miss, miss));
    EXPECT_EQ(10, find_terrain_color(200, 300, 400, miss));
}

TEST(ColourTables, HoldTheirFixedColours) {
    EXPECT_EQ(0xFF00B050u, MCOLOR_ISOLINE[1]);
    EXPECT_EQ(0xFF808080u, MCOLOR_ISOLINE[17]);
    EXPECT_EQ(0u, MCOLOR_ISOLINE[19]);
    EXPECT_EQ(0x00558ED5u, MCOLOR_TERRAIN[15]);
    EXPECT_EQ(0xFFFE0000u, MCOLOR_TROPICAL_CYCLONE[6]);
    EXPECT_EQ(0x00810040u, MCOLOR_SHADE_AQUA[5]);
    EXPECT_EQ(0xFF984807u, MCOLOR_SHADE_RAINBOW[19]);
}
