#include "engine/time_plan.h"

#include "logic/clock.h"
#include "logic/timer.h"

namespace korvalen::engine {

void TimePlan::start(const SearchLimits& limits, const logic::Timer* deadline) {
    startMillis_ = logic::monotonicMillis();
    softMillis_ = limits.infinite ? -1 : limits.softMillis;
    hardMillis_ = limits.infinite ? -1 : limits.hardMillis;
    fixedMoveTime_ = hardMillis_ >= 0 && softMillis_ >= hardMillis_;
    deadline_ = limits.infinite ? nullptr : deadline;
}

std::int64_t TimePlan::elapsedMillis() const {
    return logic::monotonicMillis() - startMillis_;
}

bool TimePlan::limited() const {
    return softMillis_ >= 0 || hardMillis_ >= 0 || deadline_ != nullptr;
}

bool TimePlan::mustStop() const {
    if (deadline_ != nullptr && deadline_->expired()) return true;
    return hardMillis_ >= 0 && elapsedMillis() >= hardMillis_;
}

bool TimePlan::beginNextIteration(int stableIterations) const {
    if (mustStop()) return false;
    if (softMillis_ < 0 || fixedMoveTime_) return true;
    // Percent of the planned time after which no iteration begins: the next one would most
    // likely not end in time, and a stable best move needs less confirming.
    static constexpr int SHARE_BY_STABILITY[] = {120, 90, 70, 55, 45};
    constexpr int MOST_STABLE = sizeof(SHARE_BY_STABILITY) / sizeof(int) - 1;
    const int share =
        SHARE_BY_STABILITY[stableIterations < MOST_STABLE ? stableIterations : MOST_STABLE];
    return elapsedMillis() * 100 < softMillis_ * share;
}

}  // namespace korvalen::engine
