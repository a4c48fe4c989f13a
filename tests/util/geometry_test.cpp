/*
 * Checks plane, space and sphere geometry against results that can be worked out by hand: 3-4-5
 * triangles, unit circles, axis-aligned planes and quarter circles. Several functions report
 * success in the return value and write coordinates through pointers. For some of these the
 * outputs hold a marker beforehand, which shows that a refused case leaves them untouched.
 * Degenerate input such as parallel lines, repeated points and zero directions is covered next to
 * the ordinary cases.
 */
#include "util/mGeoSector.h"
#include "util/mGeometry.h"
#include "util/mGeometry3D.h"
#include "util/mSphereDistance.h"
#include "util/mStrokeOrientation.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(PlaneGeometry, DistancesAreaAndContainment) {
    EXPECT_DOUBLE_EQ(5, euclidist(1, 1, 4, 5));
    EXPECT_DOUBLE_EQ(3, euclidist3(0, 0, 0, 1, 2, 2));
    const double xs[] = {0, 4, 4, 2, 0}, ys[] = {0, 0, 3, 1, 3};  // concave
    // The 4 by 3 rectangle has area 12, and the notch cut from its top is a triangle of base 4 and
    // height 2, leaving 12 - 4 = 8.
    EXPECT_DOUBLE_EQ(8, polyarea(xs, ys, 5));
    // Listed clockwise, yet the expected area is positive, so the vertex order must not affect the
    // sign.
    const tag_mpoint cw[] = {{0, 0, 0}, {0, 2, 0}, {3, 2, 0}, {3, 0, 0}};
    EXPECT_FLOAT_EQ(6, polyarea(cw, 4));
    EXPECT_EQ(0, polyarea(xs, ys, 0));
    EXPECT_EQ(1, pnpoly(5, xs, ys, 1, 0.5));
    EXPECT_EQ(0, pnpoly(5, xs, ys, 2, 2));  // in the notch
    EXPECT_EQ(0, pnpoly(5, xs, ys, 5, 1));
    // vector_dir answers in degrees, counter-clockwise from the x axis, while centre_angle below
    // answers in radians.
    EXPECT_NEAR(135, vector_dir(0, 0, -1, 1), 1e-12);
    // The two points are 1 and 5 away from the centre, so the angle must not depend on equal
    // radii.
    EXPECT_NEAR(M_PI / 2, centre_angle(0, 0, 1, 0, 0, 5), 1e-12);
    EXPECT_NEAR(M_PI, centre_angle(1, 1, 2, 1, 0, 1), 1e-12);
}

TEST(PlaneGeometry, SegmentAndLineCrossings) {
    double x = -1, y = -1;
    EXPECT_TRUE(lineseg_intersect(0, 0, 2, 2, 0, 2, 2, 0, &x, &y));
    EXPECT_DOUBLE_EQ(1, x);
    EXPECT_DOUBLE_EQ(1, y);
    EXPECT_TRUE(lineseg_intersect(0, 0, 1, 1, 1, 1, 2, 0, &x, &y));  // shared end point
    EXPECT_DOUBLE_EQ(1, x);
    EXPECT_DOUBLE_EQ(1, y);
    EXPECT_TRUE(lineseg_intersect(0, 5, 4, 5, 2, 0, 2, 9, &x, &y));  // horizontal first segment
    EXPECT_DOUBLE_EQ(2, x);
    EXPECT_FALSE(lineseg_intersect(0, 0, 1, 0, 0, 1, 1, 1, &x, &y));  // parallel
    EXPECT_FALSE(lineseg_intersect(0, 0, 1, 1, 3, 0, 2, 1, &x, &y));  // apart

    // The same four points as in the last segment check. The lines y = x and x + y = 3 meet at
    // (1.5, 1.5), past the first segment's end at (1, 1), so the lines cross while the segments do
    // not.
    EXPECT_TRUE(line_intersect(0, 0, 1, 1, 3, 0, 2, 1, &x, &y));
    EXPECT_DOUBLE_EQ(1.5, x);
    EXPECT_DOUBLE_EQ(1.5, y);
    // Marker value: parallel lines must leave the output unwritten.
    x = 42;
    EXPECT_FALSE(line_intersect(0, 0, 1, 1, 0, 1, 1, 2, &x, &y));
    EXPECT_EQ(42, x);
}

