/*
 * Checks a brick's texel bytes, its proxy polygons and its volume geometry against numbers worked
 * out by hand. Small grids with computed values go through fill(), and channel() decodes the
 * resulting bytes. For polygons, loop() supplies vertices whose x is their own index, so the
 * captured batches reveal which vertices were kept. Order matters within a test: each polygon is
 * added between startProxyGeometry() and endProxyGeometry(), and batches are later looked up by
 * the order in which they were started.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "mgral/capture_brick_support.h"
#include "mgral/grid_support.h"
#include "util/mGlobe.h"

namespace {

typedef TextureBrick::vec4 vec4;

// The grid of these values along x, one row and one level.
std::unique_ptr<RegularGrid> row(const std::vector<float>& values) {
    return std::unique_ptr<RegularGrid>(makeGrid(oneBlockSpec(int(values.size()), 1, 1),
                                                 [&](int i, int, int) { return values[i]; }));
}

// Texels are stride() bytes apart with their channels side by side; a 16-bit channel is put
// together low byte first, so bytes 0x00, 0x80 read as 32768.
unsigned channel(const TextureBrick& b, size_t texel, int c) {
    const unsigned char* p = b.texels() + texel * b.stride() + c * b.bytesPerChannel;
    return b.bytesPerChannel == 1 ? p[0] : unsigned(p[0]) | unsigned(p[1]) << 8;
}

std::vector<vec4> loop(int n) {
    std::vector<vec4> v;
    // x is the vertex's index, which lets a test tell from an output position which input vertex
    // it came from.
    for (int i = 0; i < n; ++i) v.push_back({float(i), float(i % 7), 0.5f, 1});
    return v;
}

}  // namespace

TEST(TextureBrick, QuantisesValuesOverTheRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto g = row({-1, 0, 5, 10, 10.5f, nan, 2.5f});
    const float range[2] = {0, 10};
    CaptureBrick b8(8, 1, false, false, false, 1);
    b8.fill(g.get(), range);
    ASSERT_EQ(b8.texelBytes(), 7u);
    // Rounded to nearest after scaling: 5 gives 127.5 + 0.5 = 128 and 2.5 gives 63.75 + 0.5, cut
    // to 64. Values outside the range clamp to its ends, and NaN becomes 0.
    const unsigned want8[] = {0, 0, 128, 255, 255, 0, 64};
    for (int t = 0; t < 7; ++t) EXPECT_EQ(channel(b8, t, 0), want8[t]) << t;

    CaptureBrick b16(16, 1, false, false, false, 1);
    b16.fill(g.get(), range);
    ASSERT_EQ(b16.texelBytes(), 14u);
    EXPECT_EQ(b16.texels()[4], 0x00);  // 5 -> 32768, low byte first
    EXPECT_EQ(b16.texels()[5], 0x80);
    EXPECT_EQ(channel(b16, 3, 0), 65535u);
    EXPECT_EQ(channel(b16, 6, 0), 16384u);
}

TEST(TextureBrick, MissingAndHeightChannels) {
    GridSpec s = oneBlockSpec(2, 1, 4);
    s.extents[2] = 1000;  // z from 1000 to 4000
    s.extents[5] = 4000;
    s.hasMissing = true;
    s.missingValue = 9999;
    s.multiLevel = true;
    std::unique_ptr<RegularGrid> g(
        makeGrid(s, [](int i, int, int k) { return i == 1 && k == 2 ? 9999.0f : float(k); }));
    const float range[2] = {0, 3};
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        const unsigned top = bits == 8 ? 255 : 65535;
        CaptureBrick b(bits, 1, true, true, false, 3);
        b.setTextureMax(1, 1, 0.5f);  // the height is scaled by the upper texture z
        b.fill(g.get(), range);
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 2; ++i) {
                size_t t = size_t(k * 2 + i);
                bool missing = i == 1 && k == 2;
                // A missing value saturates both the value and the missing channel, while its
                // height in channel 2 stays that of its level. The top level's height is 1 * 0.5 *
                // 255 + 0.5 = 128 in 8 bits.
                EXPECT_EQ(channel(b, t, 0), missing ? top : unsigned(k * top / 3.0f + 0.5f));
                EXPECT_EQ(channel(b, t, 1), missing ? top : 0u);
                EXPECT_EQ(channel(b, t, 2), unsigned(k / 3.0f * 0.5f * top + 0.5f));
            }
    }
}

// The grid's values land at their own texel in every window form; texels
// the window does not reach keep their bytes, and a window past the grid
// reads the missing value, not memory beyond the blocks.
TEST(TextureBrick, WindowCopies) {
    GridSpec s;
    // Both bounds are inclusive and lo isn't 0, so a window offset counts from the grid's first
    // point: offset 0 in x is index 1.
    const RegularGrid::size_type bs[3] = {4, 4, 4}, lo[3] = {1, 2, 3}, hi[3] = {10, 8, 8};
    for (int a = 0; a < 3; ++a) {
        s.blockSize[a] = bs[a];
        s.min[a] = lo[a];
        s.max[a] = hi[a];
        s.extents[a] = 0;
        s.extents[a + 3] = float(hi[a] - lo[a]);
    }
    auto value = [](int i, int j, int k) { return float(i + 10 * j + 60 * k); };
    std::unique_ptr<RegularGrid> g(makeGrid(s, value));  // 10 x 7 x 6
    // With this range an 8-bit texel equals the grid value up to 255; the grid's largest value, 9
    // + 60 + 300 = 369, saturates.
    const float range[2] = {0, 255};
    struct Case {
        const char* name;
        // Texture size, size of the data copied into it, and the window's origin in the grid.
        int t[3], d[3], o[3];
    } cases[] = {
        {"inner window", {4, 4, 4}, {4, 4, 4}, {3, 2, 1}},
        {"data narrower than the texture", {8, 4, 2}, {5, 3, 2}, {0, 0, 0}},
        {"texture larger than the grid", {16, 8, 8}, {10, 7, 6}, {0, 0, 0}},
        {"window past the grid", {4, 4, 4}, {4, 4, 4}, {8, 5, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureBrick b(8, 1, false, false, false, 1);
        b.fill(g.get(), range, c.t[0], c.t[1], c.t[2], c.d[0], c.d[1], c.d[2], c.o[0], c.o[1],
               c.o[2]);
        ASSERT_EQ(b.texelBytes(), size_t(c.t[0] * c.t[1] * c.t[2]));
        for (int k = 0; k < c.t[2]; ++k)
            for (int j = 0; j < c.t[1]; ++j)
                for (int i = 0; i < c.t[0]; ++i) {
                    // Rows advance by the texture's width, not the data's: in the 8-wide texture
                    // with 5-wide data, the second row starts at texel 8.
                    size_t t = (size_t(k) * c.t[1] + j) * c.t[0] + i;
                    int gx = c.o[0] + i, gy = c.o[1] + j, gz = c.o[2] + k;
                    unsigned want = 255;  // untouched since allocation
                    if (i < c.d[0] && j < c.d[1] && k < c.d[2]) {
                        // In the window past the grid, each point still inside is at least 8 + 50
                        // + 240 = 298 and reads 255, so the 0 of an outside point stands out.
                        bool inGrid = gx < 10 && gy < 7 && gz < 6;
                        float v = inGrid ? value(gx, gy, gz) : 0.0f;
                        want = v > 255 ? 255 : unsigned(v + 0.5f);
                    }
                    ASSERT_EQ(channel(b, t, 0), want) << i << " " << j << " " << k;
                }
    }
}

TEST(TextureBrick, NarrowRangeWritesDefinedTexels) {
    auto ramp = row({1, 2, 3, 4});
    auto flat = row({3, 3, 3, 3});
    CaptureBrick b(8, 1, false, false, false, 1);
    // point has no width, so scaling by its span would divide by zero; the texels are expected to
    // be 0 instead.
    const float wide[2] = {0, 4}, point[2] = {3, 3};
    b.fill(ramp.get(), wide);
    EXPECT_EQ(channel(b, 3, 0), 255u);
    b.refill(flat.get(), point);  // the previous field's texels must not stay
    for (int t = 0; t < 4; ++t) EXPECT_EQ(channel(b, t, 0), 0u);
    // A new buffer holds 255 where nothing was written, as WindowCopies expects, so zeros here
    // show that fill() wrote each texel.
    CaptureBrick fresh(8, 1, false, false, false, 1);
    fresh.fill(flat.get(), point);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(channel(fresh, t, 0), 0u);
}

TEST(TextureBrick, OneLevelGridHasHeightZero) {
    GridSpec s = oneBlockSpec(3, 2, 1);
    s.multiLevel = true;
    std::unique_ptr<RegularGrid> g(makeGrid(s, [](int i, int, int) { return float(i); }));
    CaptureBrick b(8, 1, false, true, false, 2);
    // Nonzero, so a height of 0 comes from the single level and not from the scale.
    b.setTextureMax(1, 1, 1);
    const float range[2] = {0, 2};
    b.fill(g.get(), range);
    ASSERT_EQ(b.texelBytes(), 12u);
    for (int t = 0; t < 6; ++t) {
        EXPECT_EQ(channel(b, t, 0), unsigned((t % 3) * 127.5f + 0.5f));
        // Without a missing channel the height moves up to channel 1. One level has no vertical
        // span to divide by.
        EXPECT_EQ(channel(b, t, 1), 0u);
    }
}

TEST(TextureBrick, PolygonBuilderCounts) {
    CaptureBrick b(8, 1, false, false, false, 1);
    auto a100 = loop(100), a40 = loop(40), a30 = loop(30), b30 = loop(30), a10 = loop(10);

    ASSERT_EQ(b.startProxyGeometry(4), 1u);
    b.addSlice(a10.data(), a10.data(), 3);
    ASSERT_EQ(b.proxyPositions().size(), 4u);
    EXPECT_FLOAT_EQ(b.proxyPositions()[0].x, 1.0f);  // mean of 0, 1, 2
    // The added centre is vertex 0 and the last triangle returns to vertex 1, closing the fan.
    EXPECT_EQ(b.proxyIndices(), (std::vector<unsigned>{0, 1, 2, 0, 2, 3, 0, 3, 1}));
    b.endProxyGeometry();

    struct Case {
        const char* name;
        int kind;  // 0 pie, 1 donut, 2 band
        const std::vector<vec4>* first;
        const std::vector<vec4>* second;
        // Expected sizes. A pie has its centre plus one triangle per kept vertex: 13 and 12 * 3.
        // Donuts and bands pair up the vertices of both loops, two triangles per gap: the closed
        // 10/30 donut has 7 pairs and 7 gaps, 42 indices, and the open 40/10 band has 10 pairs but
        // 9 gaps, 54 indices.
        size_t vertices, indices;
    } cases[] = {
        {"pie of 100 keeps 12", 0, &a100, nullptr, 13, 36},
        {"pie of 1", 0, &a10, nullptr, 0, 0},
        {"donut 30/30", 1, &a30, &b30, 30, 90},
        {"donut 10/30", 1, &a10, &a30, 14, 42},
        {"donut 30/10", 1, &a30, &a10, 14, 42},
        {"band 40/10", 2, &a40, &a10, 20, 54},
        {"donut with an empty loop", 1, &a30, &a10, 0, 0},
        {"band with an empty side", 2, &a40, &a10, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b.startProxyGeometry(4);
        bool empty = c.vertices == 0;
        // The empty cases override the loop's size: a pie gets one vertex, a donut or band gets
        // none on its second side.
        int n1 = c.kind == 0 && empty ? 1 : int(c.first->size());
        int n2 = c.second ? (empty ? 0 : int(c.second->size())) : 0;
        if (c.kind == 0) b.addPie(c.first->data(), c.first->data(), n1);
        if (c.kind == 1)
            b.addDonut(c.first->data(), c.first->data(), n1, c.second->data(), c.second->data(),
                       n2);
        if (c.kind == 2)
            b.addBand(c.first->data(), c.first->data(), n1, c.second->data(), c.second->data(), n2);
        ASSERT_EQ(b.proxyPositions().size(), c.vertices);
        ASSERT_EQ(b.proxyTexCoords().size(), c.vertices);
        ASSERT_EQ(b.proxyIndices().size(), c.indices);
        for (unsigned i : b.proxyIndices()) ASSERT_LT(i, c.vertices);
        b.endProxyGeometry();
    }
    // The pie's kept vertices are 0, 8, 16 ... 88; its centre is the mean of all 100.
    const auto& pie = b.batches[1];
    EXPECT_FLOAT_EQ(pie.positions[0].x, 49.5f);
    EXPECT_FLOAT_EQ(pie.positions[12].x, 88.0f);
    // The band's last pair is vertex 39 of the first side and 9 of the second.
    const auto& band = b.batches[6];
    // Step 4 would put the tenth pair at vertex 36; the band ends on the side's real last vertex,
    // 39, so that its end isn't cut short.
    EXPECT_FLOAT_EQ(band.positions[18].x, 39.0f);
    EXPECT_FLOAT_EQ(band.positions[19].x, 9.0f);
    EXPECT_FLOAT_EQ(band.positions[16].x, 32.0f);  // pair 8: step 4 on the first side
    // Donut 10/30: the 30-loop is thinned to 7 (step 4).
    EXPECT_FLOAT_EQ(b.batches[4].positions[12].x, 6.0f);
    EXPECT_FLOAT_EQ(b.batches[4].positions[13].x, 24.0f);

    // One slice and eight table cases, counting those that produced no vertices.
    EXPECT_EQ(b.getNumberSlices(), 9);
    b.RemoveSlices();
    EXPECT_EQ(b.getNumberSlices(), 0);
    b.refuseLists = true;
    EXPECT_EQ(b.startProxyGeometry(4), 0u);
}

TEST(TextureBrick, VolumeBoxAndCentreMovement) {
    CaptureBrick box(8, 1, false, false, false, 1);
    box.setVolumeMin(0, 0, 0);
    box.setVolumeMax(2, 4, 6);
    BBox b = box.volumeBox();
    // Corner 7 takes the maximum on all three axes.
    EXPECT_EQ(b.corners[7].z, 6);
    EXPECT_EQ(box.centre.y, 2);
    EXPECT_EQ(box.centre.w, 1);

    auto m = mRender::mMatrix4x4<float>::identity();
    // The calls depend on each other: this one compares with the initial position and stores the
    // new one, so the same matrix then reports no change.
    EXPECT_TRUE(box.centerPositionChanged(m));  // from (0, 0, 0, 0)
    EXPECT_FALSE(box.centerPositionChanged(m));
    m.m[3] = 0.05f;  // 0.0025 <= 0.01
    EXPECT_FALSE(box.centerPositionChanged(m));
    // The x shift is 0.2, squared 0.04, which is over the 0.01 limit.
    m.m[3] = 0.2f;
    EXPECT_TRUE(box.centerPositionChanged(m));

    CaptureBrick globe(8, 1, false, false, true, 1);
    globe.setVolumeMin(100, 10, 6371110);
    globe.setVolumeMax(120, 30, 7008221);
    BBox g = globe.volumeBox();
    float x, y, z;
    geographic2cardisian(7008221, 120, 10, &x, &y, &z);  // corner 1 + 4: second lon and radius
    EXPECT_FLOAT_EQ(g.corners[5].x, x);
    EXPECT_FLOAT_EQ(g.corners[5].y, y);
    EXPECT_FLOAT_EQ(g.corners[5].z, z);
    // The centre is the midpoint in longitude, latitude and radius, converted afterwards: (100 +
    // 120) / 2 = 110, (10 + 30) / 2 = 20. Averaging the converted corners would land elsewhere,
    // because the shell is curved.
    geographic2cardisian(6689665.5f, 110, 20, &x, &y, &z);
    EXPECT_NEAR(globe.centre.x, x, 1e-6);
    EXPECT_NEAR(globe.centre.z, z, 1e-6);
}
