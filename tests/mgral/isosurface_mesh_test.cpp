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

// Directed edges without their reverse: none on a closed, consistently wound surface
// (degenerate triangles of corners exactly at the level aside).
int unmatchedEdges(const IsosurfaceMesh& mesh) {
    std::map<std::pair<Point, Point>, int> edges;
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const IsosurfaceMesh::Vertex* v = &mesh.vertices[3 * t];
        for (int c = 0; c < 3; ++c) edges[{key(v[c].position), key(v[(c + 1) % 3].position)}] += 1;
    }
    int unmatched = 0;
    for (const auto& e : edges)
        if (e.first.first != e.first.second && !edges.count({e.first.second, e.first.first}))
            ++unmatched;
    return unmatched;
}

}  // namespace

TEST(IsosurfaceMesh, SphereLiesAtItsRadiusFacesOutwardsAndIsClosed) {
    auto grid = sphereGrid();
    const IsosurfaceMesh mesh = extractIsosurface(*grid, 10.0f);
    ASSERT_GT(mesh.triangleCount(), 1000u);
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const IsosurfaceMesh::Vertex* v = &mesh.vertices[3 * t];
        for (int c = 0; c < 3; ++c) {
            const float radial[3] = {v[c].position[0] - kCentre, v[c].position[1] - kCentre,
                                     v[c].position[2] - kCentre};
            const float r = std::sqrt(dot(radial, radial));
            ASSERT_NEAR(r, 10.0f, 0.05f);
            EXPECT_GT(dot(radial, v[c].normal) / r, 0.99f);  // towards higher values
        }
        // Counter-clockwise seen from outside, the higher values' side.
        float n[3];
        cross(v[0].position, v[1].position, v[2].position, n);
        EXPECT_GE(dot(n, v[0].normal) + dot(n, v[1].normal) + dot(n, v[2].normal), 0.0f);
    }
    EXPECT_EQ(unmatchedEdges(mesh), 0);
}

// Noise inside a border below the level: many cells whose faces have their four edges
// crossed, and a surface that closes without reaching the border.
TEST(IsosurfaceMesh, NoiseGivesAClosedSurfaceThroughEveryCornerCase) {
    auto noise = [](int i, int j, int k) {
        if (i == 0 || j == 0 || k == 0 || i == 11 || j == 11 || k == 11) return -1.0f;
        const unsigned h = unsigned(i * 73856093) ^ unsigned(j * 19349663) ^ unsigned(k * 83492791);
        return float((h * 2654435761u) >> 8) / float(1 << 24) - 0.5f;
    };
    std::unique_ptr<RegularGrid> grid(makeGrid(oneBlockSpec(12, 12, 12), noise));
    const IsosurfaceMesh mesh = extractIsosurface(*grid, 0.013f);
    ASSERT_GT(mesh.triangleCount(), 1000u);
    EXPECT_EQ(unmatchedEdges(mesh), 0);
}

// A grid read in place (one block, or a window of one) and one copied out of several blocks
// give the same triangles, with values that are not finite (read as missing) or none.
TEST(IsosurfaceMesh, BlockLayoutsGiveTheSameSurface) {
    const struct {
        const char* name;
        float odd;  // at a few voxels on and beside the surface
    } fields[] = {{"finite", 0}, {"NaN", NAN}, {"infinity", INFINITY}, {"-infinity", -INFINITY}};
    for (const auto& field : fields) {
        SCOPED_TRACE(field.name);
        auto sphere = [&field](int i, int j, int k) {
            const float r = distanceFromCentre(i + 4, j + 4, k + 4);
            const bool odd = field.odd != 0 && j == 11 && (k == 11 || k == 13) && i > 6;
            return odd ? field.odd : r;
        };
        std::unique_ptr<RegularGrid> whole(makeGrid(oneBlockSpec(24, 24, 24), sphere));
        const IsosurfaceMesh inPlace = extractIsosurface(*whole, 9.0f);
        ASSERT_GT(inPlace.triangleCount(), 100u);
        for (RegularGrid::size_type block : {32, 7}) {
            SCOPED_TRACE(block);
            GridSpec spec = oneBlockSpec(24, 24, 24);
            for (int a = 0; a < 3; ++a) {
                spec.blockSize[a] = block;
                spec.min[a] = 3;
                spec.max[a] = 26;
            }
            std::unique_ptr<RegularGrid> grid(makeGrid(spec, sphere));
            const IsosurfaceMesh mesh = extractIsosurface(*grid, 9.0f);
            ASSERT_EQ(mesh.vertices.size(), inPlace.vertices.size());
            for (size_t v = 0; v < mesh.vertices.size(); ++v)
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(mesh.vertices[v].position[c], inPlace.vertices[v].position[c]);
                    ASSERT_EQ(mesh.vertices[v].normal[c], inPlace.vertices[v].normal[c]);
                }
        }
    }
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
        // 3 x 2 cells, each crossed by the plane.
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