// The last argument is the largest accepted distance. The foot of the perpendicular also has to
// fall on the segment, so (11, 0) fails although it is on the same line and just 1 from the end.
TEST(PlaneGeometry, PointNearSegment) {
    EXPECT_TRUE(p2l(0, 0, 10, 0, 5, 0.5, 1));
    EXPECT_FALSE(p2l(0, 0, 10, 0, 5, 1.5, 1));
    EXPECT_FALSE(p2l(0, 0, 10, 0, 11, 0, 1));  // foot beyond the end
    EXPECT_TRUE(p2l(0, 0, 10, 10, 10, 10, 0.1));
    EXPECT_TRUE(p2l(3, 3, 3, 3, 3, 3, 1));  // degenerate segment: the point only
    EXPECT_FALSE(p2l(3, 3, 3, 3, 3.5, 3, 1));
}

// From distance 2 the unit circle is touched 60 degrees to either side of the point's direction,
// hence 0.5 and 0.8660254. The order matters: t1 is the counter-clockwise side, t2 the clockwise
// one, as the rows from three directions confirm.
TEST(PlaneGeometry, CircleTangentPoints) {
    struct Case {
        float px, py, x1, y1, x2, y2;
    } cases[] = {
        {2, 0, 0.5f, 0.8660254f, 0.5f, -0.8660254f},
        {0, -2, 0.8660254f, -0.5f, -0.8660254f, -0.5f},
        {0, 2, -0.8660254f, 0.5f, 0.8660254f, 0.5f},
        {1, 0, 1, 0, 1, 0},  // on the circle: the point twice
    };
    for (const Case& c : cases) {
        float t1[2], t2[2];
        ASSERT_EQ(2, circle_tangent_line(c.px, c.py, 0, 0, 1, t1, t2));
        EXPECT_NEAR(c.x1, t1[0], 1e-5);
        EXPECT_NEAR(c.y1, t1[1], 1e-5);
        EXPECT_NEAR(c.x2, t2[0], 1e-5);
        EXPECT_NEAR(c.y2, t2[1], 1e-5);
    }
    float t1[2] = {7, 7}, t2[2];
    // From inside the circle there is no tangent: the count is 0 and the 7 stays.
    EXPECT_EQ(0, circle_tangent_line(0.5f, 0, 0, 0, 1, t1, t2));
    EXPECT_EQ(7, t1[0]);
}

TEST(SpaceGeometry, LinePlaneIntersectionLeavesInputsAlone) {
    // Direction and normal are deliberately not of unit length, so an implementation that
    // normalized them in place would be caught by the checks on -4 and 3.
    double p0[3] = {1, 1, 5}, dir[3] = {0, 0, -4}, q[3] = {0, 0, 2}, n[3] = {0, 0, 3}, out[3];
    ASSERT_EQ(1, line_plane_intersection(p0, dir, q, n, out));
    EXPECT_DOUBLE_EQ(1, out[0]);
    EXPECT_DOUBLE_EQ(2, out[2]);
    EXPECT_EQ(-4, dir[2]);
    EXPECT_EQ(3, n[2]);
    double parallel[3] = {1, 0, 0}, zero[3] = {0, 0, 0};
    EXPECT_EQ(0, line_plane_intersection(p0, parallel, q, n, out));
    EXPECT_EQ(0, line_plane_intersection(p0, zero, q, n, out));
    double onPlane[3] = {4, 4, 2};
    ASSERT_EQ(1, line_plane_intersection(onPlane, dir, q, n, out));
    EXPECT_DOUBLE_EQ(4, out[0]);

    double v[4] = {3, 0, 0, 4};
    EXPECT_TRUE(normalize_vector(v, 4));
    EXPECT_DOUBLE_EQ(0.6, v[0]);
    // A vector this short is refused and left as it was, which avoids dividing by a length near
    // zero.
    double tiny[2] = {1e-5, 0};
    EXPECT_FALSE(normalize_vector(tiny, 2));
    EXPECT_EQ(1e-5, tiny[0]);
}

