/*
 * Checks a curve routine that takes separate x and y arrays and returns one allocated array of
 * interleaved coordinates. Each span between distinct points is cut into seven steps, so m points
 * give 7 * (m - 1) + 1 output points. Straight, bent, circular and degenerate inputs are tried,
 * and refusals return null.
 */
#include "util/mSpline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Owns the array returned by the routine, which must be released with free. The -1 shows whether
// the count was ever written.
struct Curve {
    double* p = nullptr;
    int n = -1;
    ~Curve() { std::free(p); }
};
}  // namespace

TEST(Spline, TwoPointsGiveEightEvenlySpacedPointsOnTheSegment) {
    double x[] = {0, 7}, y[] = {0, 14};
    for (int end : {2, 3}) {
        Curve c;
        c.p = spline(x, y, 2, end, &c.n);
        ASSERT_NE(nullptr, c.p);
        ASSERT_EQ(8, c.n);
        for (int i = 0; i < 8; ++i) {
            EXPECT_NEAR(i, c.p[2 * i], 1e-6) << end;
            EXPECT_NEAR(2 * i, c.p[2 * i + 1], 1e-6);
        }
    }
}

TEST(Spline, PassesThroughEveryPointSmoothly) {
    double x[] = {0, 1, 2, 4, 5}, y[] = {0, 2, 1, 3, 0};
    Curve c;
    c.p = spline(x, y, 5, 3, &c.n);
    ASSERT_NE(nullptr, c.p);
    ASSERT_EQ(7 * 4 + 1, c.n);
    for (int k = 0; k < 5; ++k) {
        // Input point k sits at output point 7k, and each point takes two doubles.
        EXPECT_DOUBLE_EQ(x[k], c.p[2 * 7 * k]);
        EXPECT_DOUBLE_EQ(y[k], c.p[2 * 7 * k + 1]);
    }
    // Natural end: curvature near zero means the first two steps nearly align.
    double d1x = c.p[2] - c.p[0], d1y = c.p[3] - c.p[1];
    double d2x = c.p[4] - c.p[2], d2y = c.p[5] - c.p[3];
    // atan2 of cross and dot product gives the signed angle between the two steps.
    EXPECT_LT(std::fabs(std::atan2(d1x * d2y - d1y * d2x, d1x * d2x + d1y * d2y)), 0.05);
    EXPECT_EQ(0, x[3] - 4);  // the input is left alone
}

TEST(Spline, FollowsACircleThroughUnevenlySpacedPoints) {
    // Chord-length weights matter only with uneven spacing; away from the
    // natural ends the curve keeps close to the circle.
    const double angle[] = {0, 0.2, 0.5, 0.6, 1.0, 1.3, 1.4, 1.8, 2.0};
    double x[9], y[9];
    for (int i = 0; i < 9; ++i) {
        x[i] = std::cos(angle[i]);
        y[i] = std::sin(angle[i]);
    }
    Curve c;
    c.p = spline(x, y, 9, 3, &c.n);
    ASSERT_EQ(7 * 8 + 1, c.n);
    // Fourteen points, two spans, are left out at each end.
    for (int i = 14; i < c.n - 14; ++i)
        EXPECT_NEAR(1.0, std::hypot(c.p[2 * i], c.p[2 * i + 1]), 1e-3) << i;
}

TEST(Spline, DuplicatesAndRefusals) {
    double x[] = {0, 0, 1}, y[] = {0, 0, 0};
    Curve c;
    // The repeated first point is dropped, which leaves one span and 8 points.
    c.p = spline(x, y, 3, 3, &c.n);
    ASSERT_NE(nullptr, c.p);
    EXPECT_EQ(8, c.n);
    EXPECT_EQ(0, x[1]);

    Curve one;
    one.p = spline(x, y, 3, 1, &one.n);  // fixed tangents
    ASSERT_NE(nullptr, one.p);
    EXPECT_EQ(8, one.n);

    // Starts nonzero so that the check for 0 below proves that a refusal resets the count.
    int n = 5;
    EXPECT_EQ(nullptr, spline(x, y, 3, 4, &n));
    EXPECT_EQ(nullptr, spline(x, y, 3, 0, &n));
    EXPECT_EQ(nullptr, spline(x, y, 2, 3, &n));  // one distinct point
    EXPECT_EQ(0, n);
    EXPECT_EQ(nullptr, spline(x, y, 1, 3, &n));
}
