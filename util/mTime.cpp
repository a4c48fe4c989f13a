#include "util/mTime.h"

#include <chrono>

mTime::mTime() : startInstant(currentTime()) {}

void mTime::start() { startInstant = currentTime(); }

int64_t mTime::currentTime() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t mTime::elapsed() const {
    // The monotonic clock never goes back, so the difference is never negative.
    return currentTime() - startInstant;
}
