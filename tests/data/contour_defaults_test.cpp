/*
 * Checks the contour interval and the first and last contour level that calccontourvalues picks
 * for a data range, one table row per test, and the word swap of byteswap. The rows cover listed
 * and unlisted elements, ranges that start or end exactly on a level, and ranges that are
 * constant, reversed or not finite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/byteswap.h"
#include "data/calccontourvalues.h"

struct LevelCase {
    int element, level;
    double minimum, maximum;
    double interval, first, last;
};

// GoogleTest finds this overload through the argument's namespace and prints it with a failing row
// in place of the raw bytes.
void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << "element " << c.element << " level " << c.level << " range " << c.minimum << ".."
        << c.maximum;
}

class ContourValues : public ::testing::TestWithParam<LevelCase> {};

TEST_P(ContourValues, ChoosesIntervalAndBounds) {
    const LevelCase& c = GetParam();
    // No row expects -1, so an output the function leaves unset fails the test. The call takes
    // first before interval, unlike the fields of LevelCase.
    double first = -1, interval = -1, last = -1;
    calccontourvalues(c.element, c.level, c.minimum, c.maximum, &first, &interval, &last);
    EXPECT_NEAR(interval, c.interval, 1e-12 * std::fabs(c.interval) + 1e-300);
    EXPECT_NEAR(first, c.first, 1e-9 * (1 + std::fabs(c.first)));
    EXPECT_NEAR(last, c.last, 1e-9 * (1 + std::fabs(c.last)));
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The first level lies strictly above the minimum, while the last may equal the maximum: 100 to
// 160 in steps of 4 gives 104 and 160, not 100.
INSTANTIATE_TEST_SUITE_P(
    Table, ContourValues,
    ::testing::Values(LevelCase{0, 0, 1003.2, 1021.7, 5, 1005, 1020},    // sea-level pressure
                      LevelCase{1, 500, 570.2, 576.3, 0.6, 570.6, 576},  // fixed 8 not below 6
                      LevelCase{1, 850, 100, 160, 4, 104, 160},          // height below 500 hPa
                      LevelCase{46, 0, 0, 37, 4, 4, 36},                 // unlisted elements
                      LevelCase{46, 0, 0, 96, 10, 10, 90},
                      LevelCase{46, 0, 0.002, 0.0057, 0.0004, 0.0024, 0.0056},
                      LevelCase{46, 0, 5, 5, 1, 0, 0},                     // constant field
                      LevelCase{18, 500, -3e-5, 4e-5, 1e-5, -2e-5, 4e-5},  // vorticity
                      // garbage ranges end at once with the flat defaults
                      LevelCase{46, 0, 0, kInf, 1, 0, 0}, LevelCase{46, 0, -kInf, 0, 1, 0, 0},
                      LevelCase{46, 0, kNaN, 3, 1, 0, 0},
                      LevelCase{46, 0, std::numeric_limits<double>::max(),
                                -std::numeric_limits<double>::max(), 1, 0, 0},
                      // huge values: no int overflow in the bounds
                      LevelCase{46, 0, 1e15, 1e15 + 1, 0.1, 1e15 + 0.1, 1e15 + 1}));

TEST(Byteswap, ReversesEachWord) {
    unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The count is in four-byte words, so bytes 5 to 8 must stay as they are.
    byteswap(bytes, 1);
    const unsigned char expected[8] = {4, 3, 2, 1, 5, 6, 7, 8};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], expected[i]) << i;
}
