/*
 * Exercises the triangulation of outlines with and without holes, first through the polygon class
 * and then through the lower-level triangulate() call beneath it. Meshes are judged by geometry,
 * such as total area, triangle centroids, angles and size limits, so a different but valid mesh
 * still passes. The quality settings are members that must be set before Triangulate fills the
 * node and triangle lists. In the direct calls the caller prepares the output structure before
 * each run and frees it afterwards.
 */
#include "util/PolygonTessTriangle.h"
#include "util/mConstrainedTriangulation.h"
#include "util/mGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The area is signed and positive for counter-clockwise corners. Float coordinates are widened
// before subtracting, so the products keep double precision.
double triangleArea(const PolygonTessTriangle& t, const tagTriangleElement& e) {
    const tagTriangleNode& a = t.nodes[e.node[0]];
    const tagTriangleNode& b = t.nodes[e.node[1]];
    const tagTriangleNode& c = t.nodes[e.node[2]];
    return 0.5 *
           ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y));
}

// Signed areas are added, so a flipped triangle lowers the sum and spoils the comparison with the
// expected area.
double meshArea(const PolygonTessTriangle& t) {
    double sum = 0;
    for (const auto& e : t.triangles) sum += triangleArea(t, e);
    return sum;
}

// The centroid lies strictly inside its triangle, so the test avoids points on the ring itself,
// where a point-in-polygon answer is uncertain. In a mesh that respects the ring, this one point
// decides for the whole triangle. The ring is split because pnpoly takes separate x and y arrays.
bool centroidInside(const PolygonTessTriangle& t, const tagTriangleElement& e,
                    const std::vector<tag_mpoint>& ring) {
    double cx = 0, cy = 0;
    for (unsigned i : e.node) {
        cx += t.nodes[i].x / 3.0;
        cy += t.nodes[i].y / 3.0;
    }
    std::vector<double> xs, ys;
    for (const auto& p : ring) {
        xs.push_back(p.x);
        ys.push_back(p.y);
    }
    return pnpoly(static_cast<int>(ring.size()), xs.data(), ys.data(), cx, cy) == 1;
}

double smallestAngle(const PolygonTessTriangle& t, const tagTriangleElement& e) {
    double best = 180;
    for (int i = 0; i < 3; ++i) {
        const tagTriangleNode& p = t.nodes[e.node[i]];
        const tagTriangleNode& q = t.nodes[e.node[(i + 1) % 3]];
        const tagTriangleNode& r = t.nodes[e.node[(i + 2) % 3]];
        double ux = q.x - p.x, uy = q.y - p.y, vx = r.x - p.x, vy = r.y - p.y;
        // The cross and dot products give the angle without dividing by edge lengths, and it stays
        // accurate for very thin triangles. Taking the absolute value makes the result independent
        // of the winding, from 0 to 180 degrees.
        double a = std::atan2(std::fabs(ux * vy - uy * vx), ux * vx + uy * vy) * 180 / M_PI;
        best = std::min(best, a);
    }
    return best;
}

// A concave L-shaped outline of area 18 and a square hole in its foot.
const std::vector<tag_mpoint> kOuter = {{0, 0, 0}, {6, 0, 0}, {6, 2, 0},
                                        {2, 2, 0}, {2, 5, 0}, {0, 5, 0}};
// The square has side 1, so outline minus hole is 18 - 1 = 17, the area expected further down.
const std::vector<tag_mpoint> kHole = {
    {0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, {1.5f, 1.5f, 0}, {0.5f, 1.5f, 0}};

}  // namespace

TEST(PolygonTriangulation, DefaultsAndRefusals) {
    PolygonTessTriangle t;
    EXPECT_EQ(20.0f, t.minimumAngle);
    EXPECT_EQ(0.0f, t.maximumArea);
    EXPECT_FALSE(t.conforming);
    tag_mpoint tri[] = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
    ASSERT_TRUE(t.Triangulate(tri, 3));
    EXPECT_GE(t.nodes.size(), 3u);
    EXPECT_GE(t.triangles.size(), 1u);
    // The input has z = 5, but the result lies flat at 0.
    EXPECT_EQ(0.0f, t.nodes[0].z);
    EXPECT_NEAR(0.5, meshArea(t), 1e-6);
    EXPECT_FALSE(t.Triangulate(tri, 2));
    // Three points on one line enclose nothing; the call must fail and report it on stderr.
    tag_mpoint line[] = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(t.Triangulate(line, 3));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("triangulate()"));
}

