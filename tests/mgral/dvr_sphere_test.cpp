/*
 * Checks the slicing of a spherical grid shell, from the slice count and spacing to the geometry
 * recorded for each brick. Whole-shell tests give a ShellSlicer a synthetic grid, then read its
 * sampling members and the batches of its bricks. Ring tests skip the grid: they build by hand the
 * points where a slice crosses the outer and inner sphere, and pass them to the static steps that
 * order vertices, split them into segments and join the two rings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "mgral/glBasicCamera.h"
#include "mgral/grid_support.h"
#include "mgral/slicing_support.h"
#include "util/mGlobe.h"

typedef TextureBrick::vec4 vec4;
typedef mRender::mMatrix4x4<float> mat4;
typedef DVRTexture3dSphere::Ring Ring;

namespace {

const float kR = 6371110.0f;
float bounds01[2] = {0, 1};

// Extents hold lon, lat and radius of the low corner, then of the high one. The values cycle
// through 0, 0.25, 0.5, 0.75 and 1, so they stay within bounds01.
std::unique_ptr<RegularGrid> globeGrid(int nx, int ny, int nz, float lon0, float lon1, float lat0,
                                       float lat1, float r0, float r1) {
    GridSpec s = oneBlockSpec(nx, ny, nz);
    const float e[6] = {lon0, lat0, r0, lon1, lat1, r1};
    for (int i = 0; i < 6; ++i) s.extents[i] = e[i];
    s.multiLevel = nz > 1;
    return std::unique_ptr<RegularGrid>(
        makeGrid(s, [](int i, int j, int k) { return float((i + j + k) % 5) / 4; }));
}

// A ring of eye points (z = -5) on an arc about (cx, cy); positions and
// texture coordinates are the same points.
Ring arc(int n, float radius, float fromDeg, float toDeg, float cx = 0, float cy = 0) {
    Ring r;
    for (int i = 0; i < n; ++i) {
        // Both ends are included, so n must be at least 2. An evenly closed ring stops one step
        // short: 20 points from 0 to 342 are 18 degrees apart, and so are the last and the first.
        float a = (fromDeg + (toDeg - fromDeg) * i / float(n - 1)) * float(M_PI) / 180;
        vec4 p{cx + radius * std::cos(a), cy + radius * std::sin(a), -5, 1};
        r.positions.push_back(p);
        r.texCoords.push_back(p);
        r.eye.push_back(p);
    }
    return r;
}

Ring join(const Ring& a, const Ring& b) {
    Ring r = a;
    r.positions.insert(r.positions.end(), b.positions.begin(), b.positions.end());
    r.texCoords.insert(r.texCoords.end(), b.texCoords.begin(), b.texCoords.end());
    r.eye.insert(r.eye.end(), b.eye.begin(), b.eye.end());
    return r;
}

}  // namespace

TEST(DVRTexture3dSphere, SlicesFromTheShellDepth) {
    // The count is 3.6 slices per voxel of depth up to a ceiling, and a capped count lowers the
    // rate. 21 levels are 20 voxels deep and give 72 slices; with pre-integration the count stops
    // at 64, so the rate falls to 64 / 20 = 3.2. One level gives 3.6, cut to 3 slices, but keeps
    // its rate.
    struct Case {
        int nz;
        bool preintegration;
        int slices;
        float rate;
    } cases[] = {
        {101, false, 128, 1.28f},  // 3.6 * 100 capped
        {21, false, 72, 3.6f},
        {21, true, 64, 3.2f},
        {1, false, 3, 3.6f},  // one level: one voxel deep, 2 slices at least
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nz);
        // A single level has equal radii and thus no depth, so its spacing may be 0 and need only
        // be finite and not negative.
        float r1 = c.nz > 1 ? 1.2f * kR : kR;
        auto grid = globeGrid(5, 5, c.nz, 60, 120, 10, 50, kR, r1);
        ShellSlicer r(2048, c.preintegration);
        r.SetRegion(grid.get(), bounds01);
        r.CalculateSampling(mat4::identity());
        EXPECT_EQ(r.m_numSlices, c.slices);
        EXPECT_FLOAT_EQ(r.m_samplingRate, c.rate);
        EXPECT_TRUE(std::isfinite(r.m_sliceSpacing));
        EXPECT_GE(r.m_sliceSpacing, 0.0f);
    }
    // A ceiling below 2 still leaves two slices to space.
    auto grid = globeGrid(5, 5, 21, 60, 120, 10, 50, kR, 1.2f * kR);
    ShellSlicer r(2048, false);
    // Despite its name this member acts as the ceiling: 20 voxels would otherwise ask for 72
    // slices. It has to be set before CalculateSampling.
    r.m_minSlices = 1;
    r.SetRegion(grid.get(), bounds01);
    r.CalculateSampling(mat4::identity());
    EXPECT_EQ(r.m_numSlices, 2);
    EXPECT_TRUE(std::isfinite(r.m_sliceSpacing));
    EXPECT_GT(r.m_sliceSpacing, 0.0f);
}

// Slices of shell bricks over 120 x 100 degrees seen from several directions: each vertex on
// one of the slice planes and between the two radii (down to the inner
// lattice's chords), texture coordinates inside the brick's texture box.
TEST(DVRTexture3dSphere, ShellSliceVerticesLieOnTheirPlanes) {
    struct View {
        const char* name;
        float lon, lat;
        int limit;
    } views[] = {
        {"from above the sector", 90, 10, 2048},
        {"oblique, from the west", 20, 10, 2048},
        {"from the far side", -90, -20, 2048},
        {"bricked", 100, 60, 8},
    };
    const float r0 = 1.0f, r1 = 1.3f;
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        auto grid = globeGrid(24, 20, 5, 30, 150, -40, 60, r0 * kR, r1 * kR);
        ShellSlicer r(v.limit, false);
        r.SetRegion(grid.get(), bounds01);
        float ex, ey, ez;
        geographic2cardisian(4 * kR, v.lon, v.lat, &ex, &ey, &ez);
        glBasicCamera camera{};
        camera.SetViewParameters({ex, ey, ez}, {0, 0, 0}, {0, 1, 0});
        r.frame(camera.view);
        const vec4& dir = r.m_viewDir;
        // Slice 0 passes through m_farVertex and the others follow along m_viewDir, m_sliceSpacing
        // apart. A vertex's distance from this base, in spacings, is therefore its slice number:
        // whole, and from 0 to m_numSlices - 1.
        const float base =
            r.m_farVertex.x * dir.x + r.m_farVertex.y * dir.y + r.m_farVertex.z * dir.z;
        int vertices = 0;
        for (size_t bi = 0; bi < r.m_bricks.size(); ++bi) {
            SliceRecorder* b = r.brick(bi);
            ASSERT_LE(b->batches.size(), 1u);
            if (b->batches.empty()) continue;
            const auto& batch = b->batches[0];
            for (size_t k = 0; k < batch.positions.size(); ++k) {
                const tag_mpoint& p = batch.positions[k];
                float d = (p.x * dir.x + p.y * dir.y + p.z * dir.z - base) / r.m_sliceSpacing;
                // d counts spacings, so dividing the tolerance by the spacing allows the same 1e-5
                // of distance however dense the slices are.
                ASSERT_NEAR(d, std::round(d), 1e-5 / r.m_sliceSpacing) << k;
                ASSERT_GE(std::round(d), 0);
                ASSERT_LT(std::round(d), r.m_numSlices);
                float radius = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
                ASSERT_LE(radius, r1 + 1e-5);
                // Straight edges between lattice points dip below the sphere. Neighbours are at
                // most 100 / 19 = 5.3 degrees apart, so a chord along a lattice line sinks to r0
                // cos(2.6) at its middle; 3 degrees leaves some room.
                ASSERT_GE(radius, r0 * std::cos(3.0f * float(M_PI) / 180) - 1e-5);
                const tag_mpoint& t = batch.texCoords[k];
                ASSERT_GE(t.x, b->textureMin.x - 1e-6);
                ASSERT_LE(t.x, b->textureMax.x + 1e-6);
                ASSERT_GE(t.z, b->textureMin.z - 1e-6);
                ASSERT_LE(t.z, b->textureMax.z + 1e-6);
            }
            for (unsigned i : batch.indices) ASSERT_LT(i, batch.positions.size());
            vertices += int(batch.positions.size());
        }
        // Bricks without a batch are skipped above, so without this total a slicer that records
        // nothing would pass.
        EXPECT_GT(vertices, 100);
    }
}

// The shape depends on how the rings fit: a pie for a nearer slice without an inner ring, a donut
// when both close, a band when they are open, nothing when they do not match. With two outer arcs,
// both join the inner arc about (10, 10), giving 12 and 6 vertices; the inner arc about (40, 40)
// is too far off and stays out.
TEST(DVRTexture3dSphere, RingCases) {
    struct Case {
        const char* name;
        Ring outer, inner;
        bool nearerHalf;
        std::vector<SliceRecorder::Call> want;
    } cases[] = {
        {"far half, inner sphere missed", arc(10, 1, 0, 324), Ring(), false, {}},
        {"near half, inner sphere missed",
         arc(10, 1, 0, 324),
         Ring(),
         true,
         {{SliceRecorder::kPie, 10, 0}}},
        {"closed ring",
         arc(20, 1, 0, 342),
         arc(20, 0.6f, 0, 342),
         false,
         {{SliceRecorder::kDonut, 20, 20}}},
        {"open arc over 30 degrees",
         arc(16, 1, -60, 60),
         arc(12, 0.8f, -60, 60),
         false,
         {{SliceRecorder::kBand, 16, 12}}},
        {"inner ring three times as dense", arc(5, 1, -60, 60), arc(15, 0.95f, -60, 60), false, {}},
        {"small rings far apart", arc(8, 1, -60, 60), arc(8, 0.3f, -60, 60, 0.5f, 0.5f), false, {}},
        {"two outer arcs, one shared inner arc",
         join(arc(6, 1, 200, 230, 10, 10), arc(6, 1, 310, 340, 10, 10)),
         join(arc(6, 0.5f, 250, 290, 10, 10), arc(6, 0.5f, 250, 290, 40, 40)),
         false,
         {{SliceRecorder::kBand, 12, 6}}},
        {"too few outer crossings", arc(3, 1, 0, 240), arc(20, 0.6f, 0, 342), true, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SliceRecorder brick(8, 1, false, false, true, 1);
        brick.startProxyGeometry(4);
        DVRTexture3dSphere::addRingSlice(&brick, c.outer, c.inner, c.nearerHalf);
        ASSERT_EQ(brick.calls.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(brick.calls[i].kind, c.want[i].kind);
            EXPECT_EQ(brick.calls[i].first, c.want[i].first);
            EXPECT_EQ(brick.calls[i].second, c.want[i].second);
        }
        brick.endProxyGeometry();
        EXPECT_EQ(brick.proxyPositions().empty(), c.want.empty());
    }
}

TEST(DVRTexture3dSphere, OrderKeysStartPastTheYAxis) {
    // Keys about the centroid (0, 0): (0, 1) 6, (-1, 0) 2, (0, -1) 3, (1, 0) 5.
    std::vector<vec4> pts = {{0, 1, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {1, 0, 0, 1}};
    // Sorted by key the points run 2, 3, 5, 6, which is counter-clockwise from just past the +y
    // axis, the point on the axis coming last.
    std::vector<int> order;
    DVRTexture3dSphere::findVertexOrder(pts, order, int(pts.size()));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0}));
    // The box core's keys run from the +x axis.
    int boxOrder[6] = {0, 1, 2, 3, 4, 5};
    DVRTexture3d::findVertexOrder(pts.data(), boxOrder, 4);
    EXPECT_EQ(std::vector<int>(boxOrder, boxOrder + 4), (std::vector<int>{3, 0, 1, 2}));

    std::vector<float> keys = {2, 1, 2, 0, 1};
    std::vector<int> carried = {0, 1, 2, 3, 4};
    // Both bounds are inclusive, so 0 and 4 cover all five keys. The two 1s keep index 1 before 4,
    // the two 2s keep 0 before 2.
    DVRTexture3dSphere::mergesort(keys, carried, 0, 4);
    EXPECT_EQ(carried, (std::vector<int>{3, 1, 4, 0, 2}));  // equal keys keep their order
}

TEST(DVRTexture3dSphere, SegmentsOfARing) {
    int starts[DVRTexture3dSphere::kMaxSegments], counts[DVRTexture3dSphere::kMaxSegments];
    vec4 centroids[DVRTexture3dSphere::kMaxSegments];
    Ring even = arc(30, 2, 0, 348);
    std::vector<int> order;
    DVRTexture3dSphere::findVertexOrder(even.eye, order, 30);
    ASSERT_EQ(DVRTexture3dSphere::segmentVertices(even.eye, order, starts, centroids, counts), 1);
    EXPECT_EQ(starts[0], 0);
    EXPECT_EQ(counts[0], 30);
    EXPECT_NEAR(centroids[0].x, 0, 1e-5);  // the mean of the ring

    // A ring with one wide gap, its order starting just before the gap: the
    // piece before the gap joins the last one over the ring's start.
    Ring gapped = join(arc(10, 3, 0, 90), arc(18, 3, 180, 350));
    // With the mean as centroid, at x = 0.56, the points at 80 and 90 degrees (x = 0.52 and 0) lie
    // past the +y axis and open the order, with the gap right after them.
    DVRTexture3dSphere::findVertexOrder(gapped.eye, order, 28);
    ASSERT_EQ(DVRTexture3dSphere::segmentVertices(gapped.eye, order, starts, centroids, counts), 1);
    EXPECT_EQ(counts[0], 28);
    // starts holds places in order, not in the ring, hence the double lookup. This segment begins
    // after the first piece yet has all 28 vertices, so reading it means wrapping round the end of
    // order.
    EXPECT_NEAR(gapped.eye[order[starts[0]]].x, -3, 1e-5);  // starts after the gap, at 180
    EXPECT_NEAR(gapped.eye[order[starts[0]]].y, 0, 1e-5);

    // Six separated clusters: no more segments than the tables hold.
    Ring six;
    for (int c = 0; c < 6; ++c) six = join(six, arc(3, 10, c * 60.0f, c * 60.0f + 4));
    DVRTexture3dSphere::findVertexOrder(six.eye, order, 18);
    int n = DVRTexture3dSphere::segmentVertices(six.eye, order, starts, centroids, counts);
    // The number of segments is bounded, so the exact count is left open; the sum below shows that
    // they still account for every vertex.
    EXPECT_LE(n, DVRTexture3dSphere::kMaxSegments);
    EXPECT_GE(n, 3);
    int total = 0;
    for (int s = 0; s < n; ++s) total += counts[s];
    EXPECT_EQ(total, 18);
    // Both rings in six pieces: every band stays within the rings.
    Ring inner;
    for (int c = 0; c < 6; ++c) inner = join(inner, arc(3, 8, c * 60.0f, c * 60.0f + 4));
    SliceRecorder brick(8, 1, false, false, true, 1);
    brick.startProxyGeometry(4);
    DVRTexture3dSphere::addRingSlice(&brick, six, inner, true);
    ASSERT_FALSE(brick.calls.empty());
    // Rings in pieces are open, so they give bands even with nearerHalf set.
    for (const auto& call : brick.calls) {
        EXPECT_EQ(call.kind, SliceRecorder::kBand);
        EXPECT_LE(call.first, 18);
        EXPECT_LE(call.second, 18);
    }
}
