#pragma once
// Time sources. The players' chess clocks count whole seconds of wall-clock time; the engine's
// timer uses a monotonic clock in milliseconds. Tests install their own sources instead of
// waiting.
#include <cstdint>

namespace korvalen::logic {

using ClockSource = std::int64_t (*)();

std::int64_t wallSeconds();
std::int64_t monotonicMillis();

// Passing nullptr restores the real clock.
void setWallClock(ClockSource source);
void setMonotonicClock(ClockSource source);

}  // namespace korvalen::logic
