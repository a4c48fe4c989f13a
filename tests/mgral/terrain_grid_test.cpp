// The processor side of the terrain tiles: resampling, index sequences,
// patch bounds and the texture mask matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "mgral/opengl3/TerrainGrid.h"

using namespace terrain_grid;

TEST(TerrainGrid, ResampledLinesOfBothGrids) {
    std::vector<unsigned> tess, soft;
    for (unsigned k = 0; k < 5; ++k) tess.push_back(sourceLine(k, 5, 256));
    for (unsigned k = 0; k < 33; ++k) soft.push_back(sourceLine(k, 33, 256));
    EXPECT_EQ(tess, (std::vector<unsigned>{0, 64, 128, 192, 255}));
    std::vector<unsigned> want;
    for (unsigned k = 0; k < 32; ++k) want.push_back(8 * k);
    want.push_back(255);
    EXPECT_EQ(soft, want);
}

TEST(TerrainGrid, PatchIndicesAreQuadsRowByRow) {
    // 5 x 5 points span 4 x 4 patches of four corners, hence 64 indices. Patch (r, c) starts at 4
    // * (4 * r + c) and goes round its quad: point 5 * r + c, its right neighbour, then the two
    // points of the next row from right to left. So (0, 3) starts at 12 with 3, 4, 9, 8.
    const std::vector<unsigned short> idx = patchIndices(5, 5);
    ASSERT_EQ(idx.size(), 64u);
    // Patch (0, 0), (0, 3), (1, 0) and the last one (3, 3).
    EXPECT_EQ(std::vector<unsigned short>(idx.begin(), idx.begin() + 4),
              (std::vector<unsigned short>{0, 1, 6, 5}));
    EXPECT_EQ(std::vector<unsigned short>(idx.begin() + 12, idx.begin() + 16),
              (std::vector<unsigned short>{3, 4, 9, 8}));
    EXPECT_EQ(std::vector<unsigned short>(idx.begin() + 16, idx.begin() + 20),
              (std::vector<unsigned short>{5, 6, 11, 10}));
    EXPECT_EQ(std::vector<unsigned short>(idx.end() - 4, idx.end()),
              (std::vector<unsigned short>{18, 19, 24, 23}));
}

TEST(TerrainGrid, StripIndicesClimbEachColumnAndJoin) {
    const std::vector<unsigned short> idx = stripIndices(33, 33);
    // 32 strips of 68 indices: 33 pairs that climb the column and two more that join it to the
    // next strip. The last strip carries its join as well.
    ASSERT_EQ(idx.size(), 2176u);
    for (unsigned s = 0; s < 32; ++s) {
        SCOPED_TRACE(s);
        const unsigned short* strip = &idx[68 * s];
        for (unsigned k = 0; k < 33; ++k) {
            EXPECT_EQ(strip[2 * k], k * 33 + s);
            EXPECT_EQ(strip[2 * k + 1], k * 33 + s + 1);
        }
        // The join repeats the strip's last point and then names the first point of the next
        // strip. The triangles across the join thus contain a point twice and have no area, so the
        // columns can run on as one strip without visible links.
        EXPECT_EQ(strip[66], 32 * 33 + s + 1);
        EXPECT_EQ(strip[67], s + 1);
    }
    EXPECT_EQ(*std::max_element(idx.begin(), idx.end()), 33 * 33 - 1);
}

