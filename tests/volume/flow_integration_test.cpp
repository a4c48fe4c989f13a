/*
 * Traces stream lines through fields whose exact paths are known, such as uniform flow and
 * rotation about an axis, and checks steps, positions, end flags and markers. TestField puts three
 * component grids, a region and a Solution together into a CVectorField, which vtCStreamLine then
 * follows. Some tests call computeFieldLine to see the raw points and steps; others go through
 * setSeedPoints and computeStreamLine, which leave evenly spaced samples in a FlowLineData. The
 * last tests feed in refused steps, NaN seeds and missing fields.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "volume/flow/FieldLine.h"
#include "volume/flow_grid_support.h"

using namespace OSUFlow;

namespace {

// A field of three component grids over one region, with the region's
// dimensions chosen so that its cell size is `cell`.
struct TestField {
    // The field works with plain pointers to these grids, held in slots. Both are declared before
    // it, so they are destroyed after it.
    std::unique_ptr<RegularGrid> grids[3];
    RegularGrid* slots[3][1];
    std::unique_ptr<CVectorField> field;

    TestField(const float lo[3], const float hi[3], int n,
              const std::function<float(float, float, float)> f[3], const float regionLo[3],
              const float regionHi[3], const int dims[3]) {
        for (int c = 0; c < 3; ++c) {
            grids[c] = makeFlowGrid(n, n, n, lo, hi, f[c]);
            slots[c][0] = grids[c].get();
        }
        // Index of the last voxel along each axis, 4 for a grid of 5. It depends on the grids, not
        // on dims, which set the cell size alone.
        const int corner[3] = {n - 1, n - 1, n - 1};
        CartesianGrid* region =
            new CartesianGrid(dims[0], dims[1], dims[2], false, false, false, corner);
        VECTOR3 a(regionLo[0], regionLo[1], regionLo[2]), b(regionHi[0], regionHi[1], regionHi[2]);
        region->SetRegionExtents(a, b);
        const bool periodic[3] = {false, false, false};
        Solution* s = new Solution(slots[0], slots[1], slots[2], 1, periodic);
        // The region needs its extents before this point, since cell size is extent divided by
        // dims: 40 / 40 gives 1.
        field.reset(new CVectorField(region, s, 1));
    }
};

std::function<float(float, float, float)> constant(float v) {
    return [v](float, float, float) { return v; };
}

// Solid-body rotation about x = y = 20 over a 40-unit cube of cell 1.
struct RotatingField : TestField {
    static constexpr float lo[3] = {0, 0, 0}, hi[3] = {40, 40, 40};
    static constexpr int dims[3] = {40, 40, 40};
    // The array from rotation() is a temporary that lives until the base constructor returns. That
    // is long enough, because the functions are called while the grids are filled and not kept.
    // The static members can be passed here although the object itself is not built yet.
    RotatingField() : TestField(lo, hi, 41, rotation().data(), lo, hi, dims) {}
    static std::array<std::function<float(float, float, float)>, 3> rotation() {
        // Speed equals the distance from the axis, so everything turns at 1 radian per unit of
        // time. At (30, 20) the flow is (0, 10): a point at radius 10 with speed 10.
        return {[](float, float y, float) { return -(y - 20.0f); },
                [](float x, float, float) { return x - 20.0f; }, constant(0)};
    }
};

}  // namespace

// Speed and cell are both 1, so a step in time is also the distance moved in cells. The first part
// checks the raw steps, the second the evenly spaced samples.
TEST(FlowIntegration, UniformFlowIsStraightAndStepsGrow) {
    const float lo[3] = {0, 0, 0}, hi[3] = {40, 40, 40};
    const std::function<float(float, float, float)> f[3] = {constant(1), constant(0), constant(0)};
    const int dims[3] = {40, 40, 40};  // cell 1
    TestField tf(lo, hi, 5, f, lo, hi, dims);
    vtCStreamLine lines(tf.field.get());
    lines.setMaxStepSize(4.0);
    PointList points;
    StepList steps;
    PointInfo seed;
    seed.phyCoord.Set(1, 2, 3);
    EXPECT_EQ(lines.computeFieldLine(FORWARD, STEADY, points, steps, seed), 1);
    ASSERT_GE(steps.size(), 8u);
    float x = 1.0f;
    for (size_t i = 0; i < steps.size(); ++i) {
        x += steps[i];
        // There is one more point than steps: step i leads from point i to point i + 1, and point
        // 0 is the seed.
        EXPECT_FLOAT_EQ(points[i + 1][0], x);
        EXPECT_EQ(points[i + 1][1], 2.0f);
        EXPECT_EQ(points[i + 1][2], 3.0f);
        // Two steps of 1, then growth by a quarter up to the limit: 1.25, 1.5625, 1.95, 2.44,
        // 3.05, 3.81, and after that 4 in place of 4.77.
        float expected = i < 2 ? 1.0f : std::min(steps[i - 1] * 1.25f, 4.0f);
        EXPECT_FLOAT_EQ(steps[i], expected) << i;
    }

    FlowLineData store(1, 20, true, 1, false);
    lines.setBackwardTracing(false);
    const float seedPos[3] = {1, 2, 3};
    lines.setSeedPoints(seedPos, 1, 0.0f);
    lines.computeStreamLine(0.0f, &store);
    EXPECT_EQ(store.firstSlots[0], 0);
    EXPECT_EQ(store.pointCounts[0], 20);  // the store fills before the budget of 19 is used
    // Samples are one time unit apart whatever the steps were, so slot s lies at 1 + s.
    for (int s = 0; s < 20; ++s) {
        EXPECT_NEAR(store.slotPoint(0, s)[0], 1.0f + s, 1e-4) << s;
        EXPECT_FLOAT_EQ(store.slotSpeeds[0][s], 1.0f);
    }
}

TEST(FlowIntegration, SolidBodyRotationStaysOnItsCircle) {
    RotatingField tf;
    vtCStreamLine lines(tf.field.get());
    lines.setMaxStepSize(2.0);  // at most 0.2 rad a step at radius 10
    // 400 points at the interval of 0.05 set below come to about 20 units of time.
    lines.setMaxPoints(400);
    lines.setSamplingInterval(0.05f);
    PointList points;
    StepList steps;
    PointInfo seed;
    seed.phyCoord.Set(30, 20, 5);
    EXPECT_EQ(lines.computeFieldLine(FORWARD, STEADY, points, steps, seed), 1);
    double turned = 0.0;
    // Steps are times, and at 1 radian per unit of time their sum is the angle turned: 19 / 6.283
    // is just over three turns.
    for (size_t i = 0; i < steps.size(); ++i) turned += steps[i];
    EXPECT_GT(turned, 19.0);  // about three turns
    // Fourth-order local error of a step of angle a is about a^5 / 120 of
    // the radius; summed over the steps taken.
    double bound = 0.0;
    // For a step of 0.2 this adds 10 * 0.00032 / 120, about 2.7e-5, so a hundred such steps allow
    // less than 0.003 on a radius of 10.
    for (float h : steps) bound += 10.0 * std::pow(double(h), 5) / 120.0;
    bound += 1e-4;  // float positions
    for (const VECTOR3& p : points) {
        double r = std::hypot(p[0] - 20.0, p[1] - 20.0);
        EXPECT_NEAR(r, 10.0, bound);
        EXPECT_EQ(p[2], 5.0f);
    }
}

// A line whose store takes only a few points stops once the steps a redo can no longer take
// back give them: its steps begin the unbounded line's, the stored points are the same.
TEST(FlowIntegration, ALineStopsWhenItsStoreIsFull) {
    RotatingField tf;
    vtCStreamLine lines(tf.field.get());
    lines.setMaxStepSize(2.0);
    lines.setMaxPoints(400);
    lines.setSamplingInterval(0.05f);
    PointInfo seed;
    seed.phyCoord.Set(30, 20, 5);
    PointList all, few;
    StepList allSteps, fewSteps;
    ASSERT_EQ(lines.computeFieldLine(FORWARD, STEADY, all, allSteps, seed), 1);
    // The 30 limits the samples the store can still take. At 0.05 apart they cover 1.5 units of
    // time, against about 20 for the line above.
    ASSERT_EQ(lines.computeFieldLine(FORWARD, STEADY, few, fewSteps, seed, 30), 1);
    // Also keeps the loop below inside allSteps, as the short line has fewer steps.
    ASSERT_LT(fewSteps.size(), allSteps.size() / 4);
    for (size_t i = 0; i < fewSteps.size(); ++i) {
        EXPECT_EQ(fewSteps[i], allSteps[i]) << i;
        EXPECT_EQ(few[i + 1][0], all[i + 1][0]) << i;
        EXPECT_EQ(few[i + 1][1], all[i + 1][1]) << i;
    }
    // The last step is left out of standing because a redo could still take it back. The steps
    // before it must already give 30 samples, and with one step fewer they must not. Writing i + 1
    // < size avoids the wrap-around that size - 1 has on an empty list.
    ResampleCount standing(0.05f, 30), stepEarlier(0.05f, 30);
    for (size_t i = 0; i + 1 < fewSteps.size(); ++i) standing.add(fewSteps[i]);
    EXPECT_TRUE(standing.full());
    for (size_t i = 0; i + 2 < fewSteps.size(); ++i) stepEarlier.add(fewSteps[i]);
    EXPECT_FALSE(stepEarlier.full());  // not a step later than needed

    // 31 slots are the seed and the 30 samples after it.
    FlowLineData a(1, 31, true, 1, false), b(1, 31, true, 1, false);
    lines.SampleFieldline(&a, 0, 1, all, allSteps, 0.0f, true, 1);
    lines.SampleFieldline(&b, 0, 1, few, fewSteps, 0.0f, true, 1);
    EXPECT_EQ(a.pointCounts[0], 31);
    EXPECT_EQ(b.pointCounts[0], 31);
    // Compared exactly and not within a tolerance: both lines took the same steps, so stopping
    // early must not change a single stored value.
    for (int s = 0; s < 31; ++s)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(a.slotPoint(0, s)[c], b.slotPoint(0, s)[c]) << s;
}

// The grids reach x = 8 but the region ends at 4.5, so it is the region's edge that ends the line
// and not a lack of data.
TEST(FlowIntegration, LineLeavingTheRegionEndsFlaggedWithAMarker) {
    const float lo[3] = {0, 0, 0}, hi[3] = {8, 4, 4};
    const std::function<float(float, float, float)> f[3] = {constant(1), constant(0), constant(0)};
    const float regionHi[3] = {4.5f, 4, 4};
    const int dims[3] = {9, 8, 8};  // cell 0.5
    TestField tf(lo, hi, 5, f, lo, regionHi, dims);
    vtCStreamLine lines(tf.field.get());
    // Step sizes are in cells: 2 cells of 0.5 at speed 1 make a step of 1. From x = 1 the line
    // passes 2, 3 and 4 and leaves at 5, which makes five points with the last one outside.
    lines.setInitialStepSize(2.0);  // steps of 1
    lines.setMaxStepSize(2.0);
    lines.setBackwardTracing(false);
    const float seed[3] = {1, 2, 2};
    lines.setSeedPoints(seed, 1, 0.0f);
    FlowLineData store(1, 20, false, 1, false);
    lines.computeStreamLine(0.0f, &store);
    ASSERT_EQ(store.pointCounts[0], 5);
    for (int s = 0; s < 4; ++s) EXPECT_NEAR(store.slotPoint(0, s)[0], 1.0f + s, 1e-5) << s;
    EXPECT_GT(store.slotPoint(0, 4)[0], 4.5f);  // the first position outside
    EXPECT_EQ(store.endFlags[0], kLastIsExit);
    // The marker goes into the slot after the last point, and the points count does not include
    // it.
    EXPECT_EQ(store.slotPoint(0, 5)[0], kEndMarker);
}

// The speed of 1e-5 is below the cutoff of 1e-3, so the line moves neither way. Its seed sits in
// slot 10, the middle of 20, and being both first and last point it carries both flags.
TEST(FlowIntegration, StationarySeedGivesTheSeedAlone) {
    const float lo[3] = {0, 0, 0}, hi[3] = {4, 4, 4};
    const std::function<float(float, float, float)> f[3] = {constant(1e-5f), constant(0),
                                                            constant(0)};
    const int dims[3] = {4, 4, 4};
    TestField tf(lo, hi, 3, f, lo, hi, dims);
    vtCStreamLine lines(tf.field.get());
    lines.setStationaryCutoff(1e-3);
    const float seed[3] = {2, 2, 2};
    lines.setSeedPoints(seed, 1, 0.0f);
    FlowLineData store(1, 20, false, 0, false);
    lines.computeStreamLine(0.0f, &store);
    EXPECT_EQ(store.firstSlots[0], 10);
    EXPECT_EQ(store.pointCounts[0], 1);
    EXPECT_EQ(store.endFlags[0], kFirstIsExit | kLastIsExit);
    EXPECT_EQ(store.slotPoint(0, 11)[0], 0.0f);  // no marker after it
}

namespace {

// Gives the seed's speed once, then an infinite speed: every later step is
// refused as too large.
class RefusingGrid : public RegularGrid {
  public:
    RefusingGrid(const size_type n[3], const size_type mn[3], const size_type mx[3],
                 const float e[6], const bool p[3], float** b)
        : RegularGrid(n, mn, mx, e, p, b, false) {}
    // Ignores the position and goes by the number of calls so far: the first gives 1, the later
    // ones infinity.
    float GetValue(float, float, float) const override {
        return calls++ == 0 ? 1.0f : std::numeric_limits<float>::infinity();
    }
    // Mutable because GetValue is const and still has to count.
    mutable int calls = 0;
};

}  // namespace

TEST(FlowIntegration, FortyRefusalsRepeatThePosition) {
    typedef RegularGrid::size_type st;
    const st n[3] = {2, 2, 2}, mn[3] = {0, 0, 0}, mx[3] = {1, 1, 1};
    const float e[6] = {0, 0, 0, 4, 4, 4};
    const bool p[3] = {false, false, false};
    // Eight zeros for the 2 * 2 * 2 voxels. They fill the block the base class expects, while the
    // values come from the override.
    float** blocks = new float* [1] { new float[8]() };
    RefusingGrid grid(n, mn, mx, e, p, blocks);
    RegularGrid* xs[1] = {&grid};
    CartesianGrid* region = new CartesianGrid(4, 4, 4, false, false, false, nullptr);
    VECTOR3 a(0, 0, 0), b(4, 4, 4);
    region->SetRegionExtents(a, b);
    // Just the x component has a grid; y and z are passed as null.
    CVectorField field(region, new Solution(xs, nullptr, nullptr, 1, p), 1);
    vtCStreamLine lines(&field);
    PointList points;
    StepList steps;
    PointInfo seed;
    seed.phyCoord.Set(2, 2, 2);
    lines.computeFieldLine(FORWARD, STEADY, points, steps, seed);
    ASSERT_GE(points.size(), 2u);
    EXPECT_EQ(points[1][0], points[0][0]);
    // Each refusal cuts the step to a tenth, so 40 of them turn 1 into 1e-40. A float can still
    // hold that, but adding it to 2 changes nothing, and the second point equals the first.
    EXPECT_FLOAT_EQ(steps[0], float(std::pow(0.1, 40)));
}

// Runs the tracer without a usable field, seed or store. Several calls have nothing to compare
// afterwards: it is enough that they return.
TEST(FlowIntegration, BadInputFailsWithoutACrash) {
    CVectorField empty;
    vtCStreamLine lines(&empty);
    const float seeds[6] = {1, 1, 1, NAN, 0, 0};
    lines.setSeedPoints(seeds, 2, 0.0f);
    FlowLineData store(2, 10, true, 0, false);
    lines.computeStreamLine(0.0f, &store);
    EXPECT_EQ(store.pointCounts[0], 1);
    // With 10 slots and tracing both ways the seed is in slot 5, so slot 6 is the one right after
    // it.
    EXPECT_EQ(store.slotPoint(0, 6)[0], kEndMarker);

    PointList points;
    StepList steps;
    PointInfo nanSeed;
    nanSeed.phyCoord.Set(NAN, 0, 0);
    // A seed that is not a number is reported by -1, where a traced line gives 1.
    EXPECT_EQ(lines.computeFieldLine(FORWARD, STEADY, points, steps, nanSeed), -1);

    FlowLineData none(1, 0, false, 0, false);
    lines.computeStreamLine(0.0f, &none);  // no room at all
    vtCStreamLine noField(nullptr);
    noField.setSeedPoints(seeds, 2, 0.0f);
    noField.computeStreamLine(0.0f, &store);
}
