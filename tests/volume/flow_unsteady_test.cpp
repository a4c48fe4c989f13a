/*
 * Checks how particles are carried through a flow over time and recorded as lines. The flow is
 * uniform and constant, so a particle's x grows by exactly the elapsed time and expected positions
 * follow by hand. A vtCStreakLine takes its sampling interval and seeds first, then execute
 * advances it one unit of time per call and writes into a PathLineData. Messages on stderr are
 * compared in full.
 */
#include <gtest/gtest.h>

#include <string>

#include "volume/flow/TimeVaryingFieldLine.h"
#include "volume/flow_grid_support.h"

using namespace OSUFlow;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Uniform flow u = 1 in both of two slots; x >= 8 is missing. Time runs
// from 0 to 10 over the two slots.
struct SteadyTwoSlots {
    std::unique_ptr<RegularGrid> u, zero;
    RegularGrid* xs[2];
    RegularGrid* ys[2];
    // Declared last and so destroyed first, before the grids and pointer arrays it was built from.
    std::unique_ptr<CVectorField> field;

    // regionMaxX limits the region only; the grid always reaches x = 10, so a smaller value makes
    // particles leave while data still exists.
    explicit SteadyTwoSlots(float regionMaxX) {
        const float lo[3] = {0, 0, 0}, hi[3] = {10, 4, 4};
        const float missing = 9999.0f;
        // Nodes are one unit apart in x, so those at 8, 9 and 10 hold the missing value.
        u = makeFlowGrid(
            11, 5, 5, lo, hi, [](float x, float, float) { return x >= 8.0f ? 9999.0f : 1.0f; },
            &missing);
        zero = makeFlowGrid(
            11, 5, 5, lo, hi, [](float, float, float) { return 0.0f; }, &missing);
        // One grid serves both slots, so interpolating in time changes nothing.
        xs[0] = xs[1] = u.get();
        ys[0] = ys[1] = zero.get();
        const bool periodic[3] = {false, false, false};
        Solution* s = new Solution(xs, ys, nullptr, 2, periodic);
        s->firstTimeStep = 0;
        s->lastTimeStep = 10;
        s->slotSpacing = 10;
        const int corner[3] = {10, 4, 4};
        CartesianGrid* region = new CartesianGrid(20, 8, 8, false, false, false, corner);
        VECTOR3 a(0, 0, 0), b(regionMaxX, 4, 4);
        region->SetRegionExtents(a, b);
        field.reset(new CVectorField(region, s, 2));
    }
};

// The last used slot is the first plus the count less one, so the line needs at least one point.
float lastX(const PathLineData& paths, int line) {
    return paths.slotPoint(line, paths.firstSlots[line] + paths.pointCounts[line] - 1)[0];
}

}  // namespace

TEST(FlowUnsteady, ParticlesAdvanceAndMissingStartsAreDropped) {
    SteadyTwoSlots f(10.0f);
    vtCStreakLine streak(f.field.get());
    streak.setSamplingInterval(0.25f);
    const float seeds[6] = {1, 2, 2, 9, 2, 2};  // the second starts on missing data
    streak.setSeedPoints(seeds, 2, 0.0f);
    // Four slots per unit of time match the sampling interval of 0.25, giving each sample its own
    // slot.
    PathLineData paths(2, 64, true, 1, false, 0, 4.0f);
    streak.execute(0.0f, &paths, true, false);
    EXPECT_EQ(streak.liveParticleCount(), 1);
    ASSERT_NE(paths.getPointAtTime(0, 1.0f), nullptr);
    EXPECT_NEAR(paths.getPointAtTime(0, 1.0f)[0], 2.0f, 1e-4);
    EXPECT_NEAR(paths.getPointAtTime(0, 0.5f)[0], 1.5f, 1e-4);
    EXPECT_EQ(paths.pointCounts[1], 0);  // ends where it began

    // This call carries on from the positions reached at time 1, so x goes from 2 to 3.
    streak.execute(1.0f, &paths, false, false);
    EXPECT_NEAR(paths.getPointAtTime(0, 2.0f)[0], 3.0f, 1e-4);
    EXPECT_EQ(paths.getNumLinesAtTime(2.0f), 0);  // no line was inserted
}

TEST(FlowUnsteady, ExitPointsAreKeptOrOmitted) {
    for (bool omit : {false, true}) {
        SteadyTwoSlots f(1.6f);
        vtCStreakLine streak(f.field.get());
        streak.setSamplingInterval(0.25f);
        // From x = 1, quarter steps give 1.25, 1.5 and 1.75, so the particle crosses the boundary
        // at 1.6 between two samples.
        const float seed[3] = {1, 2, 2};
        streak.setSeedPoints(seed, 1, 0.0f);
        PathLineData paths(1, 64, false, 1, false, 0, 4.0f);
        CaptureStderr();
        streak.execute(0.0f, &paths, true, omit);
        EXPECT_EQ(GetCapturedStderr(), "All unsteady flow lines have exited region.");
        // When omitted, the last point is still inside; otherwise the line keeps the first one
        // beyond the boundary.
        if (omit) EXPECT_LE(lastX(paths, 0), 1.6f);
        else EXPECT_GT(lastX(paths, 0), 1.6f);
    }
}

TEST(FlowUnsteady, FieldLineAdvectionMessages) {
    SteadyTwoSlots f(10.0f);
    vtCStreakLine streak(f.field.get());
    // No point is ever written to this store, so there is nothing to carry to step 1.
    FlowLineData lines(1, 10, false, 1, false);
    std::vector<FlowLineData*> perStep = {&lines, &lines};
    CaptureStderr();
    streak.advectFLAPoints(0.0f, 1, perStep, true);
    EXPECT_EQ(GetCapturedStderr(), "No field lines remain in region\nat time step 1");

    PointList one = {VECTOR3(20, 2, 2)};
    StepList none;
    CaptureStderr();
    EXPECT_EQ(streak.SampleFLALine(perStep, 0, 1, 3, 0, 1, one, none, -1, 0.0f), 0.0f);
    EXPECT_EQ(GetCapturedStderr(), "Seed for flow line 3\nis outside of region");
}

TEST(FlowUnsteady, SeedsFromPathLinesThatCoverTheTime) {
    SteadyTwoSlots f(10.0f);
    vtCStreakLine streak(f.field.get());
    PathLineData paths(3, 40, false, 1, false, 0, 1.0f);
    paths.insertSeedAtTime(0, 2.0f, 1, 1, 1);
    paths.setPointAtTime(0, 3.0f, 2, 1, 1);
    paths.insertSeedAtTime(1, 5.0f, 4, 1, 1);
    EXPECT_EQ(streak.addSeeds(3.0f, &paths), 1);  // the second starts later
    EXPECT_EQ(streak.getSeedCount(), 1);
}