TEST(SphereDistance, QuarterCircleAndShortDistance) {
    EXPECT_NEAR(6371110.0 * M_PI / 2, sphere_dist(0, 0, 90, 0), 1e-3);
    double deg = 0;
    EXPECT_NEAR(6371110.0 * M_PI / 2, spheredist(0, 0, 0, 90, &deg), 1e-3);
    EXPECT_NEAR(90, deg, 1e-9);
    EXPECT_NEAR(6371110.0 * M_PI, spheredist(10, 0, -170, 0, &deg), 1e-3);
    // One metre along the equator: the chord form stays accurate.
    double step = 1.0 / 6371110.0 * 180 / M_PI;
    // One metre is about 0.000009 degrees. The cosine of that angle differs from 1 by roughly
    // 1.2e-14, so an arccosine formula would keep only about two digits.
    EXPECT_NEAR(1.0, sphere_dist(30, 0, 30 + step, 0), 1e-6);
    EXPECT_EQ(0, sphere_dist(12, 34, 12, 34));
}

// The codes 1 and -1 mark strokes whose x falls or rises, and equal neighbours do not decide. When
// x turns back, the result is 2 for counter-clockwise and -2 for clockwise, matching
// curve_orientation.
TEST(StrokeOrientation, MonotoneStrokesAndTurningCurves) {
    const double y3[] = {0, 1, 0};
    const double falling[] = {5, 4, 3}, rising[] = {1, 2, 3}, flatThenRise[] = {1, 1, 2};
    EXPECT_EQ(1, stroke_orientation(falling, y3, 3));
    EXPECT_EQ(-1, stroke_orientation(rising, y3, 3));
    EXPECT_EQ(-1, stroke_orientation(flatThenRise, y3, 3));

    // Counter-clockwise square from its top right corner.
    const double sx[] = {1, 0, 0, 1}, sy[] = {1, 1, 0, 0};
    EXPECT_EQ(2, curve_orientation(sx, sy, 4));
    EXPECT_EQ(2, stroke_orientation(sx, sy, 4));
    const double cx[] = {0, 1, 1, 0}, cy[] = {1, 1, 0, 0};  // clockwise
    EXPECT_EQ(-2, stroke_orientation(cx, cy, 4));
    const double lx[] = {0, 1, 2}, ly[] = {0, 0, 0};
    EXPECT_EQ(0, curve_orientation(lx, ly, 3));  // collinear: undecided
    // Two points cannot show a turn, so the result is 0 as for collinear ones.
    EXPECT_EQ(0, curve_orientation(lx, ly, 2));
}

TEST(GeoSector, StrictOverlapOfBothRanges) {
    EXPECT_TRUE(mGeoSector(0, 10, 100, 110).Overlaps(mGeoSector(5, 15, 105, 120)));
    EXPECT_TRUE(
        mGeoSector(10, 0, 110, 100).Overlaps(mGeoSector(5, 15, 120, 105)));  // reversed pairs
    EXPECT_FALSE(mGeoSector(-90, 90, 0, 10).Overlaps(mGeoSector(-90, 90, 10, 20)));  // touching
    // The second ranges are identical but the first ones are apart; both have to overlap.
    EXPECT_FALSE(mGeoSector(0, 10, 0, 10).Overlaps(mGeoSector(20, 30, 0, 10)));
    EXPECT_TRUE(mGeoSector(0, 10, 0, 10).Overlaps(mGeoSector(2, 3, 2, 3)));  // inside
}
