/*
 * Checks that a grid cut into blocks gives the same answers whatever its block size, window or
 * axis direction. The tests describe a layout in a GridSpec, let makeGrid fill it from a function
 * of voxel indices, and compare lookups with values worked out from that same function. Those
 * indices count from the start of the window, not from the start of the first block. User
 * coordinates go through the extents to a voxel position, after which the interpolation order and
 * the missing value decide what comes back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "mgral/RegularGrid.h"
#include "mgral/grid_support.h"

namespace {

// Trilinear inside every cell, so trilinear lookup reproduces it exactly.
float field(float x, float y, float z) { return 1 + 2 * x - y + 3 * z + x * y * z; }

struct LookupCase {
    const char* name;
    GridSpec spec;
    // The spec itself stays in forward order. The test swaps the extents of a flagged axis before
    // it builds the grid.
    bool reverseX, reverseZ;
};

// Builds a spec for the window from min to max, both inclusive. An axis has max - min + 1 voxels
// but max - min cells, so extents from 0 to max - min make a cell one user unit wide, and user
// coordinates equal window-relative voxel coordinates.
GridSpec windowSpec(RegularGrid::size_type bs, const RegularGrid::size_type min[3],
                    const RegularGrid::size_type max[3]) {
    GridSpec s;
    for (int a = 0; a < 3; ++a) {
        s.blockSize[a] = bs;
        s.min[a] = min[a];
        s.max[a] = max[a];
        s.extents[a] = 0.0f;
        s.extents[a + 3] = float(max[a] - min[a]);
    }
    return s;
}

}  // namespace

TEST(RegularGrid, TrilinearLookupReproducesTrilinearFieldAtRandomPoints) {
    // With blocks of 4, x from 3 to 20 starts on the last voxel of one block and ends on the first
    // voxel of another. The second window, 0 to 15, 11 and 7, fills whole blocks.
    const RegularGrid::size_type lo[3] = {3, 5, 1}, hi[3] = {20, 17, 9};
    const RegularGrid::size_type zero[3] = {0, 0, 0}, top[3] = {15, 11, 7};
    std::vector<LookupCase> cases = {
        {"one block", oneBlockSpec(16, 12, 8), false, false},
        {"many blocks from 0", windowSpec(4, zero, top), false, false},
        {"window starting inside a block", windowSpec(4, lo, hi), false, false},
        {"reversed x and z", windowSpec(4, lo, hi), true, true},
    };
    // The fixed seed makes a failing point come back on the next run.
    std::mt19937 rng(7);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridSpec s = c.spec;
        float n[3];
        for (int a = 0; a < 3; ++a) n[a] = float(s.max[a] - s.min[a]);
        // Swapped extents give a negative cell size: x then runs from 17 down to 0, so user x = 17
        // is voxel 0.
        if (c.reverseX) std::swap(s.extents[0], s.extents[3]);
        if (c.reverseZ) std::swap(s.extents[2], s.extents[5]);
        std::unique_ptr<RegularGrid> g(
            makeGrid(s, [](int i, int j, int k) { return field(float(i), float(j), float(k)); }));
        if (c.reverseX) {
            EXPECT_LT(g->cellSize[0], 0.0f);
        }
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        for (int p = 0; p < 500; ++p) {
            float vx = u(rng) * n[0], vy = u(rng) * n[1], vz = u(rng) * n[2];
            // The point is drawn in voxel space and mirrored into user space on reversed axes.
            // With n[0] = 17, voxel 2 lies at user x = 15. The expected value still uses the voxel
            // position, because the data was filled by index.
            float ux = c.reverseX ? n[0] - vx : vx, uz = c.reverseZ ? n[2] - vz : vz;
            float expected = field(vx, vy, vz);
            // The tolerance grows with the value, since float rounding does. The added 50 keeps it
            // at 1e-4 where the field passes through zero.
            ASSERT_NEAR(g->GetValue(ux, vy, uz), expected, 2e-6f * (std::fabs(expected) + 50))
                << vx << " " << vy << " " << vz;
        }
        // Corners, the maximum extent included, read no voxel beyond the window.
        EXPECT_FLOAT_EQ(g->GetValue(c.reverseX ? n[0] : 0, 0, c.reverseZ ? n[2] : 0), 1.0f);
        EXPECT_FLOAT_EQ(g->GetValue(c.reverseX ? 0 : n[0], n[1], c.reverseZ ? 0 : n[2]),
                        field(n[0], n[1], n[2]));
        // GetValue doesn't clamp: even 0.01 outside the extents yields the missing value, on the
        // low side as on the high side.
        EXPECT_EQ(g->GetValue(-0.01f, 1, 1), g->missingValue);
        EXPECT_EQ(g->GetValue(1, n[1] + 0.01f, 1), g->missingValue);
    }
}

TEST(RegularGrid, NearestLookupRoundsHalfDown) {
    // The decimal digits of a sample spell its indices k, j, i, so a wrong result shows which axis
    // was rounded wrongly.
    std::unique_ptr<RegularGrid> g(makeGrid(
        oneBlockSpec(5, 4, 3), [](int i, int j, int k) { return float(100 * k + 10 * j + i); }));
    g->SetInterpolationOrder(0);
    EXPECT_EQ(g->GetValue(2.5f, 1.0f, 1.0f), 112.0f);
    EXPECT_EQ(g->GetValue(std::nextafter(2.5f, 3.0f), 1.0f, 1.0f), 113.0f);
    // Here 0.49 goes to 0, 2.51 to 3 and the tie 1.5 down to 1, which gives 100 * 1 + 10 * 3 + 0 =
    // 130.
    EXPECT_EQ(g->GetValue(0.49f, 2.51f, 1.5f), 130.0f);
    EXPECT_EQ(g->GetValue(4.0f, 3.0f, 2.0f), 234.0f);
    // An order of 5 ends up as 1, so the same point that gave 112 is now halfway between 112 and
    // 113.
    g->SetInterpolationOrder(5);
    EXPECT_EQ(g->interpolationOrder, 1);
    EXPECT_FLOAT_EQ(g->GetValue(2.5f, 1.0f, 1.0f), 112.5f);
}

TEST(RegularGrid, MissingCornersOnlyCountInGridsThatHaveAMissingValue) {
    GridSpec s = oneBlockSpec(4, 4, 4);
    s.hasMissing = true;
    s.missingValue = -999.0f;
    // One voxel holds the missing value. The others are at least 1, so they can't be mistaken for
    // it.
    auto withHole = [](int i, int j, int k) {
        return (i == 2 && j == 1 && k == 1) ? -999.0f : float(i + j + k + 1);
    };
    std::unique_ptr<RegularGrid> g(makeGrid(s, withHole));
    EXPECT_EQ(g->GetValue(1.999f, 1.0f, 1.0f), -999.0f);   // tiny weight still poisons
    // The corners used are (1,1,1) = 4 and (1,2,1) = 5. Reading the unused neighbour at i = 2
    // would turn a valid result into a missing one.
    EXPECT_FLOAT_EQ(g->GetValue(1.0f, 1.5f, 1.0f), 4.5f);  // fx exactly 0: corner not read
    EXPECT_EQ(g->GetValue(2.0f, 1.0f, 1.0f), -999.0f);

    // Without a missing value, a sample of 0.0 is an ordinary value.
    std::unique_ptr<RegularGrid> plain(
        makeGrid(oneBlockSpec(4, 4, 4), [](int i, int, int) { return float(i); }));
    EXPECT_FALSE(plain->hasMissingData);
    EXPECT_FLOAT_EQ(plain->GetValue(0.25f, 1.0f, 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(plain->GetValue(0.0f, 0.5f, 0.5f), 0.0f);
}

TEST(RegularGrid, IteratorWalksTheWindowXFastest) {
    // The window holds 7 * 5 * 4 = 140 voxels and crosses block edges, so walking the blocks in
    // storage order would not give the order expected here.
    const RegularGrid::size_type lo[3] = {3, 2, 1}, hi[3] = {9, 6, 4};
    std::unique_ptr<RegularGrid> g(makeGrid(
        windowSpec(4, lo, hi), [](int i, int j, int k) { return float(10000 * k + 100 * j + i); }));
    int dims[3];
    g->GetDimensions(dims);
    ASSERT_EQ(dims[0] * dims[1] * dims[2], 7 * 5 * 4);
    std::vector<float> walked;
    for (RegularGrid::const_iterator it(g.get()), end; it != end; ++it) walked.push_back(*it);
    ASSERT_EQ(walked.size(), size_t(7 * 5 * 4));
    size_t n = 0;
    for (int k = 0; k < dims[2]; ++k)
        for (int j = 0; j < dims[1]; ++j)
            for (int i = 0; i < dims[0]; ++i, ++n) {
                ASSERT_EQ(walked[n], 10000 * k + 100 * j + i);
                // The iterator and indexed access have to agree voxel by voxel, not just in their
                // totals.
                ASSERT_EQ(walked[n], g->GetGridData(i, j, k));
            }

    RegularGrid::const_iterator it(g.get());
    // Postfix increment must return a copy at the old position, while the iterator itself moves on
    // to the second voxel.
    RegularGrid::const_iterator before = it++;
    EXPECT_EQ(*before, 0.0f);
    EXPECT_EQ(*it, 1.0f);

    const RegularGrid::size_type bs[3] = {2, 2, 2}, z[3] = {0, 0, 0}, one[3] = {1, 1, 1};
    const float ext[6] = {0, 0, 0, 1, 1, 1};
    const bool per[3] = {false, false, false};
    // Built with a null pointer, this grid must look finished to an iterator from the start, and
    // lookups must return 0 instead of reading through the pointer.
    RegularGrid empty(bs, z, one, ext, per, nullptr, false);
    EXPECT_FALSE(RegularGrid::const_iterator(&empty) != RegularGrid::const_iterator());
    EXPECT_EQ(empty.GetValue(0.5f, 0.5f, 0.5f), 0.0f);
    EXPECT_EQ(empty.GetGridData(0, 0, 0), 0.0f);
}

TEST(RegularGrid, OneVoxelAxisMapsToIndexZero) {
    GridSpec s = oneBlockSpec(3, 4, 1);
    // Equal extents leave the one-voxel axis without a width, so its cell size is 0. Dividing by
    // that size would spread NaN or infinity into the lookups, which the isnan check below guards
    // against.
    s.extents[2] = s.extents[5] = 5000.0f;
    std::unique_ptr<RegularGrid> g(
        makeGrid(s, [](int i, int j, int) { return float(i + 10 * j); }));
    EXPECT_EQ(g->cellSize[2], 0.0f);
    float x, y, z;
    ASSERT_EQ(g->GetUserCoordinates(2, 3, 0, &x, &y, &z), 0);
    EXPECT_EQ(z, 5000.0f);
    // Index 1 is past the single z voxel, and the failure is reported through the return value.
    EXPECT_EQ(g->GetUserCoordinates(0, 0, 1, &x, &y, &z), -1);
    EXPECT_FLOAT_EQ(g->GetValue(1.5f, 2.0f, 5000.0f), 21.5f);
    EXPECT_FALSE(std::isnan(g->GetValue(2.0f, 3.0f, 5000.0f)));
    unsigned long i, j, k;
    // Unlike GetValue, this call clamps: y = 9 becomes voxel 3 and z = 7000 becomes voxel 0.
    g->GetVoxelCoordinates(1.6f, 9.0f, 7000.0f, &i, &j, &k);
    EXPECT_EQ(i, 2u);
    EXPECT_EQ(j, 3u);  // clamped into the extents
    EXPECT_EQ(k, 0u);
}

TEST(RegularGrid, EnclosingRegionCoversTheUserBoxOnForwardAndReversedAxes) {
    GridSpec s = oneBlockSpec(11, 11, 3);
    s.extents[1] = 100.0f;  // y from 100 down to 0 in steps of 10
    s.extents[4] = 0.0f;
    std::unique_ptr<RegularGrid> g(makeGrid(s, [](int, int, int) { return 0.0f; }));
    // On the reversed y axis the first corner carries the larger user value, 77 before 31, so that
    // the resulting voxel indices still ascend.
    const float lo[3] = {2.2f, 77.0f, 0.0f}, hi[3] = {5.6f, 31.0f, 2.0f};
    unsigned long mn[3], mx[3];
    g->GetEnclosingRegion(lo, hi, mn, mx);
    EXPECT_EQ(mn[0], 2u);  // 2.2 rounds to 2, already below
    EXPECT_EQ(mx[0], 6u);  // 5.6 rounds to 6, already above
    EXPECT_EQ(mn[1], 2u);  // 77 is voxel 2.3 -> 2 (80 >= 77)
    EXPECT_EQ(mx[1], 7u);  // 31 is voxel 6.9 -> 7 (30 <= 31)
    const float inLo[3] = {2.6f, 84.0f, 0.0f}, inHi[3] = {5.4f, 26.0f, 2.0f};
    g->GetEnclosingRegion(inLo, inHi, mn, mx);
    EXPECT_EQ(mn[0], 2u);  // 2.6 rounds to 3, stepped down to cover it
    EXPECT_EQ(mx[0], 6u);  // 5.4 rounds to 5, stepped up
    EXPECT_EQ(mn[1], 1u);  // 84 rounds to voxel 2 (80), stepped to 1 (90)
    EXPECT_EQ(mx[1], 8u);  // 26 rounds to voxel 7 (30), stepped to 8 (20)
    EXPECT_EQ(mn[2], 0u);
    EXPECT_EQ(mx[2], 2u);
}

TEST(RegularGrid, SerialNumbersTellGridsApart) {
    std::unique_ptr<RegularGrid> a(
        makeGrid(oneBlockSpec(2, 2, 2), [](int, int, int) { return 1.0f; }));
    // Both grids have the same layout and contents, so nothing but the serial number separates
    // them.
    std::unique_ptr<RegularGrid> b(
        makeGrid(oneBlockSpec(2, 2, 2), [](int, int, int) { return 1.0f; }));
    EXPECT_NE(a->GetSerialNumber(), 0u);
    EXPECT_GT(b->GetSerialNumber(), a->GetSerialNumber());
}

// A cell located once serves every grid of the layout; blocks of another size
// store the same voxel elsewhere, so such a grid is of another layout.
TEST(RegularGrid, LocatedCellReadsEveryGridOfItsLayout) {
    // The windows start at the same offsets in blocks of 4 and of 8.
    const RegularGrid::size_type lo[3] = {1, 2, 3}, hi[3] = {20, 17, 9};
    auto f = [](int i, int j, int k) { return field(float(i), float(j), float(k)); };
    auto g = [](int i, int j, int k) { return float(7 * i - 3 * j + k); };
    std::unique_ptr<RegularGrid> a(makeGrid(windowSpec(4, lo, hi), f));
    // Shares the layout of the first grid but not its data, so a cell that carried sample values
    // along would be caught.
    std::unique_ptr<RegularGrid> b(makeGrid(windowSpec(4, lo, hi), g));
    std::unique_ptr<RegularGrid> other(makeGrid(windowSpec(8, lo, hi), g));
    EXPECT_TRUE(a->SameLayout(*b));
    // The window offsets are 1, 2 and 3 in blocks of 4 as well as 8, so comparing offsets alone
    // would wrongly call these layouts equal.
    EXPECT_FALSE(a->SameLayout(*other));
    // Inside a block, across block edges, on the last voxel and outside the window.
    const float points[][3] = {{1.5f, 1.25f, 1.75f}, {2.5f, 1.5f, 0.5f}, {19, 15, 6},
                               {17.5f, 1, 1},        {-1, 1, 1},         {4, 12.5f, 6}};
    for (const auto& p : points) {
        // At x = 2.5 the absolute position is 3.5, between voxels 3 and 4: two blocks of size 4,
        // but a single block of size 8.
        RegularGrid::Cell cell = a->Locate(p[0], p[1], p[2]);
        EXPECT_EQ(a->GetValue(cell), a->GetValue(p[0], p[1], p[2])) << p[0] << " " << p[1];
        EXPECT_EQ(b->GetValue(cell), b->GetValue(p[0], p[1], p[2])) << p[0] << " " << p[1];
        // The grid with blocks of 8 does its own lookup from coordinates, which checks the shared
        // cell independently of the layout it was located in.
        EXPECT_EQ(b->GetValue(cell), other->GetValue(p[0], p[1], p[2])) << p[0] << " " << p[1];
    }
}
