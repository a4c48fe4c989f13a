/*
 * Checks the octet readers and the decimal scaling against hand-made bytes whose values are known
 * exactly. Bytes are big-endian, and signed numbers keep their sign in the top bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "data/grib2/grib2_numbers.h"

using namespace grib2;

TEST(Grib2Numbers, SignAndMagnitudeAndUnsigned) {
    const unsigned char m5[] = {0x80, 0x05}, m1[] = {0x80, 0, 0, 1},
                        ones[] = {0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(int2(m5), -5);
    EXPECT_EQ(int4(m1), -1);
    EXPECT_EQ(uint4_missing(ones), -1);
    EXPECT_EQ(uint4(ones), 0xffffffffu);
    EXPECT_EQ(int_n(m1, 0), 0);
    // The same two octets give -5 when the top bit is taken as a sign and 0x8005 when it counts as
    // part of the number.
    EXPECT_EQ(int_n(m5, 2), -5);
    EXPECT_EQ(uint_n(m5, 2), 0x8005u);
    const unsigned char big[] = {0, 0, 0, 1, 0, 0, 0, 2};
    EXPECT_EQ(uint8(big), (uint64_t(1) << 32) + 2);
}

TEST(Grib2Numbers, IeeeFloats) {
    struct Case {
        unsigned char octets[4];
        float nan_aware;
        bool plain_is_same;
    } cases[] = {
        {{0x3f, 0x80, 0, 0}, 1.0f, true},       {{0x80, 0, 0, 0}, 0.0f, true},
        {{0xc2, 0x28, 0, 0}, -42.0f, true},     {{0x7f, 0xc0, 0, 0}, UNDEFINED, false},  // NaN
        {{0x7f, 0x80, 0, 0}, UNDEFINED, false},                                          // infinity
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ieee2flt_nan(c.octets), c.nan_aware);
        if (c.plain_is_same) {
            EXPECT_EQ(ieee2flt(c.octets), c.nan_aware);
        }
    }
    // Negative zero compares equal to 0.0f, so the table above cannot tell them apart; only the
    // sign bit shows that the sign was dropped.
    EXPECT_FALSE(std::signbit(ieee2flt((const unsigned char[]){0x80, 0, 0, 0})));
}

TEST(Grib2Numbers, PowersAndScaledValues) {
    EXPECT_DOUBLE_EQ(Int_Power(10, 2.0), 1024.0);
    EXPECT_DOUBLE_EQ(Int_Power(-3, 10.0), 0.001);
    EXPECT_DOUBLE_EQ(Int_Power(0, 7.0), 1.0);
    // The scale factor is a negated power of ten: 12345 with factor 2 is 12345 / 100 = 123.45, and
    // 7 with factor -1 is 70.
    EXPECT_FLOAT_EQ(scaled2flt(2, 12345), 123.45f);
    EXPECT_FLOAT_EQ(scaled2flt(-1, 7), 70.0f);
    EXPECT_FLOAT_EQ(scaled2flt(0, -3), -3.0f);
}
