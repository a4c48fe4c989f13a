// Isosurface extraction: where the triangles lie, which way they face, that
// the surface is closed, and what missing values and odd levels give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "mgral/IsosurfaceMesh.h"
#include "mgral/grid_support.h"

namespace {

const float kCentre = 15.5f;

float distanceFromCentre(int i, int j, int k) {
    return std::sqrt((i - kCentre) * (i - kCentre) + (j - kCentre) * (j - kCentre) +
                     (k - kCentre) * (k - kCentre));
}

std::unique_ptr<RegularGrid> sphereGrid() {
    return std::unique_ptr<RegularGrid>(makeGrid(oneBlockSpec(32, 32, 32), distanceFromCentre));
}

float dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const float* a, const float* b, const float* c, float* n) {
    const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
}

using Point = std::tuple<long, long, long>;
Point key(const float* p) {
    return Point{std::lround(p[0] * 1e4), std::lround(p[1] * 1e4), std::lround(p[2] * 1e4)};
}

}  // namespace

TEST(IsosurfaceMesh, SphereLiesAtItsRadiusFacesOutwardsAndIsClosed) {
    auto grid = sphereGrid();
    const IsosurfaceMesh mesh = extractIsosurface(*grid, 10.0f);
    ASSERT_GT(mesh.triangleCount(), 1000u);
    std::map<std::pair<Point, Point>, int> edges;
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const IsosurfaceMesh::Vertex* v = &mesh.vertices[3 * t];
        for (int c = 0; c < 3; ++c) {
            const float radial[3] = {v[c].position[0] - kCentre, v[c].position[1] - kCentre,
                                     v[c].position[2] - kCentre};
            const float r = std::sqrt(dot(radial, radial));
            ASSERT_NEAR(r, 10.0f, 0.05f);
            EXPECT_GT(dot(radial, v[c].normal) / r, 0.99f);  // towards higher values
            edges[{key(v[c].position), key(v[(c + 1) % 3].position)}] += 1;
        }
        // Counter-clockwise seen from outside, the higher values' side.
        float n[3];
        cross(v[0].position, v[1].position, v[2].position, n);
        EXPECT_GE(dot(n, v[0].normal) + dot(n, v[1].normal) + dot(n, v[2].normal), 0.0f);
    }
    // Closed and consistently wound: each directed edge has its reverse once (degenerate
    // triangles of corners exactly at the level aside).
    int unmatched = 0;
    for (const auto& e : edges)
        if (e.first.first != e.first.second && !edges.count({e.first.second, e.first.first}))
            ++unmatched;
    EXPECT_EQ(unmatched, 0);
}

TEST(IsosurfaceMesh, PlaneStandsAtItsUserCoordinatesOnEveryAxisDirection) {
    // v = i: the level 2.25 lies a quarter of a cell past voxel 2 along x.
    struct Case {
        float x0, x1;
        float expectedX;
    } cases[] = {{0, 7, 2.25f}, {100, 170, 122.5f}, {7, 0, 4.75f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x0);
        GridSpec spec = oneBlockSpec(8, 4, 3);
        spec.extents[0] = c.x0;
        spec.extents[3] = c.x1;
        std::unique_ptr<RegularGrid> grid(makeGrid(spec, [](int i, int, int) { return float(i); }));
        const IsosurfaceMesh mesh = extractIsosurface(*grid, 2.25f);
        // 3 x 2 cells of six tetrahedra, each crossed by the plane.
        ASSERT_GT(mesh.triangleCount(), 0u);
        const float along = c.x1 > c.x0 ? 1.0f : -1.0f;
        for (const IsosurfaceMesh::Vertex& v : mesh.vertices) {
            EXPECT_NEAR(v.position[0], c.expectedX, 1e-4f);
            EXPECT_NEAR(v.normal[0], along, 1e-5f);
        }
    }
}

TEST(IsosurfaceMesh, MissingValuesAndLevelsOutsideTheDataGiveNothing) {
    // v = i, with the voxels from x = 4 on missing.
    GridSpec spec = oneBlockSpec(8, 6, 6);
    spec.hasMissing = true;
    spec.missingValue = -999.0f;
    std::unique_ptr<RegularGrid> grid(
        makeGrid(spec, [](int i, int, int) { return i >= 4 ? -999.0f : float(i); }));
    const IsosurfaceMesh present = extractIsosurface(*grid, 2.5f);
    ASSERT_GT(present.triangleCount(), 0u);
    for (const IsosurfaceMesh::Vertex& v : present.vertices)
        EXPECT_TRUE(std::isfinite(v.normal[0]) && std::isfinite(v.normal[1]) &&
                    std::isfinite(v.normal[2]));
    // Among the missing values (their value is not the missing marker's), beyond the
    // data, and no level at all.
    for (float level : {5.5f, -999.0f, -1.0f, 8.0f, NAN, INFINITY})
        EXPECT_EQ(extractIsosurface(*grid, level).triangleCount(), 0u) << level;
}

TEST(IsosurfaceMesh, SurfaceReachesHalfAVoxelTowardsMissingValues) {
    // A plane across y; voxels from x = 4 on missing (-999), the last present at x = 3.
    GridSpec spec = oneBlockSpec(8, 6, 4);
    spec.hasMissing = true;
    spec.missingValue = -999.0f;
    std::unique_ptr<RegularGrid> grid(
        makeGrid(spec, [](int i, int j, int) { return i >= 4 ? -999.0f : float(j); }));
    const IsosurfaceMesh mesh = extractIsosurface(*grid, 2.5f);
    ASSERT_GT(mesh.triangleCount(), 0u);
    float east = -1;
    for (const IsosurfaceMesh::Vertex& v : mesh.vertices) {
        EXPECT_NEAR(v.position[1], 2.5f, 1e-4f);
        EXPECT_NEAR(v.normal[1], 1.0f, 1e-5f);
        east = std::max(east, v.position[0]);
    }
    EXPECT_NEAR(east, 3.5f, 1e-4f);
}