TEST(TerrainGrid, PatchBoundsEqualABruteForceScan) {
    const unsigned w = 256, h = 256;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> d(-50, 50);
    std::vector<tag_mpoint> pts(w * h);
    for (tag_mpoint& p : pts) p = {d(rng), d(rng), d(rng)};
    std::vector<mRender::mVector3<float>> lo, hi;
    patchBounds(pts, w, h, 5, 5, &lo, &hi);
    // The bounds come one per grid point, 25, although there are 16 patches. The patches fill the
    // front, and the nine entries left over are checked for zero below.
    ASSERT_EQ(lo.size(), 25u);
    // A patch covers the source points between its corner lines, both included.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) {
            float mn[3] = {1e9f, 1e9f, 1e9f}, mx[3] = {-1e9f, -1e9f, -1e9f};
            for (unsigned i = 0; i < h; ++i)
                for (unsigned j = 0; j < w; ++j) {
                    if (i < sourceLine(r, 5, h) || i > sourceLine(r + 1, 5, h)) continue;
                    if (j < sourceLine(c, 5, w) || j > sourceLine(c + 1, 5, w)) continue;
                    const float v[3] = {pts[i * w + j].x, pts[i * w + j].y, pts[i * w + j].z};
                    for (int k = 0; k < 3; ++k) {
                        mn[k] = std::min(mn[k], v[k]);
                        mx[k] = std::max(mx[k], v[k]);
                    }
                }
            const size_t e = r * 4 + c;
            // Exact comparison is possible because a minimum or maximum picks an input value and
            // rounds nothing.
            EXPECT_EQ(lo[e].x, mn[0]);
            EXPECT_EQ(lo[e].y, mn[1]);
            EXPECT_EQ(lo[e].z, mn[2]);
            EXPECT_EQ(hi[e].x, mx[0]);
            EXPECT_EQ(hi[e].y, mx[1]);
            EXPECT_EQ(hi[e].z, mx[2]);
        }
    for (size_t e = 16; e < 25; ++e) EXPECT_EQ(hi[e].x, 0.0f);
}

TEST(TerrainGrid, MaskMatrixMapsTileCornersIntoTheImage) {
    struct Case {
        // The order of the limits is latFrom, latTo, lonFrom, lonTo.
        mGeoSector tile, image;
    } cases[] = {
        {{20, 30, 100, 110}, {20, 30, 105, 110}},      // eastern half
        {{20, 30, 100, 110}, {10, 50, 60, 120}},       // tile inside a larger image
        {{-10, 5, -170, -150}, {-20, 0, -160, -140}},  // partly over
    };
    for (const Case& c : cases) {
        const mRender::mMatrix4x4<float> m = textureMaskMatrix(c.tile, c.image);
        for (float u : {0.0f, 1.0f})
            for (float v : {0.0f, 1.0f}) {
                const float lon = u ? c.tile.lonTo : c.tile.lonFrom;
                const float lat = v ? c.tile.latTo : c.tile.latFrom;
                // The wanted coordinate is the corner's distance from the image's western or
                // southern edge as a share of its extent. In the first case longitude 100 gives
                // (100 - 105) / 5 = -1 and 110 gives 1, so m(0, 0) must be 2 and m(0, 3) must be
                // -1; negative values lie outside the image.
                const float s = (lon - c.image.lonFrom) / (c.image.lonTo - c.image.lonFrom);
                const float t = (lat - c.image.latFrom) / (c.image.latTo - c.image.latFrom);
                EXPECT_NEAR(m(0, 0) * u + m(0, 3), s, 1e-6f);
                EXPECT_NEAR(m(1, 1) * v + m(1, 3), t, 1e-6f);
            }
        EXPECT_EQ(m(0, 1), 0.0f);
        EXPECT_EQ(m(1, 0), 0.0f);
    }
    const mGeoSector same(25, 40, 80, 100);
    const mRender::mMatrix4x4<float> id = textureMaskMatrix(same, same);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(id.m[i], mRender::mMatrix4x4<float>::identity().m[i]);
}

TEST(TerrainGrid, ImageSectorsWithoutAreaAreRefused) {
    EXPECT_TRUE(hasArea(mGeoSector(20, 30, 100, 110)));
    // Limits in reverse order still enclose an area. Equal limits in either direction do not.
    EXPECT_TRUE(hasArea(mGeoSector(30, 20, 110, 100)));
    EXPECT_FALSE(hasArea(mGeoSector(20, 20, 100, 110)));
    EXPECT_FALSE(hasArea(mGeoSector(20, 30, 105, 105)));
}
