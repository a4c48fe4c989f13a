#ifndef TALVIX_UTIL_BENCHMARKTIMER_H
#define TALVIX_UTIL_BENCHMARKTIMER_H

#include <cstdint>

// Frame timer in microseconds on the monotonic clock; times are reported in seconds.
class BenchmarkTimer {
  public:
    BenchmarkTimer();
    void Reset();             // restart from now, not stopped
    void Start();             // resume after Stop; the pause is not counted
    void Stop();              // pause
    void Tick();              // record the time since the previous tick
    float DeltaTime() const;  // s, duration of the last tick (0 while stopped)
    float TotalTime() const;  // s since Reset, pauses excluded, up to the last tick or the stop
    static int64_t now();     // us on the monotonic clock

  private:
    double tickFactor;     // s per tick
    double deltaTime;      // s
    int64_t resetInstant;  // us
    int64_t stopInstant;   // us
    int64_t previousTick;  // us
    int64_t lastTick;      // us
    int64_t pausedTotal;   // us
    bool stopped;
};

// The process's frame timer.
extern BenchmarkTimer gBenchmarkTimer;

#endif
