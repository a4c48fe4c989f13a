/*
 * Checks how a grid is divided into texture bricks and how the bricks are cut into slices, by
 * reading the renderer's members and recorded polygons instead of pixels. Each test makes a grid
 * with boxGrid and hands it to a BoxSlicer, whose first argument limits the texture edge and whose
 * second turns pre-integration on. SetRegion has to come first, as it creates and fills m_bricks.
 * CalculateSampling then derives the slice count and spacing from a model-view, while frame also
 * leaves the polygons in the bricks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <memory>
#include <set>
#include <vector>

#include "mgral/glBasicCamera.h"
#include "mgral/grid_support.h"
#include "mgral/mRenderMatrixStack.h"
#include "mgral/slicing_support.h"

using mRender::mMatrix4x4;
typedef TextureBrick::vec4 vec4;
typedef mMatrix4x4<float> mat4;

namespace {

// The values cycle through 0, 0.1 .. 1.0, and a step along any axis changes them, so a texel taken
// from a neighbouring voxel shows up. Extents are the three minima followed by the three maxima;
// null keeps those of the spec.
std::unique_ptr<RegularGrid> boxGrid(int nx, int ny, int nz, const float* extents = nullptr,
                                     bool multiLevel = false) {
    GridSpec s = oneBlockSpec(nx, ny, nz);
    if (extents)
        for (int e = 0; e < 6; ++e) s.extents[e] = extents[e];
    s.multiLevel = multiLevel;
    return std::unique_ptr<RegularGrid>(
        makeGrid(s, [](int i, int j, int k) { return float((i + 3 * j + 7 * k) % 11) / 10; }));
}

// The data range that maps to texels 0..255; the grids of boxGrid fill it exactly.
float bounds01[2] = {0, 1};

// GLM indexes by column first and mat4 is stored by rows, hence g[c][r].
mat4 fromGlm(const glm::mat4& g) {
    mat4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[4 * r + c] = g[c][r];
    return m;
}

glm::vec3 eyeOf(const glm::mat4& mv, const vec4& v) {
    return glm::vec3(mv * glm::vec4(v.x, v.y, v.z, 1));
}

}  // namespace

TEST(DVRTexture3d, OneBrickWhenTheGridFitsTheTexture) {
    auto grid = boxGrid(300, 200, 30);
    BoxSlicer r(2048, false);
    r.SetRegion(grid.get(), bounds01);
    ASSERT_EQ(r.m_bricks.size(), 1u);
    TextureBrick* b = r.m_bricks[0];
    // Texture coordinates run between the centres of the outer voxels, half a texel inside each
    // edge.
    EXPECT_FLOAT_EQ(b->textureMin.x, 0.5f / 300);
    EXPECT_FLOAT_EQ(b->textureMax.x, 1 - 0.5f / 300);
    EXPECT_FLOAT_EQ(b->textureMax.z, 1 - 0.5f / 30);
    EXPECT_EQ(b->textureSize[0], 300);
    // Data bounds are voxel indices, so 200 rows end at 199.
    EXPECT_EQ(b->dataMax.y, 199);
    EXPECT_EQ(r.brick(0)->loads, 1);
}

// Bricks tile the grid, neighbours sharing one voxel layer, and each holds
// its own window of the grid.
TEST(DVRTexture3d, BricksCoverEveryVoxelOnce) {
    // Neighbours share a layer, so a brick with an edge of 128 advances by 127: 2999 / 127 rounds
    // up to 24 bricks, 199 / 127 to 2, and 30 levels fit in one, which makes 48. At a limit of 8
    // the advance is 7, and 39, 19 and 8 steps need 6, 3 and 2 bricks.
    struct Case {
        const char* name;
        int n[3], limit;
        size_t bricks;
        int edges[3];
    } cases[] = {
        {"3000 wide at 2048", {3000, 200, 30}, 2048, 48, {128, 128, 30}},
        {"forced small limit", {40, 20, 9}, 8, 6 * 3 * 2, {8, 8, 8}},
        {"one level, wider than the limit", {40, 20, 1}, 16, 3 * 2, {16, 16, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = boxGrid(c.n[0], c.n[1], c.n[2]);
        BoxSlicer r(c.limit, false);
        r.SetRegion(grid.get(), bounds01);
        ASSERT_EQ(r.m_bricks.size(), c.bricks);
        for (int a = 0; a < 3; ++a) EXPECT_EQ(r.m_bricks[0]->textureSize[a], c.edges[a]);
        // Per axis, the distinct ranges chain from 0 to n - 1 with one shared layer.
        for (int a = 0; a < 3; ++a) {
            // Many bricks have the same range on one axis. The set drops the repeats and sorts by
            // the lower index, which the chain check below depends on.
            std::set<std::pair<int, int>> ranges;
            for (TextureBrick* b : r.m_bricks) {
                const float lo[3] = {b->dataMin.x, b->dataMin.y, b->dataMin.z};
                const float hi[3] = {b->dataMax.x, b->dataMax.y, b->dataMax.z};
                ranges.insert({int(lo[a]), int(hi[a])});
                ASSERT_EQ(b->textureSize[a], int(hi[a] - lo[a]) + 1);
                ASSERT_EQ(b->dataOffset[a], int(lo[a]));
            }
            int next = 0;
            for (const auto& range : ranges) {
                // A range starts at the voxel where the previous one ended: 9 voxels at a limit of
                // 8 give 0..7 and 7..8.
                EXPECT_EQ(range.first, next);
                next = range.second;
            }
            EXPECT_EQ(next, c.n[a] - 1);
        }
        for (TextureBrick* b : r.m_bricks) {
            int t[3] = {b->textureSize[0], b->textureSize[1], b->textureSize[2]};
            int i = t[0] - 1, j = t[1] / 2, k = t[2] - 1;  // a voxel at the brick's far side
            // The brick's offset turns its local index into a grid index, so a brick filled from
            // the wrong window fails here.
            float v =
                grid->GetGridData(b->dataOffset[0] + i, b->dataOffset[1] + j, b->dataOffset[2] + k);
            size_t texel = (size_t(k) * t[1] + j) * t[0] + i;
            // Texels are rounded to nearest by adding a half before truncation: 0.5 becomes 127.5
            // and then 128.
            ASSERT_EQ(b->texels()[texel], unsigned(v * 255 + 0.5f));
            // An axis with a single voxel has no length, and a division by it would show here as
            // infinity or NaN.
            for (float f : {b->textureMin.x, b->textureMin.z, b->textureMax.z})
                ASSERT_TRUE(std::isfinite(f));
        }
    }
}

TEST(DVRTexture3d, MultiLevelBricksTakeTheirLevelsHeights) {
    // In x and y one voxel step is one unit, so x positions can be compared directly with voxel
    // indices below; only z has a scale of its own.
    const float extents[6] = {0, 0, 1000, 39, 19, 30000};
    auto grid = boxGrid(40, 20, 30, extents, true);
    BoxSlicer r(8, false);
    r.SetRegion(grid.get(), bounds01);
    for (TextureBrick* b : r.m_bricks) {
        float x, y, zLo, zHi;
        // The expected heights are asked of the grid at the brick's first and last level, so the
        // test assumes no spacing between levels.
        grid->GetUserCoordinates(0, 0, (unsigned long)b->dataMin.z, &x, &y, &zLo);
        grid->GetUserCoordinates(0, 0, (unsigned long)b->dataMax.z, &x, &y, &zHi);
        EXPECT_FLOAT_EQ(b->volumeMin.z, zLo);
        EXPECT_FLOAT_EQ(b->volumeMax.z, zHi);
        EXPECT_FLOAT_EQ(b->volumeMax.x, b->dataMax.x);
        EXPECT_TRUE(b->heightChannel);
    }
}

// Counted by texture loads: a fill or a refill is followed by one.
TEST(DVRTexture3d, RegionAndTableState) {
    auto grid = boxGrid(20, 12, 8);
    BoxSlicer r(8, false);
    r.SetRegion(grid.get(), bounds01);
    const size_t n = r.m_bricks.size();
    ASSERT_GT(n, 1u);
    std::vector<TextureBrick*> first = r.m_bricks;
    // The count belongs to a brick, so it goes up with a refill and begins again when bricks are
    // rebuilt.
    auto loads = [&](int want) {
        for (size_t i = 0; i < r.m_bricks.size(); ++i) ASSERT_EQ(r.brick(i)->loads, want) << i;
    };
    // A shift of the lower bound by 1e-10 counts as the same range and loads nothing; 1e-6 counts
    // as a change and refills.
    float tiny[2] = {1e-10f, 1};
    r.SetRegion(grid.get(), tiny);
    loads(1);
    float moved[2] = {1e-6f, 1};
    r.SetRegion(grid.get(), moved);
    loads(2);

    // The next time of a layer: same region and bounds, new values.
    GridSpec s = oneBlockSpec(20, 12, 8);
    std::unique_ptr<RegularGrid> next(makeGrid(s, [](int, int, int) { return 0.5f; }));
    // The grid has the same shape and bounds but is another object, and that alone must cause a
    // refill.
    r.SetRegion(next.get(), moved);
    loads(3);
    EXPECT_EQ(r.m_bricks, first);                // refilled, not rebuilt
    // The raised lower bound puts 0.5 just under the middle: about 127.4999, which rounds down to
    // 127, where the range 0..1 would give 128.
    EXPECT_EQ(r.m_bricks[0]->texels()[0], 127);  // 0.5 over (1e-6, 1)

    auto bigger = boxGrid(21, 12, 8);
    // One more column changes the shape, so the old bricks cannot be kept.
    r.SetRegion(bigger.get(), moved);
    loads(1);  // new bricks

    std::vector<float> clut(1024, 0.25f);
    // The return value tells whether the table differs from the one held. Changing only the last
    // float shows that the comparison reaches the end of the table.
    EXPECT_TRUE(r.SetCLUT(clut.data(), false));
    EXPECT_FALSE(r.SetCLUT(clut.data(), false));
    clut[1023] = 0.5f;
    EXPECT_TRUE(r.SetCLUT(clut.data(), false));
}

TEST(DVRTexture3d, SlicesFromTheDepthAlongTheView) {
    // 41 levels are 40 voxel steps deep: the minimum of 128 slices gives a rate of 128 / 40 = 3.2,
    // and the 64 of pre-integration give 1.6. At 100 steps two slices a voxel exceed the minimum,
    // hence 200.
    struct Case {
        int nz;
        bool preintegration;
        int slices;
        float rate;
    } cases[] = {
        {41, false, 128, 3.2f},
        {101, false, 200, 2.0f},
        {41, true, 64, 1.6f},
        {1, false, 128, 128.0f},  // no depth along the view: one voxel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nz);
        auto grid = boxGrid(5, 5, c.nz);
        BoxSlicer r(2048, c.preintegration);
        r.SetRegion(grid.get(), bounds01);
        r.CalculateSampling(mat4::identity());  // looking down z
        EXPECT_EQ(r.m_numSlices, c.slices);
        EXPECT_FLOAT_EQ(r.m_samplingRate, c.rate);
        // The first and last slices lie on the ends of the depth, so the spacing divides by the
        // gaps, 40 / 127, while the rate divides the slice count itself.
        EXPECT_FLOAT_EQ(r.m_sliceSpacing, float(c.nz - 1) / (c.slices - 1));
        EXPECT_EQ(r.m_viewDir.z, 1.0f);
    }
}

// View-aligned slices of a brick in eye space, checked against GLM's view:
// planar, convex and counter-clockwise polygons whose texture coordinates
// map back to their positions, whose areas integrate to the volume, and
// bricks ordered back to front.
TEST(DVRTexture3d, BoxSlicesOverATableOfViews) {
    // The views cover a box seen nearly along an axis, from a corner, from below, and one whose x
    // extent runs backwards, which would reverse the winding if the slicer ignored it.
    struct View {
        const char* name;
        float eye[3];
        float extents[6];
    } views[] = {
        {"axis-aligned", {5, 3, 30}, {0, 0, 0, 10, 6, 4}},
        {"corner-on", {25, 20, 18}, {0, 0, 0, 10, 6, 4}},
        {"reversed x, oblique", {-12, 15, 20}, {10, 0, 0, 0, 6, 4}},
        {"from below", {4, -9, -20}, {0, 0, 0, 10, 6, 4}},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        const float* e = v.extents;
        glm::vec3 centre((e[0] + e[3]) / 2, (e[1] + e[4]) / 2, (e[2] + e[5]) / 2);
        glBasicCamera camera{};
        camera.SetViewParameters({v.eye[0], v.eye[1], v.eye[2]}, {centre.x, centre.y, centre.z},
                                 {0, 1, 0});
        mRender::mRenderMatrixStack stack;
        // The scale makes the model-view more than a rigid motion, so a view direction that is not
        // normalised would be found out.
        stack.scale(0.5f, 0.5f, 0.5f);
        mat4 mv = camera.view * stack.top();
        glm::mat4 g =
            glm::lookAt(glm::vec3(v.eye[0], v.eye[1], v.eye[2]), centre, glm::vec3(0, 1, 0)) *
            glm::scale(glm::mat4(1), glm::vec3(0.5f));
        // The checks below judge polygons with GLM's matrix, which is fair only if both matrices
        // agree.
        for (int i = 0; i < 16; ++i) ASSERT_NEAR(mv.m[i], fromGlm(g).m[i], 1e-5);

        // The first limit keeps the grid in one brick; the second splits it, so that the order of
        // bricks matters.
        for (int limit : {2048, 8}) {
            SCOPED_TRACE(limit);
            auto grid = boxGrid(20, 12, 9, e);
            BoxSlicer r(limit, false);
            r.SetRegion(grid.get(), bounds01);
            r.frame(mv);
            glm::vec3 dir(r.m_viewDir.x, r.m_viewDir.y, r.m_viewDir.z);
            // The third row of the matrix is the eye's z axis in model space. The scale halves its
            // length, so it is normalised before the comparison.
            EXPECT_NEAR(glm::length(dir - glm::normalize(glm::vec3(g[0][2], g[1][2], g[2][2]))), 0,
                        1e-5);
            double previous = 1e30;
            size_t polygons = 0;
            for (size_t bi = 0; bi < r.m_bricks.size(); ++bi) {
                SliceRecorder* b = r.brick(bi);
                polygons += b->polygons.size();
                glm::vec4 c = g * glm::vec4(b->center().x, b->center().y, b->center().z, 1);
                // The eye is at the origin of this space. The w of 1 adds the same amount under
                // each root, so it does not alter the order.
                double distance = glm::length(c);
                // The tolerance lets bricks at equal distance come in either order.
                EXPECT_LE(distance, previous + 1e-5) << "brick " << bi;
                previous = distance;

                double integral = 0;
                for (size_t p = 0; p < b->polygons.size(); ++p) {
                    const auto& poly = b->polygons[p];
                    const auto& tex = b->polygonTex[p];
                    glm::vec3 p0(poly[0].x, poly[0].y, poly[0].z);
                    double area = 0;
                    for (size_t k = 0; k < poly.size(); ++k) {
                        glm::vec3 q(poly[k].x, poly[k].y, poly[k].z);
                        ASSERT_NEAR(glm::dot(q - p0, dir), 0, 1e-4);  // planar
                        const float pv[3] = {poly[k].x, poly[k].y, poly[k].z};
                        const float tv[3] = {tex[k].x, tex[k].y, tex[k].z};
                        const float vlo[3] = {b->volumeMin.x, b->volumeMin.y, b->volumeMin.z};
                        const float vhi[3] = {b->volumeMax.x, b->volumeMax.y, b->volumeMax.z};
                        const float tlo[3] = {b->textureMin.x, b->textureMin.y, b->textureMin.z};
                        const float thi[3] = {b->textureMax.x, b->textureMax.y, b->textureMax.z};
                        // The position's fraction along the brick must equal the fraction between
                        // the texture bounds. This also holds for a reversed axis, where numerator
                        // and denominator both change sign.
                        for (int a = 0; a < 3; ++a)
                            ASSERT_NEAR(
                                tv[a],
                                tlo[a] + (pv[a] - vlo[a]) / (vhi[a] - vlo[a]) * (thi[a] - tlo[a]),
                                1e-5);
                        // Eye space: every turn is to the left (convex, counter-clockwise).
                        glm::vec3 a0 = eyeOf(g, poly[k]);
                        glm::vec3 a1 = eyeOf(g, poly[(k + 1) % poly.size()]);
                        glm::vec3 a2 = eyeOf(g, poly[(k + 2) % poly.size()]);
                        // The z part of the cross product of two successive edges; positive is a
                        // left turn as the viewer sees it.
                        float turn = (a1.x - a0.x) * (a2.y - a1.y) - (a1.y - a0.y) * (a2.x - a1.x);
                        // Vertices in line or almost coincident give about zero and are allowed.
                        ASSERT_GE(turn, -1e-5f) << "slice " << p;
                        glm::vec3 q1(poly[(k + 1) % poly.size()].x, poly[(k + 1) % poly.size()].y,
                                     poly[(k + 1) % poly.size()].z);
                        // Sums a fan of triangles around the first vertex. The first and last
                        // terms contain that vertex twice and add nothing.
                        area += glm::length(glm::cross(q - p0, q1 - p0)) / 2;
                    }
                    integral += area * r.m_sliceSpacing;
                }
                glm::vec3 size(b->volumeMax.x - b->volumeMin.x, b->volumeMax.y - b->volumeMin.y,
                               b->volumeMax.z - b->volumeMin.z);
                // A whole box is cut by enough slices to match its volume within one percent. A
                // small brick may meet only a few, so there the sum just has to be positive.
                if (limit == 2048)
                    EXPECT_NEAR(integral / std::fabs(size.x * size.y * size.z), 1.0, 0.01);
                else EXPECT_GT(integral, 0);
            }
            // The two outermost slices may touch the box only at a corner and then leave no
            // polygon.
            EXPECT_GE(polygons, size_t(r.m_numSlices) - 2);
        }
    }
}

TEST(DVRTexture3d, DegenerateGridsGiveFiniteSlices) {
    // A single voxel has no length on any axis, and a limit of 1 leaves no room for a shared
    // layer; both must still end in one brick.
    for (int limit : {2048, 1}) {
        auto tiny = boxGrid(1, 1, 1);
        BoxSlicer r(limit, false);
        r.SetRegion(tiny.get(), bounds01);
        ASSERT_EQ(r.m_bricks.size(), 1u);
        r.frame(mat4::identity());
        EXPECT_EQ(r.m_numSlices, 128);
        EXPECT_TRUE(std::isfinite(r.m_sliceSpacing));
        EXPECT_TRUE(std::isfinite(r.m_samplingRate));
        for (const auto& poly : r.brick(0)->polygons)
            for (const auto& p : poly) ASSERT_TRUE(std::isfinite(p.x + p.y + p.z));
    }
    // A single level seen from straight above: no depth along the view.
    const float flat[6] = {0, 0, 5, 10, 10, 5};
    auto level = boxGrid(30, 30, 1, flat);
    BoxSlicer r(16, false);
    r.SetRegion(level.get(), bounds01);
    r.frame(mat4::identity());
    EXPECT_EQ(r.m_numSlices, 128);
    // No depth is treated as one voxel for the rate, while the spacing stays zero and the slices
    // coincide.
    EXPECT_FLOAT_EQ(r.m_samplingRate, 128);
    EXPECT_EQ(r.m_sliceSpacing, 0.0f);
}
