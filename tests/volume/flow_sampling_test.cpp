/*
 * Checks how velocity is read out of gridded data, from the interpolation formulas up to whole
 * fields. The sampling tests fill grids through makeFlowGrid from simple functions, pass them to a
 * Solution as one array of grid pointers per component with one entry per time slot, and mostly
 * pair that with a region in a CVectorField. A sample gives a status besides its value, and both
 * are compared with the function or with a second way of reading the same grids. The grids stay
 * owned by the tests, which keep them alive while fields point at them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "volume/flow/Field.h"
#include "volume/flow/Interpolator.h"
#include "volume/flow/SharedCellsRead.h"
#include "volume/flow_grid_support.h"

using namespace OSUFlow;

namespace {

// Five nodes per axis between these corners give cells of size 1, so nodes sit at whole numbers.
const float kLo[3] = {0, 0, 0};
const float kHi[3] = {4, 4, 4};

// Returns a raw pointer from new, which callers hand to a CVectorField or wrap in a unique_ptr.
CartesianGrid* region(bool periodicX = false) {
    const int corner[3] = {4, 4, 4};
    CartesianGrid* g = new CartesianGrid(5, 5, 5, periodicX, false, false, corner);
    VECTOR3 lo(0, 0, 0), hi(4, 4, 4);
    g->SetRegionExtents(lo, hi);
    return g;
}

}  // namespace

TEST(FlowInterpolation, HelpersMatchTheirFormulas) {
    EXPECT_FLOAT_EQ(Lerp(2, 6, 0.25f), 3);
    const float w2[2] = {0.5f, 0.25f};
    // The first weight mixes within each pair, giving 2 and 10, and the second between the pairs:
    // 0.75 * 2 + 0.25 * 10 = 4.
    EXPECT_FLOAT_EQ(BiLerp(0, 4, 8, 12, w2), 0.75f * 2 + 0.25f * 10);
    float c[8];
    // Bits 0, 1 and 2 of the corner index stand for x, y and z, so corner 5 holds 101. Each axis
    // has its own power of ten, so swapped axes would show in the result of 0.3 + 6 + 90 = 96.3.
    for (int i = 0; i < 8; ++i)
        c[i] = float((i & 1) * 1 + ((i >> 1) & 1) * 10 + ((i >> 2) & 1) * 100);
    const float w3[3] = {0.3f, 0.6f, 0.9f};
    EXPECT_NEAR(TriLerp(c, w3), 0.3f + 6.0f + 90.0f, 1e-4);
    const float a[4] = {1, 2, 3, 5};
    // Each weight applies to a difference from the first value: 2 - 1, 3 - 1 and 5 - 1.
    EXPECT_FLOAT_EQ(BaryInterp(a, w3), 1 + 0.3f + 2 * 0.6f + 4 * 0.9f);
}

// Trilinear interpolation reproduces a function that is linear in x, y and z, so f itself gives
// the expected value between nodes as well as on them.
TEST(FlowSampling, TrilinearOfALinearFieldIsExact) {
    auto f = [](float x, float y, float z) { return 1.5f * x - 2.0f * y + 0.5f * z + 3.0f; };
    auto gx = makeFlowGrid(5, 5, 5, kLo, kHi, f);
    RegularGrid* xs[1] = {gx.get()};
    const bool periodic[3] = {false, false, false};
    CVectorField field(region(), new Solution(xs, nullptr, nullptr, 1, periodic), 1);
    // The last two points are the grid's corners. The upper one has no cell beyond it and must
    // still be valid, with f(4, 4, 4) = 3.
    const float points[][3] = {{0.3f, 1.7f, 2.2f}, {3.99f, 0.01f, 1.5f}, {4, 4, 4}, {0, 0, 0}};
    for (const auto& q : points) {
        VECTOR3 p(q[0], q[1], q[2]), out;
        ASSERT_EQ(field.getFieldValue(p, 0, out), kSampleValid);
        EXPECT_NEAR(out[0], f(q[0], q[1], q[2]), 1e-4);
        EXPECT_EQ(out[1], 0.0f);  // an absent component reads 0
    }
}

TEST(FlowSampling, RegionFacesAreInsideAndTheEndMarkerNever) {
    std::unique_ptr<CartesianGrid> g(region(true));
    VECTOR3 face(0, 4, 4), beyond(2, 4.001f, 2), farX(99, 2, 2), marker(1e30f, 2, 2),
        nan(2, NAN, 2);
    EXPECT_TRUE(g->isInRegion(face));
    EXPECT_FALSE(g->isInRegion(beyond));
    EXPECT_TRUE(g->isInRegion(farX));  // x is periodic
    // x is periodic, so wrapping alone would bring even 1e30 inside; the marker has to be turned
    // away all the same.
    EXPECT_FALSE(g->isInRegion(marker));
    // NaN fails every ordered comparison, so a check that only asks whether y is below or above
    // the range would let it in.
    EXPECT_FALSE(g->isInRegion(nan));
    float s[3];
    g->GetMinGridSpacing(s);
    // The divisor is the 5 nodes, not the 4 cells between them: 4 / 5 = 0.8.
    EXPECT_FLOAT_EQ(s[0], 0.8f);  // extent / dimension
    EXPECT_NEAR(g->GetMinCellVolume(), 0.8f, 1e-5);
}

TEST(FlowSampling, MissingDataAndTimeRange) {
    const float missing = 9999.0f;
    // Nodes at x = 0, 1 and 2 hold 0, those at 3 and 4 the missing value. A point at x = 1 thus
    // has only data around it, one at x = 3.5 only missing corners.
    auto gx = makeFlowGrid(
        5, 5, 5, kLo, kHi, [](float x, float, float) { return x < 2.5f ? 0.0f : 9999.0f; },
        &missing);
    auto gy = makeFlowGrid(
        5, 5, 5, kLo, kHi, [](float, float, float) { return 3.0f; }, &missing);
    auto gz = makeFlowGrid(
        5, 5, 5, kLo, kHi, [](float, float, float) { return 4.0f; }, &missing);
    RegularGrid* xs[1] = {gx.get()};
    RegularGrid* ys[1] = {gy.get()};
    RegularGrid* zs[1] = {gz.get()};
    const bool periodic[3] = {false, false, false};
    Solution* solution = new Solution(xs, ys, zs, 1, periodic);
    // With a single slot, a time inside the range, such as 0.7, reads that slot unchanged, while
    // 1.5 counts as outside.
    solution->firstTimeStep = 0;
    solution->lastTimeStep = 1;
    CVectorField* field = new CVectorField(region(), solution, 1);

    VECTOR3 calm(1, 1, 1), out;
    EXPECT_EQ(field->getFieldValue(calm, 0.7f, out),
              kSampleValid);  // 0 is data where 9999 is missing
    EXPECT_EQ(out[0], 0.0f);
    VECTOR3 hole(3.5f, 1, 1);
    EXPECT_EQ(field->getFieldValue(hole, 0, out), kSampleMissing);
    EXPECT_EQ(out[0], 0.0f);
    // One missing component does not withhold the others; only the status tells of the gap.
    EXPECT_EQ(out[1], 3.0f);
    EXPECT_EQ(field->getFieldValue(calm, 1.5f, out), kSampleOutside);
    VECTOR3 away(5, 1, 1);
    EXPECT_EQ(field->getFieldValue(away, 0, out), kSampleOutside);

    FieldData data;
    data.setup(
        field, field->GetGrid(), new RegularGrid* [1] { gx.get() },
        new RegularGrid* [1] { gy.get() }, new RegularGrid* [1] { gz.get() }, 0, periodic);
    // -2 stands for missing data and, below, -1 for a point outside; no real magnitude is
    // negative. getFieldMag takes the missing component as 0, hence sqrt(0 + 9 + 16) = 5.
    EXPECT_FLOAT_EQ(data.getValidFieldMag(hole), -2.0f);
    EXPECT_FLOAT_EQ(data.getFieldMag(hole), 5.0f);
    EXPECT_FLOAT_EQ(data.getFieldMag(away), -1.0f);
    data.releaseData(nullptr);
}

TEST(FlowSampling, TwoSlotsInterpolateInTime) {
    auto a = makeFlowGrid(2, 2, 2, kLo, kHi, [](float, float, float) { return 1.0f; });
    auto b = makeFlowGrid(2, 2, 2, kLo, kHi, [](float, float, float) { return 3.0f; });
    auto c = makeFlowGrid(2, 2, 2, kLo, kHi, [](float, float, float) { return 7.0f; });
    RegularGrid* xs[3] = {a.get(), b.get(), c.get()};
    const bool periodic[3] = {false, false, false};
    Solution s(xs, nullptr, nullptr, 3, periodic);
    s.firstTimeStep = 0;
    s.lastTimeStep = 2;
    s.timeScale = 2.0f;
    // The slots hold 1, 3 and 7 at times 0, 1 and 2, and timeScale multiplies the value, not the
    // time. At 0.25 that is (1 + 0.25 * 2) * 2 = 3, at 1.5 it is 5 * 2 = 10. Time 2 has no later
    // slot and must give the last one, 7 * 2 = 14.
    const struct {
        float t, expected;
    } cases[] = {{0.0f, 2.0f}, {0.25f, 3.0f}, {1.0f, 6.0f}, {1.5f, 10.0f}, {2.0f, 14.0f}};
    for (const auto& k : cases) {
        VECTOR3 p(1, 1, 1), out;
        EXPECT_EQ(s.getFieldValue(p, k.t, out), kSampleValid);
        EXPECT_FLOAT_EQ(out[0], k.expected) << k.t;
    }
}

// The components share one located cell only while their layouts agree: a grid whose extents
// change between two samples is located on its own.
TEST(FlowSampling, AComponentWhoseExtentsChangeIsLocatedAgain) {
    auto f = [](float x, float y, float z) { return 1.5f * x - 2.0f * y + 0.5f * z + 3.0f; };
    auto gx = makeFlowGrid(5, 5, 5, kLo, kHi, f);
    auto gy = makeFlowGrid(5, 5, 5, kLo, kHi, f);
    RegularGrid* xs[1] = {gx.get()};
    RegularGrid* ys[1] = {gy.get()};
    const bool periodic[3] = {false, false, false};
    CVectorField field(region(), new Solution(xs, ys, nullptr, 1, periodic), 1);
    VECTOR3 p(1.3f, 2.6f, 0.7f), out;
    ASSERT_EQ(field.getFieldValue(p, 0, out), kSampleValid);
    EXPECT_EQ(out[1], out[0]);
    const float shifted[6] = {-1, 0, 0, 3, 4, 4};
    // Only the extents move, by -1 along x; the node values stay. The point at x = 1.3 now lies
    // 2.3 from the low face of gy, so gy reads f(2.3, ...) while gx still reads f(1.3, ...).
    // Reusing the cell located for gx would give both the same value.
    gy->SetUserExtents(shifted);
    ASSERT_EQ(field.getFieldValue(p, 0, out), kSampleValid);
    EXPECT_EQ(out[0], gx->GetValue(p[0], p[1], p[2]));
    EXPECT_EQ(out[1], gy->GetValue(p[0], p[1], p[2]));
    EXPECT_NEAR(out[1], f(2.3f, 2.6f, 0.7f), 1e-4);
}

// Three components of one layout read together give what each grid gives on its own, missing
// corners, faces, grid planes and points outside included, with a reversed axis or none, and
// with cells of size 1.
TEST(FlowSampling, ComponentsOfOneLayoutReadAsEachGridReadsItself) {
    const float missing = 9999.0f;
    const struct {
        const char* name;
        float lo[3], hi[3];
    } boxes[] = {{"upright", {0, 0, 0}, {4, 4, 4}},
                 {"z reversed", {0, 0, 4}, {4, 4, 0}},
                 {"unit cells, as index space", {0, 0, 0}, {5, 4, 6}}};
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        // Each component gets its own phase, so mixed-up components would differ, and only
        // component 1 has missing nodes. The inner lambda copies c and missing because it outlives
        // the call that makes it.
        auto wave = [&](int c) {
            return [c, missing](float x, float y, float z) {
                if (c == 1 && x > 2.9f && y < 1.1f) return missing;
                return std::sin(1.3f * x + c) * std::cos(0.7f * y - c) + 0.2f * z * z;
            };
        };
        auto gx = makeFlowGrid(6, 5, 7, box.lo, box.hi, wave(0), &missing);
        auto gy = makeFlowGrid(6, 5, 7, box.lo, box.hi, wave(1), &missing);
        auto gz = makeFlowGrid(6, 5, 7, box.lo, box.hi, wave(2), &missing);
        RegularGrid* xs[1] = {gx.get()};
        RegularGrid* ys[1] = {gy.get()};
        RegularGrid* zs[1] = {gz.get()};
        const RegularGrid* grids[3] = {gx.get(), gy.get(), gz.get()};
        const bool periodic[3] = {false, false, false};
        Solution solution(xs, ys, zs, 1, periodic);
        int compared = 0;
        // The steps start below the low faces and pass the upper y face in each box. Every fourth
        // step in y falls on a node plane, where the choice of cell could differ between the two
        // ways of reading.
        for (int i = -1; i <= 22; ++i)
            for (int j = -1; j <= 17; ++j)
                for (int k = -1; k <= 13; ++k) {
                    VECTOR3 p(0.2f * float(i), 0.25f * float(j), 0.31f * float(k)), out;
                    const int status = solution.getFieldValue(p, 0, out);
                    int expected = kSampleValid;
                    for (int c = 0; c < 3; ++c) {
                        const float v = grids[c]->GetValue(p[0], p[1], p[2]);
                        // A Solution has no region to consult, so a point outside the grids is
                        // reported as missing, not as outside, and reads 0.
                        const bool absent = v == missing || !grids[c]->InsideGrid(p[0], p[1], p[2]);
                        if (absent) expected = kSampleMissing;
                        // The comparison is exact: the joint read has to match the single one to
                        // the last bit.
                        ASSERT_EQ(out[c], absent ? 0.0f : v) << p[0] << " " << p[1] << " " << p[2];
                    }
                    ASSERT_EQ(status, expected);
                    ++compared;
                }
        // The loops visit 24 * 19 * 15 = 6840 points.
        EXPECT_GT(compared, 6000);
    }
}

// The quick reader of a steady field answers as the field does wherever it answers: inside and
// outside the region (periodic on x), on its faces, on missing corners and NaN; elsewhere it
// leaves the point to the field. At another time, or over two slots, it is not ready.
TEST(FlowSampling, SteadyReaderAnswersAsTheField) {
    const float missing = 9999.0f;
    for (float hiX : {4.0f, 6.0f}) {  // cells of 1, and of 1.5 along x
        SCOPED_TRACE(hiX);
        const float hi[3] = {hiX, 4, 4};
        auto wave = [&](int c) {
            return [c, missing](float x, float y, float z) {
                if (c == 2 && x > 2.9f && y > 2.9f) return missing;
                // NaN never equals itself, so the exact comparison below would fail if the reader
                // answered with a NaN value.
                if (c == 0 && z > 3.9f && y < 0.1f) return NAN;
                return std::sin(1.1f * x + c) * std::cos(0.6f * y - c) + 0.3f * z;
            };
        };
        auto gx = makeFlowGrid(5, 5, 5, kLo, hi, wave(0), &missing);
        auto gy = makeFlowGrid(5, 5, 5, kLo, hi, wave(1), &missing);
        auto gz = makeFlowGrid(5, 5, 5, kLo, hi, wave(2), &missing);
        RegularGrid* xs[1] = {gx.get()};
        RegularGrid* ys[1] = {gy.get()};
        RegularGrid* zs[1] = {gz.get()};
        const bool periodic[3] = {true, false, false};
        Solution* solution = new Solution(xs, ys, zs, 1, periodic);
        // A scale other than 1 shows whether the reader applies it as the field does.
        solution->fieldScale = 2.5f;
        CVectorField field(region(true), solution, 1);
        SteadyReader reader;
        reader.take(&field, 0.0f);
        ASSERT_TRUE(reader.ready(0.0f));
        EXPECT_FALSE(reader.ready(1.0f));
        int quick = 0, total = 0;
        for (int i = -2; i <= 34; ++i)
            for (int j = -1; j <= 17; ++j)
                for (int k = -1; k <= 13; ++k) {
                    VECTOR3 p(0.2f * float(i), 0.25f * float(j), 0.31f * float(k)), b;
                    const SteadyReader::Reading r = reader.read(p);
                    ++total;
                    // Status 0 is the reader declining to answer; such points are not compared.
                    if (r.status == 0) continue;
                    ++quick;
                    ASSERT_EQ(r.status, field.getFieldValue(p, 0.0f, b));
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(r.value[c], b[c]) << i << " " << j << " " << k;
                }
        // Without this floor a reader that declined every point would pass.
        EXPECT_GT(quick, total / 3);
        EXPECT_EQ(reader.read(VECTOR3(kEndMarker, 1, 1)).status, kSampleOutside);
    }
    auto g = makeFlowGrid(3, 3, 3, kLo, kHi, [](float, float, float) { return 1.0f; });
    // Both slots hold the same grid, so the values never change in time, yet two slots alone must
    // keep the reader from being ready.
    RegularGrid* two[2] = {g.get(), g.get()};
    const bool none[3] = {false, false, false};
    CVectorField timed(region(), new Solution(two, two, two, 2, none), 2);
    SteadyReader reader;
    reader.take(&timed, 0.0f);
    EXPECT_FALSE(reader.ready(0.0f));
}
