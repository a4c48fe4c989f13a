/*
 * Checks the conversion of numbers to text: digit counts in a given base, the shortest decimal
 * text that stays within a tolerance, and the wide-character variant. The caller owns the buffer
 * and passes its size; the converter returns the text, or null when there is no buffer or no room
 * at all. The cases pin how tolerance and buffer size together decide how many digits survive.
 */
#include "util/mNumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

TEST(NumberText, DigitCount) {
    // The minus sign counts as a place: -255 is "-ff" in base 16, hence 3, and the lowest int has
    // ten decimal digits plus the sign, hence 11.
    EXPECT_EQ(3, GetNumberDigitCount(-255, 16));
    EXPECT_EQ(1, GetNumberDigitCount(0, 10));
    EXPECT_EQ(3, GetNumberDigitCount(100, 10));
    EXPECT_EQ(8, GetNumberDigitCount(255, 2));
    EXPECT_EQ(11, GetNumberDigitCount(std::numeric_limits<int>::min(), 10));
}

TEST(NumberText, ShortestTextWithinTolerance) {
    struct Case {
        double value, tolerance;
        const char* text;
    } cases[] = {
        {0.25, 1e-9, "0.25"},       {1e-7, 1e-9, "1e-7"},        {5e-10, 1e-9, "0"},
        {-5e-10, 1e-9, "0"},        {150000, 1e-9, "1.5e5"},     {70, 1e-9, "70"},
        {0.5, 1e-9, "0.5"},         {20000, 1e-9, "2e4"},        {0.0001, 1e-9, "1e-4"},
        {-1234.5, 1e-9, "-1234.5"}, {0.3, 1e-9, "0.3"},          {0.96, 0.1, "1"},
        {3.14159, 0.01, "3.14"},    {-0.00025, 1e-9, "-2.5e-4"}, {0, 0.1, "0"},
    };
    // The tolerance is absolute: 5e-10 lies within 1e-9 of zero and becomes "0" without a sign,
    // and 0.96 may move by 0.1 and becomes "1". The exponent form appears where it is shorter, so
    // 20000 gives "2e4" while 70 stays "70".
    for (const Case& c : cases) {
        char buffer[16];
        EXPECT_STREQ(c.text, ConvertDoubleToString(buffer, 16, c.value, c.tolerance)) << c.value;
    }
}

TEST(NumberText, FitsTheBufferAndGuardsNonFiniteValues) {
    char buffer[16];
    for (double v : {1.0 / 3.0, 123456.789012345, -9.87654321e-12, 2.0 / 3.0 * 1e30, 99999999.9}) {
        ConvertDoubleToString(buffer, 16, v, 1e-12);
        EXPECT_LT(std::strlen(buffer), 16u) << v;
        EXPECT_NEAR(v, std::atof(buffer), std::fabs(v) * 1e-5) << buffer;
    }
    // Size 8 leaves seven characters beside the terminator, too few for all the nines, so rounding
    // carries into the next power of ten.
    ConvertDoubleToString(buffer, 8, 9.9999999e7, 1e-12);
    EXPECT_STREQ("1e8", buffer);

    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_STREQ("inf", ConvertDoubleToString(buffer, 16, inf, 1e-9));
    EXPECT_STREQ("-inf", ConvertDoubleToString(buffer, 16, -inf, 1e-9));
    EXPECT_STREQ("nan", ConvertDoubleToString(buffer, 16, std::nan(""), 1e-9));
    EXPECT_EQ(nullptr, ConvertDoubleToString(nullptr, 16, 1.0, 1e-9));
    EXPECT_EQ(nullptr, ConvertDoubleToString(buffer, 0, 1.0, 1e-9));
    // Two characters hold one digit and the terminator, so the fraction of 5.25 is dropped.
    char tiny[2];
    EXPECT_STREQ("5", ConvertDoubleToString(tiny, 2, 5.25, 1e-9));
}

TEST(NumberText, WideFormOnlyShortcutsExactZero) {
    wchar_t buffer[16];
    EXPECT_STREQ(L"0", ConvertDoubleToWideString(buffer, 16, 0.0, 1e-9));
    EXPECT_STREQ(L"0.25", ConvertDoubleToWideString(buffer, 16, 0.25, 1e-9));
    EXPECT_STREQ(L"5e-10", ConvertDoubleToWideString(buffer, 16, 5e-10, 1e-12));
    EXPECT_EQ(nullptr, ConvertDoubleToWideString(nullptr, 16, 1.0, 1e-9));
}
