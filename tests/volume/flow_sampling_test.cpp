#include <gtest/gtest.h>

#include <cmath>

#include "volume/flow/Field.h"
#include "volume/flow/Interpolator.h"
#include "volume/flow_grid_support.h"

using namespace OSUFlow;

namespace {

const float kLo[3] = {0, 0, 0};
const float kHi[3] = {4, 4, 4};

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
    EXPECT_FLOAT_EQ(BiLerp(0, 4, 8, 12, w2), 0.75f * 2 + 0.25f * 10);
    float c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = float((i & 1) * 1 + ((i >> 1) & 1) * 10 + ((i >> 2) & 1) * 100);
    const float w3[3] = {0.3f, 0.6f, 0.9f};
    EXPECT_NEAR(TriLerp(c, w3), 0.3f + 6.0f + 90.0f, 1e-4);
    const float a[4] = {1, 2, 3, 5};
    EXPECT_FLOAT_EQ(BaryInterp(a, w3), 1 + 0.3f + 2 * 0.6f + 4 * 0.9f);
}

TEST(FlowSampling, TrilinearOfALinearFieldIsExact) {
    auto f = [](float x, float y, float z) { return 1.5f * x - 2.0f * y + 0.5f * z + 3.0f; };
    auto gx = makeFlowGrid(5, 5, 5, kLo, kHi, f);
    RegularGrid* xs[1] = {gx.get()};
    const bool periodic[3] = {false, false, false};
    CVectorField field(region(), new Solution(xs, nullptr, nullptr, 1, periodic), 1);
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
    EXPECT_FALSE(g->isInRegion(marker));
    EXPECT_FALSE(g->isInRegion(nan));
    float s[3];
    g->GetMinGridSpacing(s);
    EXPECT_FLOAT_EQ(s[0], 0.8f);  // extent / dimension
    EXPECT_NEAR(g->GetMinCellVolume(), 0.8f, 1e-5);
}

TEST(FlowSampling, MissingDataAndTimeRange) {
    const float missing = 9999.0f;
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
    EXPECT_EQ(out[1], 3.0f);
    EXPECT_EQ(field->getFieldValue(calm, 1.5f, out), kSampleOutside);
    VECTOR3 away(5, 1, 1);
    EXPECT_EQ(field->getFieldValue(away, 0, out), kSampleOutside);

    FieldData data;
    data.setup(
        field, field->GetGrid(), new RegularGrid* [1] { gx.get() },
        new RegularGrid* [1] { gy.get() }, new RegularGrid* [1] { gz.get() }, 0, periodic);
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
    gy->SetUserExtents(shifted);
    ASSERT_EQ(field.getFieldValue(p, 0, out), kSampleValid);
    EXPECT_EQ(out[0], gx->GetValue(p[0], p[1], p[2]));
    EXPECT_EQ(out[1], gy->GetValue(p[0], p[1], p[2]));
    EXPECT_NEAR(out[1], f(2.3f, 2.6f, 0.7f), 1e-4);
}
