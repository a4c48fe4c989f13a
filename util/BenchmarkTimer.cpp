/*
 * Measures frame steps and total running time from readings of a steady clock. Reset sets the
 * origin and has to come before the first Tick, since the constructor leaves the stored instants
 * at zero rather than at the current time. Tick then computes the step that DeltaTime returns.
 */
#include "util/BenchmarkTimer.h"

#include <chrono>

BenchmarkTimer gBenchmarkTimer;

BenchmarkTimer::BenchmarkTimer()
    : tickFactor(1e-6),
      deltaTime(0),
      resetInstant(0),
      stopInstant(0),
      previousTick(0),
      lastTick(0),
      pausedTotal(0),
      stopped(false) {}

int64_t BenchmarkTimer::now() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void BenchmarkTimer::Reset() {
    resetInstant = now();
    previousTick = resetInstant;
    lastTick = resetInstant;
    stopInstant = 0;
    pausedTotal = 0;
    deltaTime = 0;
    stopped = false;
}

void BenchmarkTimer::Stop() {
    // A second Stop must not move stopInstant, or the pause would lose its first part.
    if (stopped) return;
    stopInstant = now();
    stopped = true;
}

void BenchmarkTimer::Start() {
    if (!stopped) return;
    int64_t t = now();
    pausedTotal += t - stopInstant;
    // Without this the next Tick would count the pause in deltaTime.
    previousTick = t;
    stopInstant = 0;
    stopped = false;
}

void BenchmarkTimer::Tick() {
    if (stopped) {
        deltaTime = 0;
        return;
    }
    int64_t t = now();
    lastTick = t;
    deltaTime = (t - previousTick) * tickFactor;
    if (deltaTime < 0) deltaTime = 0;
    previousTick = t;
}

float BenchmarkTimer::DeltaTime() const { return static_cast<float>(deltaTime); }

// Reset at 0 s, Stop at 3, Start at 5 and Tick at 6 give 6 - 0 - 2 = 4 s.
float BenchmarkTimer::TotalTime() const {
    int64_t end = stopped ? stopInstant : lastTick;
    return static_cast<float>((end - resetInstant - pausedTotal) * tickFactor);
}