TEST(PolygonTriangulation, ConcavePolygonStaysInsideItsOutline) {
    PolygonTessTriangle t;
    t.minimumAngle = 30;
    std::vector<tag_mpoint> outer = kOuter;
    ASSERT_TRUE(t.Triangulate(outer.data(), static_cast<int>(outer.size())));
    EXPECT_NEAR(polyarea(outer.data(), 6), meshArea(t), 1e-4);
    for (const auto& e : t.triangles) {
        EXPECT_TRUE(centroidInside(t, e, outer));
        EXPECT_GT(triangleArea(t, e), 0);      // counter-clockwise
        // One degree is left below the requested 30 because the nodes are stored as floats.
        EXPECT_GE(smallestAngle(t, e), 29.0);  // the outline itself has only 90 and 270 degrees
    }
}

TEST(PolygonTriangulation, HoleIsLeftOutAndAreaBoundHolds) {
    PolygonTessTriangle t;
    t.minimumAngle = 30;
    t.maximumArea = 0.2f;
    t.conforming = true;
    std::vector<tag_mpoint> outer = kOuter;
    ASSERT_TRUE(t.Triangulate(outer.data(), static_cast<int>(outer.size()), {kHole}));
    const double expected = polyarea(outer.data(), 6) - polyarea(kHole.data(), 4);
    EXPECT_NEAR(expected, meshArea(t), expected * 1e-3);
    // At most 0.2 per triangle means that an area of 17 needs at least 85 of them; the check is
    // deliberately lower.
    EXPECT_GT(t.triangles.size(), 50u);
    for (const auto& e : t.triangles) {
        EXPECT_FALSE(centroidInside(t, e, kHole));
        EXPECT_TRUE(centroidInside(t, e, outer));
        EXPECT_LE(triangleArea(t, e), 0.2 + 1e-6);
        ASSERT_LT(e.node[0], t.nodes.size());
    }
    // The input points come first, in their order.
    EXPECT_EQ(6.0f, t.nodes[1].x);
    // Nodes 0 to 5 are the outline, so the first hole point follows at index 6. Callers can
    // therefore find their own points by index, whatever refinement adds behind them.
    EXPECT_EQ(0.5f, t.nodes[6].x);
}

TEST(PolygonTriangulation, EachSwitchCombinationKeepsAreaAndBounds) {
    // Zero turns a bound off, both for the angle and for the area, so the first case is a
    // triangulation without quality limits.
    struct Case {
        float angle, area;
        bool conforming;
    } cases[] = {{0, 0, false}, {0, 0.5f, false}, {30, 0, false}, {20, 0.05f, true}, {0, 0, true}};
    for (const Case& c : cases) {
        PolygonTessTriangle t;
        t.minimumAngle = c.angle;
        t.maximumArea = c.area;
        t.conforming = c.conforming;
        std::vector<tag_mpoint> outer = kOuter;
        ASSERT_TRUE(t.Triangulate(outer.data(), 6, {kHole}));
        EXPECT_NEAR(17.0, meshArea(t), 17.0 * 1e-3) << c.angle << " " << c.area;
        for (const auto& e : t.triangles) {
            // Without an area bound there is no limit to compare with; c.area would be 0 and each
            // triangle would fail.
            if (c.area > 0) {
                EXPECT_LE(triangleArea(t, e), c.area * (1 + 1e-5));
            }
            EXPECT_FALSE(centroidInside(t, e, kHole));
        }
    }
}

TEST(PolygonTriangulation, HandDrawnDirtOutlines) {
    PolygonTessTriangle t;
    // Repeated points and a closing point equal to the first one.
    tag_mpoint dup[] = {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 0}};
    // Six points are passed but only four differ, and they form a 4 by 3 rectangle.
    ASSERT_TRUE(t.Triangulate(dup, 6));
    EXPECT_NEAR(12, meshArea(t), 1e-4);
    // A self-crossing bow tie: two triangles of area 1 each.
    tag_mpoint bow[] = {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}};
    // The diagonals cross at (1, 1), which is not an input point and has to become a node. The
    // halves wind in opposite directions, so a signed outline area would be 0, while the mesh must
    // cover 2.
    ASSERT_TRUE(t.Triangulate(bow, 4));
    EXPECT_NEAR(2, meshArea(t), 1e-4);
}

