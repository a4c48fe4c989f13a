/*
 * Checks the storage of computed lines, in which each line has a fixed number of slots and a first
 * slot and point count that mark the used part. FlowLineData addresses a point by its offset from
 * the seed slot, negative for upstream; PathLineData turns a time into a slot. Writes widen the
 * used part, setting an end shortens it, and what falls outside the slots is refused or clamped.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "volume/flow/FlowLineData.h"

using namespace OSUFlow;

TEST(FlowLineStore, SeedSlotAndRoomPerDirection) {
    // Direction 1 puts the seed in the first slot and -1 in the last, leaving the whole capacity
    // to one side. Direction 0 puts it at capacity / 2 rounded down, while the room on either side
    // is half rounded up: 21 gives slot 10 and room 11.
    struct Case {
        int capacity, direction, seedSlot, back, forward;
    } cases[] = {
        {20, 0, 10, 10, 10}, {21, 0, 10, 11, 11}, {20, 1, 0, 0, 20},
        {20, -1, 19, 20, 0}, {1, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        FlowLineData store(2, c.capacity, false, c.direction, false);
        EXPECT_EQ(store.seedSlot, c.seedSlot) << c.capacity << " " << c.direction;
        EXPECT_EQ(store.getMaxLength(-1), c.back) << c.capacity << " " << c.direction;
        EXPECT_EQ(store.getMaxLength(1), c.forward) << c.capacity << " " << c.direction;
    }
}

TEST(FlowLineStore, PointsExtendTheLineBothWays) {
    FlowLineData store(1, 20, true, 0, false);
    // A first slot of -1 marks a line without points.
    EXPECT_EQ(store.firstSlots[0], -1);
    store.setFlowPoint(0, 0, 1, 2, 3);
    EXPECT_EQ(store.firstSlots[0], 10);
    EXPECT_EQ(store.pointCounts[0], 1);
    // Offset -2 from seed slot 10 is slot 8. The count becomes 3 because it spans slots 8 to 10,
    // the unwritten slot 9 included.
    store.setFlowPoint(0, -2, 0, 0, 0);
    EXPECT_EQ(store.firstSlots[0], 8);
    EXPECT_EQ(store.pointCounts[0], 3);
    store.setFlowPoint(0, 3, 0, 0, 0);
    EXPECT_EQ(store.pointCounts[0], 6);  // slots 8 to 13
    // The end is the last offset kept: offset 1 is slot 11, leaving slots 8 to 11.
    store.setFlowEnd(0, 1);
    EXPECT_EQ(store.pointCounts[0], 4);
}

TEST(FlowLineStore, WritersStopAtTheCapacity) {
    FlowLineData store(1, 20, true, 0, false);
    store.setFlowPoint(0, 0, 1, 1, 1);
    EXPECT_FALSE(store.setFlowPoint(0, 10, 5, 5, 5));   // slot 20
    EXPECT_FALSE(store.setFlowPoint(0, -11, 5, 5, 5));  // slot -1
    EXPECT_FALSE(store.setFlowPoint(1, 0, 5, 5, 5));    // no such line
    EXPECT_FALSE(store.setSpeed(0, 10, 1.0f));
    EXPECT_TRUE(store.setFlowPoint(0, 9, 5, 5, 5));
    // Slots 10 to 19 are in use; the refused writes above left no trace in the count.
    EXPECT_EQ(store.pointCounts[0], 10);
    // An end past the capacity is clamped, so first slot plus count never exceeds 20.
    store.setFlowEnd(0, 50);
    EXPECT_EQ(store.firstSlots[0] + store.pointCounts[0], 20);

    FlowLineData empty(0, 0, true, 0, true);
    EXPECT_EQ(empty.getNumLines(), 0);
    EXPECT_FALSE(empty.setFlowPoint(0, 0, 1, 1, 1));
}

TEST(FlowLineStore, ScaleKeepsMarkersAndUnitScaleIsExact) {
    FlowLineData store(1, 8, false, 1, false);
    const float odd = 0.1f + 1e-7f;
    store.setFlowPoint(0, 0, odd, 2, 3);
    store.setFlowPoint(0, 1, -1e30f, 0, 0);
    store.setFlowPoint(0, 2, 1e30f, 0, 0);
    FlowLineData* copy = store.clone();
    const float unit[3] = {1, 1, 1};
    copy->scaleLines(unit);
    // Compares all 8 slots bit by bit, so clone has to copy the unwritten ones too.
    EXPECT_EQ(0, std::memcmp(copy->slotPoints[0], store.slotPoints[0], sizeof(float) * 3 * 8));
    const float scale[3] = {2, 3, 4};
    copy->scaleLines(scale);
    EXPECT_FLOAT_EQ(copy->slotPoint(0, 0)[0], 2 * odd);
    EXPECT_FLOAT_EQ(copy->slotPoint(0, 0)[2], 12);
    // Markers are recognised by their exact value in x; scaled to 2e30 they would read as ordinary
    // points.
    EXPECT_EQ(copy->slotPoint(0, 1)[0], -1e30f);
    EXPECT_EQ(copy->slotPoint(0, 2)[0], 1e30f);
    delete copy;
}

TEST(FlowLineStore, ResampleSpreadsOverValidPoints) {
    FlowLineData store(1, 12, false, 1, false);
    for (int k = 0; k < 10; ++k) store.setFlowPoint(0, k, float(k), 0, 0);
    store.setFlowPoint(0, 4, -1e30f, 0, 0);  // a marker is skipped
    int idx[16];
    // Ten points less one marker leave 9. A request for more returns each valid point once instead
    // of repeating some.
    EXPECT_EQ(store.resampleFieldLines(idx, 16, 0), 9);
    const int all[9] = {0, 1, 2, 3, 5, 6, 7, 8, 9};
    for (int j = 0; j < 9; ++j) EXPECT_EQ(idx[j], all[j]);

    EXPECT_EQ(store.resampleFieldLines(idx, 3, 0), 3);
    EXPECT_EQ(idx[0], 0);
    // With fewer places than points, the first and last valid points are still included.
    EXPECT_EQ(idx[2], 9);

    // Exit points at either end are left out of the choice, so 9 falls to 7 and the indices run
    // from 1 to 8.
    store.addEndFlag(0, kFirstIsExit | kLastIsExit);
    EXPECT_EQ(store.resampleFieldLines(idx, 16, 0), 7);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[6], 8);
}

TEST(FlowLineStore, RealignMovesPointsToTheFront) {
    FlowLineData store(1, 6, false, 1, false);
    store.setFlowPoint(0, 0, -1e30f, 0, 0);
    store.setFlowPoint(0, 1, 1, 1, 1);
    store.setFlowPoint(0, 2, 2, 2, 2);
    store.setFlowPoint(0, 3, 1e30f, 0, 0);
    store.realignFlowLines();
    EXPECT_EQ(store.slotPoint(0, 0)[0], 1);
    EXPECT_EQ(store.slotPoint(0, 1)[0], 2);
    // The leading -1e30 and the trailing 1e30 are both dropped from the count, not just moved.
    EXPECT_EQ(store.pointCounts[0], 2);
}

TEST(PathLineStore, SlotsByTime) {
    // The last two arguments are the start time and the slots per unit of time, so time t lands in
    // slot 2 * t.
    PathLineData paths(3, 10, true, 1, false, 0, 2.0f);
    EXPECT_TRUE(paths.insertSeedAtTime(7, 1.0f, 0, 0, 0));  // slot 2
    EXPECT_EQ(paths.seedIndices[0], 7);
    paths.setPointAtTime(0, 1.5f, 1, 0, 0);
    paths.setPointAtTime(0, 2.0f, 2, 0, 0);
    EXPECT_EQ(paths.firstSlots[0], 2);
    EXPECT_EQ(paths.pointCounts[0], 3);
    ASSERT_NE(paths.getPointAtTime(0, 2.0f), nullptr);
    EXPECT_EQ(paths.getPointAtTime(0, 2.0f)[0], 2);
    // Time 3 is slot 6, within the capacity but past the used slots 2 to 4, hence null.
    EXPECT_EQ(paths.getPointAtTime(0, 3.0f), nullptr);
    EXPECT_EQ(paths.getNumLinesAtTime(1.0f), 1);
    EXPECT_EQ(paths.getNumLinesAtTime(3.0f), 0);

    paths.setFlowEndAtTime(0, 2.0f);  // the last written slot leaves the line
    EXPECT_EQ(paths.pointCounts[0], 2);
    EXPECT_EQ(paths.getPointAtTime(0, 2.0f), nullptr);

    EXPECT_FALSE(paths.setPointAtTime(0, 100.0f, 1, 1, 1));  // beyond the capacity
    EXPECT_FALSE(paths.setPointAtTime(5, 1.0f, 1, 1, 1));
}
