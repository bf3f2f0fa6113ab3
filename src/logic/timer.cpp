/*
 * Turns a millisecond budget into a deadline on the monotonic clock, which expired() polls until
 * stop() records the time spent.
 */
#include "logic/timer.h"

#include "logic/clock.h"

namespace korvalen::logic {

void Timer::startMillis(std::int64_t millis) {
    startTime_ = monotonicMillis();
    budget_ = millis;
    // Started at 5000 with 2000, it expires at 7000.
    deadline_ = startTime_ + millis;
    running_ = true;
}

void Timer::stop() {
    elapsedMillis_ = monotonicMillis() - startTime_;
    deadline_ = 0;
    budget_ = 0;
    running_ = false;
}

bool Timer::expired() const {
    return !running_ || deadline_ - monotonicMillis() <= 0;
}

}  // namespace korvalen::logic
