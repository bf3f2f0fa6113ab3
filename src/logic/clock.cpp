/*
 * Reads both time sources through replaceable function pointers that start at the real clocks, so
 * a newly installed source takes effect from the next reading.
 */
#include "logic/clock.h"

#include <chrono>
#include <ctime>

namespace korvalen::logic {

namespace {

std::int64_t realWallSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t realMonotonicMillis() {
    using namespace std::chrono;
    // Counts from the steady clock's own epoch, so only the difference between two readings means
    // anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ClockSource wallSource = realWallSeconds;
ClockSource monotonicSource = realMonotonicMillis;

}  // namespace

std::int64_t wallSeconds() {
    return wallSource();
}

std::int64_t monotonicMillis() {
    return monotonicSource();
}

void setWallClock(ClockSource source) {
    wallSource = source != nullptr ? source : realWallSeconds;
}

void setMonotonicClock(ClockSource source) {
    monotonicSource = source != nullptr ? source : realMonotonicMillis;
}

}  // namespace korvalen::logic
