// The frame-rate meter with the clock given by the test.
#include <gtest/gtest.h>

#include "app/frameRate.h"

TEST(FrameRate, ZeroUntilTheFirstWholeSecondThenFramesPerInterval) {
    reset_frame_rate_meter();
    // One frame every 0.1 s: nine frames before the first second give 0.
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(CalculateFrameRate(0.1f * i), 0.0f) << i;
    EXPECT_NEAR(CalculateFrameRate(1.0f), 10.0f, 1e-3);  // ten frames in 1.0 s
    // The rate holds until the next interval is whole: 3 frames in the 1.5 s from 1.0 to 2.5.
    EXPECT_NEAR(CalculateFrameRate(1.5f), 10.0f, 1e-3);
    EXPECT_NEAR(CalculateFrameRate(1.9f), 10.0f, 1e-3);
    EXPECT_NEAR(CalculateFrameRate(2.5f), 3.0f / 1.5f, 1e-3);
    reset_frame_rate_meter();
    EXPECT_EQ(CalculateFrameRate(0.5f), 0.0f);
}
