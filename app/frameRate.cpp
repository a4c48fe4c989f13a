/*
 * Counts calls and, once a second or more has passed, divides them by the elapsed time: 90 calls
 * in 1.5 seconds give 60, returned until the next update.
 */
#include "app/frameRate.h"

#include <cstdint>

#include "util/BenchmarkTimer.h"

float gFPS = 0;

namespace {

std::uint32_t frames = 0;
float last_time = 0;
float last_rate = 0;

}  // namespace

float CalculateFrameRate(float now) {
    ++frames;
    if (now - last_time >= 1.0f) {
        last_rate = float(frames) / (now - last_time);
        frames = 0;
        last_time = now;
    }
    return last_rate;
}

float CalculateFrameRate() { return CalculateFrameRate(gBenchmarkTimer.TotalTime()); }

void reset_frame_rate_meter() {
    frames = 0;
    last_time = 0;
    last_rate = 0;
}
