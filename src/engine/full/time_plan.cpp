#include "engine/full/time_plan.h"

#include <algorithm>

#include "logic/clock.h"
#include "logic/timer.h"

namespace korvalen::engine::full {

namespace {

// The most a move under a clock may take, in percent of the planned time.
constexpr std::int64_t HARD_SHARE_PERCENT = 250;

}  // namespace

void TimePlan::start(const SearchLimits& limits, const logic::Timer* deadline) {
    startMillis_ = logic::monotonicMillis();
    restartBudget(limits);
    deadline_ = limits.infinite ? nullptr : deadline;
}

void TimePlan::restartBudget(const SearchLimits& limits) {
    budgetStartMillis_ = logic::monotonicMillis();
    softMillis_ = limits.infinite ? -1 : limits.softMillis;
    hardMillis_ = limits.infinite ? -1 : limits.hardMillis;
    fixedMoveTime_ = hardMillis_ >= 0 && softMillis_ >= hardMillis_;
    // Under a clock no move takes more than a few times the planned time, however unclear it
    // is: the clock must last the game.
    if (!fixedMoveTime_ && softMillis_ >= 0 && hardMillis_ >= 0)
        hardMillis_ = std::min(hardMillis_, softMillis_ * HARD_SHARE_PERCENT / 100);
}

std::int64_t TimePlan::elapsedMillis() const {
    return logic::monotonicMillis() - startMillis_;
}

std::int64_t TimePlan::budgetElapsedMillis() const {
    return logic::monotonicMillis() - budgetStartMillis_;
}

bool TimePlan::limited() const {
    return softMillis_ >= 0 || hardMillis_ >= 0 || deadline_ != nullptr;
}

bool TimePlan::mustStop() const {
    if (deadline_ != nullptr && deadline_->expired()) return true;
    return hardMillis_ >= 0 && budgetElapsedMillis() >= hardMillis_;
}

bool TimePlan::beginNextIteration(int stableIterations) const {
    if (mustStop()) return false;
    if (softMillis_ < 0 || fixedMoveTime_) return true;
    // Percent of the planned time after which no iteration begins: the next one would most
    // likely not end in time, and a stable best move needs less confirming.
    static constexpr int SHARE_BY_STABILITY[] = {90, 70, 55, 45, 40};
    constexpr int MOST_STABLE = sizeof(SHARE_BY_STABILITY) / sizeof(int) - 1;
    const int share =
        SHARE_BY_STABILITY[stableIterations < MOST_STABLE ? stableIterations : MOST_STABLE];
    return budgetElapsedMillis() * 100 < softMillis_ * share;
}

}  // namespace korvalen::engine::full