// An island outline from a world map that runs across the date line and
// crosses itself twice: the rounded crossing points once crashed the refinement.
TEST(PolygonTriangulation, SelfCrossingOutlineAcrossTheDateLine) {
    // Longitudes are used as plain x values, so an edge from 179.99 to -179.99 spans nearly the
    // whole 360 degrees instead of a short step.
    tag_mpoint island[] = {{179.998993f, -16.4908829f, 0},  {179.980774f, -16.539711f, 0},
                           {179.998993f, -16.5380325f, 0},  {-179.999847f, -16.5380325f, 0},
                           {-179.911652f, -16.5304031f, 0}, {-179.886322f, -16.443428f, 0},
                           {-179.998322f, -16.4904251f, 0}, {-179.999847f, -16.4904251f, 0}};
    PolygonTessTriangle t;
    t.minimumAngle = 30;
    t.maximumArea = 2;
    t.conforming = true;
    // Messages are captured and dropped here; what counts is that the call succeeds and yields a
    // usable mesh.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(t.Triangulate(island, 8));
    testing::internal::GetCapturedStderr();
    ASSERT_FALSE(t.triangles.empty());
    double area = 0;
    for (const auto& e : t.triangles) {
        for (unsigned i : e.node) {
            // The index is checked with ASSERT before it is used, since a wrong one would read
            // outside the list.
            ASSERT_LT(i, t.nodes.size());
            ASSERT_TRUE(std::isfinite(t.nodes[i].x) && std::isfinite(t.nodes[i].y));
        }
        area += triangleArea(t, e);
    }
    EXPECT_GT(area, 0);
    // The latitudes run from about -16.54 to -16.44, a height of less than 0.1.
    EXPECT_LT(area, 360 * 0.1);  // within the outline's bounding box
}

TEST(ConstrainedTriangulation, HolePointsAndConvexHullSwitches) {
    // A square ring around an inner square ring; the hole point lies in the frame.
    double pts[] = {0, 0, 4, 0, 4, 4, 0, 4, 1, 1, 3, 1, 3, 3, 1, 3};
    int segs[] = {1, 2, 2, 3, 3, 4, 4, 1, 5, 6, 6, 7, 7, 8, 8, 5};  // one-based: no "z"
    double hole[] = {0.5, 0.5};
    triangulateio in, out;
    // Only the fields this run needs are filled in afterwards, so the others depend on this call.
    PolygonTessTriangle::init_triangulateio(&in);
    // The input lists point to local arrays, so the input structure must never go to
    // free_triangulateio; only the output does.
    in.pointlist = pts;
    in.numberofpoints = 8;
    in.segmentlist = segs;
    in.numberofsegments = 8;
    in.holelist = hole;
    in.numberofholes = 1;

    // Corner numbers are one-based without "z", so each is checked against 1 to the point count
    // and reduced by 1 before use. The sum is signed, as in meshArea.
    auto area = [](const triangulateio& o) {
        double sum = 0;
        for (int t = 0; t < o.numberoftriangles; ++t) {
            const int* c = o.trianglelist + 3 * t;
            for (int i = 0; i < 3; ++i) EXPECT_TRUE(c[i] >= 1 && c[i] <= o.numberofpoints);
            auto P = [&](int i) { return o.pointlist + 2 * (c[i] - 1); };
            sum += 0.5 * ((P(1)[0] - P(0)[0]) * (P(2)[1] - P(0)[1]) -
                          (P(2)[0] - P(0)[0]) * (P(1)[1] - P(0)[1]));
        }
        return sum;
    };
    PolygonTessTriangle::init_triangulateio(&out);
    in.numberofholes = 0;
    ASSERT_EQ(0, triangulate("pQ", &in, &out));
    // The outer square has area 16 and the inner one 4, which leaves 12.
    EXPECT_NEAR(12, area(out), 1e-9);  // the frame: the inner ring is a hole by itself
    EXPECT_EQ(8, out.numberofsegments);
    PolygonTessTriangle::free_triangulateio(&out);

    // The inner square is already empty, and the hole point at (0.5, 0.5) removes the frame around
    // it, so no area remains.
    in.numberofholes = 1;
    PolygonTessTriangle::init_triangulateio(&out);
    ASSERT_EQ(0, triangulate("pQ", &in, &out));
    EXPECT_NEAR(0, area(out), 1e-9);  // the hole point eats the frame
    PolygonTessTriangle::free_triangulateio(&out);

    // Without segments the convex hull of the points is triangulated.
    in.numberofsegments = 0;
    in.numberofholes = 0;
    PolygonTessTriangle::init_triangulateio(&out);
    ASSERT_EQ(0, triangulate("zQ", &in, &out));
    EXPECT_EQ(8, out.numberofpoints);
    // With 8 points, 4 of them on the hull, that is 16 - 2 - 4 = 10.
    EXPECT_EQ(10, out.numberoftriangles);  // 2n - 2 - hull points
    PolygonTessTriangle::free_triangulateio(&out);

    // Zero-based indices for 8 points end at 7, so 9 refers to no point.
    int badSegs[] = {0, 9};
    in.segmentlist = badSegs;
    in.numberofsegments = 1;
    PolygonTessTriangle::init_triangulateio(&out);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, triangulate("pzQ", &in, &out));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("segment"));
    // A refused call leaves the output list null, so there is nothing to free.
    EXPECT_EQ(nullptr, out.trianglelist);
}
