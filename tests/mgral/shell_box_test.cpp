/*
 * Checks the closed mesh built for a sector of a spherical shell, and the corners, edges and point
 * test of a box. The shell tests construct a sector from two corners (longitude, latitude, radius)
 * and three sample counts, then read its public arrays directly. Two helpers turn vertices back
 * into something checkable: a longitude for the lattice spacing, and a signed volume whose sign
 * gives the orientation of the triangles. Each test builds its own objects, so the tests can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "mgral/BBox.h"
#include "mgral/SphericalShell.h"
#include "util/mGlobe.h"

using mRender::mVector3;
using mRender::mVector4;

namespace {

const float kR = 6371110.0f;

// Returns degrees and drops radius and latitude. The result can jump by 360 across the date line,
// so callers that take differences over a whole row must wrap them.
float lonOf(const mVector4<float>& v) {
    float r, lon, lat;
    cardisian2geographic(v.x, v.y, v.z, &r, &lon, &lat);
    return lon;
}

// Signed volume by the divergence theorem: positive for a closed mesh whose
// triangles are counter-clockwise seen from outside.
double signedVolume(const SphericalShell& s) {
    // Each triangle adds the signed volume of its tetrahedron with the origin. On a thin shell the
    // outer and inner surfaces nearly cancel: radii 1.0 and 1.02 leave 0.061 of a cube near 1,
    // hence the double arithmetic.
    double v = 0;
    // Writing t + 2 on the left keeps the unsigned comparison right for an empty list, where
    // size() - 2 would wrap around.
    for (size_t t = 0; t + 2 < s.triangles.size(); t += 3) {
        const auto& a = s.vertices[s.triangles[t]];
        const auto& b = s.vertices[s.triangles[t + 1]];
        const auto& c = s.vertices[s.triangles[t + 2]];
        v += (a.x * (double(b.y) * c.z - double(b.z) * c.y) +
              a.y * (double(b.z) * c.x - double(b.x) * c.z) +
              a.z * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    }
    return v;
}

}  // namespace

TEST(SphericalShell, LatticeCountsAndSteps) {
    // nLon is the requested count and columns what the lattice keeps. Integer halving gives 181,
    // 90, 45, 22 and 33, 16, 8, 4; the step is then the span divided by columns - 1, such as 180 /
    // 21, so the last column still lands on lon1.
    struct Case {
        float lon0, lon1;
        int nLon;
        int columns;
        float step;
    } cases[] = {
        {0, 180, 181, 22, 180.0f / 21},  // 1 -> 2 (90), then 45, 22
        {0, 60, 16, 16, 4.0f},           // kept as it is
        {0, 10, 33, 4, 10.0f / 3},       // 0.3125 doubled to 2.5, n 4
        {170, -170, 21, 10, 20.0f / 9},  // across the date line: 20 degrees
        {0, 10, 2, 2, 10.0f},            // no doubling below 3 samples
        {0, 10, 1, 2, 10.0f},            // one sample still spans with 2 points
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nLon);
        SphericalShell s({c.lon0, 10, 1.1f * kR}, {c.lon1, 20, 1.2f * kR}, c.nLon, 2, 2);
        // Stops the test on a mismatch, because the lines below index the vertices by the column
        // count.
        ASSERT_EQ(s.columns(), c.columns);
        // Longitude varies fastest in the vertex array, so vertices 0 and 1 are neighbours in one
        // row, which ends at columns() - 1.
        float first = lonOf(s.vertices[0]), second = lonOf(s.vertices[1]);
        float last = lonOf(s.vertices[s.columns() - 1]);
        EXPECT_NEAR(second - first, c.step, 1e-3);
        // Wrapping both sides makes the date line case comparable: from 170 to -170 the difference
        // is -340, and adding 360 gives 20.
        EXPECT_NEAR(std::fmod(last - first + 360.0f, 360.0f),
                    std::fmod(c.lon1 - c.lon0 + 360.0f, 360.0f), 1e-3);
        EXPECT_FLOAT_EQ(s.texCoords[s.columns() - 1].x, 1.0f);  // the lattice ends at 1
    }
}

TEST(SphericalShell, TwoByTwoCounts) {
    SphericalShell s({0, 0, 1.1f * kR}, {10, 10, 1.2f * kR}, 2, 2, 2);
    EXPECT_EQ(s.vertices.size(), 8u);
    EXPECT_EQ(s.outerEdges.size(), 4u);
    EXPECT_EQ(s.innerEdges.size(), 4u);
    EXPECT_EQ(s.sideEdges.size(), 8u);
    // The combined list is the sum of the three groups above: 4 + 4 + 8.
    EXPECT_EQ(s.GetEdges().size(), 16u);
    EXPECT_EQ(s.triangles.size(), 36u);
    // With four vertices per surface, index 3 is the last outer vertex and index 4 the first inner
    // one.
    EXPECT_EQ(s.texCoords[3].x, 1.0f);  // outer (1, 1)
    EXPECT_EQ(s.texCoords[3].y, 1.0f);
    EXPECT_EQ(s.texCoords[3].z, 1.0f);
    EXPECT_EQ(s.texCoords[4].z, 0.0f);  // inner (0, 0)
}

// Every edge in exactly two triangles, once in each direction (one
// orientation), and the enclosed volume of the sector; triangles face inwards.
TEST(SphericalShell, ClosedMeshWithTheSectorVolume) {
    // Radii are in multiples of kR. The counts include the smallest requests as well as ones that
    // get thinned out.
    struct Case {
        const char* name;
        float lon0, lon1, lat0, lat1, r0, r1;
        int nLon, nLat, nRadius;
    } cases[] = {
        {"default", 0, 180, -89, 89, 1.1f, 1.2f, 181, 179, 2},
        {"date line", 170, -170, 20, 50, 1.0f, 1.3f, 41, 31, 10},
        {"two by two", -2, 2, 30, 34, 1.0f, 1.5f, 2, 2, 2},
        {"one column, one level", 100, 102, -10, 10, 1.0f, 1.02f, 1, 21, 1},
        {"fine southern", -120, -60, -80, -20, 1.01f, 1.05f, 241, 241, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SphericalShell s({c.lon0, c.lat0, c.r0 * kR}, {c.lon1, c.lat1, c.r1 * kR}, c.nLon, c.nLat,
                         c.nRadius);
        int n = s.columns(), m = s.rows();
        // The outer and inner surfaces each have (n - 1)(m - 1) quads of six indices, which gives
        // the first term; the other two are the side walls. The radial count does not appear, as
        // the walls cross the depth in one step. For two by two this is 12 + 12 + 12 = 36.
        ASSERT_EQ(s.triangles.size(), size_t(12 * (n - 1) * (m - 1) + 12 * (n - 1) + 12 * (m - 1)));
        // One NaN or infinite coordinate makes the whole sum non-finite, so a single check covers
        // all three.
        for (const auto& v : s.vertices) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
        std::map<std::pair<int, int>, int> directed;
        for (size_t t = 0; t < s.triangles.size(); t += 3)
            for (int e = 0; e < 3; ++e)
                ++directed[{s.triangles[t + e], s.triangles[t + (e + 1) % 3]}];
        for (const auto& d : directed) {
            // A count of 2 would mean two neighbours wound the same way or a repeated triangle; a
            // missing twin below means a hole.
            ASSERT_EQ(d.second, 1) << d.first.first << "-" << d.first.second;
            ASSERT_EQ(directed.count({d.first.second, d.first.first}), 1u)
                << d.first.first << "-" << d.first.second << " has no twin";
        }
        double span = (c.lon1 > c.lon0 ? c.lon1 : c.lon1 + 360) - c.lon0;
        const double rad = M_PI / 180;
        // Exact volume of the sector. The radii enter without kR, so the ratio comes near 1 only
        // if the vertices are in units of kR.
        double expected = (std::pow(c.r1, 3) - std::pow(c.r0, 3)) / 3 * span * rad *
                          (std::sin(c.lat1 * rad) - std::sin(c.lat0 * rad));
        double v = signedVolume(s);
        EXPECT_LT(v, 0.0) << "triangles face into the solid";
        // Flat facets only approximate the curved surfaces, hence the 1% allowance.
        EXPECT_NEAR(-v / expected, 1.0, 0.01);
    }
}

TEST(SphericalShell, NearestSampleOfAGlobePoint) {
    struct Case {
        const char* name;
        float lon0, lon1;
        float lon, lat, radius;
        int i, j, k;
    } cases[] = {
        {"inside", 0, 100, 31, 24.6f, 1.13f, 31, 1, 1},
        {"outside, clamped", 0, 100, 150, 80, 2.0f, 100, 10, 2},
        {"west of the sector", 0, 100, -10, 0, 0.5f, 0, 0, 0},
        {"date line, east part", 170, -170, 175, 20, 1.1f, 5, 0, 0},
        {"date line, west part", 170, -170, -172, 20, 1.1f, 18, 0, 0},
        {"western sector", -100, -50, -75.2f, 20, 1.1f, 25, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        float span = (c.lon1 > c.lon0 ? c.lon1 : c.lon1 + 360) - c.lon0;
        // Sampling is one degree in longitude, 5 degrees in latitude and 0.05 kR in radius. For
        // "inside", latitude 24.6 is 0.92 steps above 20 and radius 1.13 is 0.6 steps above 1.1,
        // so both round to 1. Indices refer to these requested samples, not to the thinned
        // lattice.
        SphericalShell s({c.lon0, 20, 1.1f * kR}, {c.lon1, 70, 1.2f * kR}, int(span) + 1, 11, 3);
        float x, y, z;
        geographic2cardisian(c.radius * kR, c.lon, c.lat, &x, &y, &z);
        int i, j, k;
        s.GetIJKIndex(x, y, z, &i, &j, &k);
        EXPECT_EQ(i, c.i);
        EXPECT_EQ(j, c.j);
        EXPECT_EQ(k, c.k);
    }
    // One sample along an axis is index 0, however far the point lies.
    SphericalShell flat({0, 20, kR}, {10, 30, kR}, 1, 11, 1);
    float x, y, z;
    geographic2cardisian(3 * kR, 9, 25, &x, &y, &z);
    int i, j, k;
    flat.GetIJKIndex(x, y, z, &i, &j, &k);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 5);
    EXPECT_EQ(k, 0);
}

TEST(SphericalShell, TransformMovesVerticesAndFindsZExtremes) {
    SphericalShell s({0, 0, kR}, {90, 10, 1.1f * kR}, 2, 2, 2);
    auto flip = mRender::mMatrix4x4<float>::identity();
    flip.m[10] = -1;  // z -> -z
    int maxBefore = s.maxZVertex;
    s.transform(flip);
    // The extremes are vertex indices, so mirroring z turns the old highest vertex into the
    // lowest.
    EXPECT_EQ(s.minZVertex, maxBefore);
    EXPECT_EQ(s.texCoords.size(), s.vertices.size());
    // Rebuilding starts again from the sector and so discards the flip.
    s.buildGeometry();
    EXPECT_EQ(s.maxZVertex, maxBefore);
}

TEST(BBox, CornersEdgesAndZIndices) {
    BBox box(mVector3<float>{0, 0, 5}, mVector3<float>{2, 3, 1});  // reversed z
    // Bits of a corner's index choose its coordinates: bit 0 takes x from the second point, bit 1
    // y and bit 2 z. Edge 7 joins 3 and 7, which differ in z alone.
    EXPECT_EQ(box.corners[1].x, 2);
    EXPECT_EQ(box.corners[2].y, 3);
    EXPECT_EQ(box.corners[4].z, 1);
    // Construction assigns corners 0 and 7 without comparing z, even though z is reversed here. A
    // transform, even the identity, finds the real extremes.
    EXPECT_EQ(box.minZCorner, 0);
    EXPECT_EQ(box.maxZCorner, 7);
    ASSERT_EQ(box.edges.size(), 12u);
    EXPECT_EQ(box.edges[7], std::make_pair(3, 7));
    box.transform(mRender::mMatrix4x4<float>::identity());
    EXPECT_EQ(box.minZCorner, 4);  // first of the corners at z 1
    EXPECT_EQ(box.maxZCorner, 0);

    BBox w(mVector4<float>{0, 0, 0, 2}, mVector4<float>{1, 1, 1, 3});
    // w goes with z: corner 3 keeps the first point's w, and corner 4 takes the second's.
    EXPECT_EQ(w.corners[3].w, 2);
    EXPECT_EQ(w.corners[4].w, 3);
}

TEST(BBox, PointInsideBox) {
    // The default box spans 0 to 1 on each axis. Its faces count as inside and there is no
    // tolerance beyond them.
    BBox unit;
    struct Case {
        mVector4<float> p;
        bool inside;
    } cases[] = {
        {{0.5f, 0.5f, 0.5f, 1}, true},    {{1, 1, 1, 1}, true},  // a corner
        {{0, 0.3f, 1, 1}, true},          {{0.5f, 0.5f, 1.000001f, 1}, false},
        {{-0.01f, 0.5f, 0.5f, 1}, false}, {{0.5f, 1.5f, 0.5f, 1}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unit.pointInsideBox(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;

    // A box flat in z keeps its z faces; its side faces collapse and reject nothing.
    BBox flat(mVector3<float>{0, 0, 0}, mVector3<float>{1, 1, 0});
    EXPECT_TRUE(flat.pointInsideBox({0.5f, 0.5f, 0, 1}));
    EXPECT_TRUE(flat.pointInsideBox({1.5f, 0.5f, 0, 1}));
    EXPECT_FALSE(flat.pointInsideBox({0.5f, 0.5f, 0.1f, 1}));
    // A box collapsed to a point never rejects anything.
    BBox point(mVector3<float>{1, 1, 1}, mVector3<float>{1, 1, 1});
    EXPECT_TRUE(point.pointInsideBox({9, -9, 9, 1}));
}
