/*
 * Drives VaporFlow from end to end on a wind that is the same everywhere, so that the right lines
 * are known beforehand. The calls follow a fixed course: data into the DataMgr, component names,
 * region and step scales into the flow, then seeds, then a Gen or Extend call that fills a line
 * store. Positions are in grid indices, not degrees. Other tests look at step sizes, at the
 * messages on stderr about seeds outside the region, and at input for which the calls return
 * false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "volume/DataMgr.h"
#include "volume/flow/VaporFlow.h"

using namespace OSUFlow;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A uniform wind from the west (u = 10, v = 0, w = 0) on 11 x 11 points
// and three levels.
tagUniversalModelTemporalData uniform(double value) {
    tagUniversalModelTemporalData t;
    for (int level : {1000, 850, 500}) {
        micaps_data4 g;
        g.nx = g.ny = 11;
        g.lon_start = 100;
        g.lon_step = 1;
        g.lon_end = 110;
        g.lat_start = 20;
        g.lat_step = 1;
        g.lat_end = 30;
        g.level = level;
        // 121 is the 11 * 11 points set above; the size and the loop below have to change along
        // with nx and ny.
        double* v = static_cast<double*>(std::malloc(sizeof(double) * 121));
        for (int i = 0; i < 121; ++i) v[i] = value;
        g.set_gridPtr(v);
        t.grids.push_back(g);
        t.levels.push_back(level);
    }
    t.level_count = 3;
    return t;
}

// The manager stands before the flow because members are built in that order and destroyed in
// reverse: the flow holds the manager's address and so goes first.
struct UniformFlow {
    DataMgr manager;
    VaporFlow flow{&manager};
    UniformFlow() {
        const double rake[4] = {100, 110, 20, 30};
        manager.SetVectorFieldData(uniform(10), uniform(0), uniform(0), rake, 100);
        flow.SetSteadyFieldComponents("U", "V", "W");
        // The upper indices are inclusive: 10, 10 and 2 are the last of 11 columns, 11 rows and 3
        // levels. The local box repeats the same bounds as coordinates.
        const size_t lo[3] = {0, 0, 0}, hi[3] = {10, 10, 2};
        const double local[6] = {0, 0, 0, 10, 10, 2};
        flow.SetLocalRegion(0, 0, lo, hi, local);
        flow.integrationAccuracy = 0.5f;
        flow.ScaleSteadyTimeStepSizes(0.02, 1.0);
    }
};

}  // namespace

// Step factors depend on the accuracy and the three sizes passed in, so no manager is needed. Each
// end of the accuracy range is checked once.
TEST(FlowFacade, StepFactorsFromAccuracy) {
    VaporFlow flow(nullptr);
    const double s[3] = {1, 2, 4}, equal[3] = {2, 2, 2};
    flow.integrationAccuracy = 0.0f;
    EXPECT_DOUBLE_EQ(flow.getInitStepSize(s), 4.0);
    EXPECT_DOUBLE_EQ(flow.getMaxStepSize(s), 10.0);
    flow.integrationAccuracy = 1.0f;
    // Written as a float turned into a double because 0.01f differs from 0.01 by about 2e-10, more
    // than EXPECT_DOUBLE_EQ lets pass.
    EXPECT_DOUBLE_EQ(flow.getInitStepSize(equal), double(0.01f));
    EXPECT_DOUBLE_EQ(flow.getMaxStepSize(equal), 0.25);
}

TEST(FlowFacade, DistributionNamesWithoutBias) {
    VaporFlow flow(nullptr);
    flow.SetSteadyFieldComponents("0", "V", "W");
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    // With a bias of 0 the U names passed here are not kept: the three axes report V, the first
    // steady component that is not "0".
    flow.SetDistributedSeedPoints(lo, hi, 10, "U", "U", "U", 0.0f, 0);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(flow.seedDistributionName(a), "V");
}

TEST(FlowFacade, UniformWindGivesStraightLinesAlongIt) {
    UniformFlow f;
    const double lo[3] = {2, 2, 1}, hi[3] = {6, 8, 1};
    const size_t counts[3] = {2, 3, 1};
    // Two seeds in x, three in y and one in z give 2 * 3 * 1 = 6 lines, the number the store below
    // is made for.
    f.flow.SetRegularSeedPoints(lo, hi, counts);
    f.flow.integrationDirection = 0;
    FlowLineData lines(6, 21, true, 0, false);
    ASSERT_TRUE(f.flow.GenStreamLines(0, &lines, 1));
    for (int i = 0; i < 6; ++i) {
        // A line fills a run of slots: starting at slot 3 with 15 points, it ends at 3 + 15 - 1 =
        // 17.
        const int first = lines.firstSlots[i], last = first + lines.pointCounts[i] - 1;
        ASSERT_GT(lines.pointCounts[i], 5) << i;
        const float* seed = lines.slotPoint(i, lines.seedSlot);
        // Lower than any position in the region, so the first point passes the comparison.
        float previous = -1e30f;
        for (int s = first; s <= last; ++s) {
            const float* p = lines.slotPoint(i, s);
            // A marker slot holds no position, and comparing it would break the rising order of x.
            if (isMarker(p[0])) continue;
            EXPECT_FLOAT_EQ(p[1], seed[1]);
            EXPECT_FLOAT_EQ(p[2], seed[2]);
            EXPECT_GT(p[0], previous);  // eastwards, slot after slot
            previous = p[0];
        }
    }
}

TEST(FlowFacade, DirectionAndSeedCensus) {
    UniformFlow f;
    f.flow.integrationDirection = 1;
    // Three seeds of x, y, z: the first lies inside the region of 0 to 10, the second has x = 50
    // and the third x = 1e30. One good seed is enough for the call to succeed.
    const float seeds[9] = {5, 5, 1, 50, 5, 1, 1e30f, 0, 0};
    FlowLineData lines(3, 21, false, 0, false);
    CaptureStderr();
    ASSERT_TRUE(f.flow.GenStreamLinesNoRake(&lines, seeds));
    EXPECT_EQ(GetCapturedStderr(), "Only 1 of 3 seeds are in region\nat timestep 0:");
    EXPECT_EQ(lines.firstSlots[0], lines.seedSlot);  // the backward half holds only the seed
    EXPECT_GT(lines.pointCounts[0], 1);

    // The same two outside seeds without the good one: now the call returns false and writes a
    // different message.
    const float outside[6] = {50, 5, 1, 1e30f, 0, 0};
    FlowLineData two(2, 21, false, 0, false);
    CaptureStderr();
    EXPECT_FALSE(f.flow.GenStreamLinesNoRake(&two, outside));
    EXPECT_EQ(GetCapturedStderr(), " No seed points are in region at timestep 0");
}

// Each call here must report failure by returning false: a manager without data, a rake beyond the
// region, and a missing line store.
TEST(FlowFacade, BadInputFails) {
    DataMgr empty;
    VaporFlow flow(&empty);
    flow.SetSteadyFieldComponents("U", "V", "W");
    const float seeds[3] = {1, 1, 1};
    FlowLineData lines(1, 10, false, 0, false);
    EXPECT_FALSE(flow.GenStreamLinesNoRake(&lines, seeds));
    EXPECT_FALSE(flow.GenStreamLines(0, &lines, 1));

    UniformFlow f;
    f.flow.SetSteadyFieldComponents("U", "V", "W");
    const double lo[3] = {20, 20, 0}, hi[3] = {30, 30, 2};  // a rake outside the data
    f.flow.SetDistributedSeedPoints(lo, hi, 4, "U", "V", "W", 1.0f, 0);
    FlowLineData four(4, 10, false, 0, false);
    // Captured just to keep the test output quiet; the wording is not compared.
    CaptureStderr();
    EXPECT_FALSE(f.flow.GenStreamLines(0, &four, 1));
    GetCapturedStderr();
    // The seed at 1, 1, 1 is inside the region, so the null store is the reason for the failure.
    EXPECT_FALSE(f.flow.GenStreamLinesNoRake(nullptr, seeds));
}

TEST(FlowFacade, PathLinesFollowTheWindOverListedSteps) {
    UniformFlow f;
    // The times a path line may start from or end at. The run from 0 to 4 uses both, while an end
    // of 7 is refused below.
    const int steps[2] = {0, 4};
    f.flow.SetUnsteadyTimeSteps(steps, 2);
    f.flow.SetUnsteadyFieldComponents("U", "V", "W");
    // A wind of 10 times 0.1 moves a point 1 column per time step, so the seed put at x = 1 at
    // time 0 is at 1 + 4 = 5 at time 4.
    f.flow.ScaleUnsteadyTimeStepSizes(0.1, 1.0);
    PathLineData paths(1, 16, false, 1, false, 0, 1.0f);
    paths.insertSeedAtTime(0, 0.0f, 1, 5, 1);
    CaptureStderr();
    ASSERT_TRUE(f.flow.ExtendPathLines(&paths, 0, 4, false));
    GetCapturedStderr();
    ASSERT_NE(paths.getPointAtTime(0, 4.0f), nullptr);
    EXPECT_NEAR(paths.getPointAtTime(0, 4.0f)[0], 5.0f, 1e-3);  // 1 column per step
    EXPECT_FLOAT_EQ(paths.getPointAtTime(0, 4.0f)[1], 5.0f);
    EXPECT_FALSE(f.flow.ExtendPathLines(&paths, 0, 7, false));  // 7 is not a listed step
}
