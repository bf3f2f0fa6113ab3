#include "engine/full/search/time_plan.h"

#include <algorithm>
#include <iterator>

#include "engine/full/search/search_parameters.h"
#include "logic/clock.h"
#include "logic/timer.h"

namespace korvalen::engine::full {

namespace {

// The time plan's figures are percent; the planned time is scaled in fractions.
double fraction(int percent) {
    return percent / 100.0;
}

}  // namespace

void TimePlan::start(const SearchLimits& limits, const logic::Timer* deadline) {
    startMillis_ = logic::monotonicMillis();
    scale_ = 1.0;
    scoreCount_ = 0;
    restartBudget(limits);
    deadline_ = limits.infinite ? nullptr : deadline;
}

void TimePlan::restartBudget(const SearchLimits& limits) {
    budgetStartMillis_ = logic::monotonicMillis();
    softMillis_ = limits.infinite ? -1 : limits.softMillis;
    hardMillis_ = limits.infinite ? -1 : limits.hardMillis;
    givenHardMillis_ = hardMillis_;
    fixedMoveTime_ = hardMillis_ >= 0 && softMillis_ >= hardMillis_;
    // Under a clock no move takes more than a few times the planned time, however unclear it
    // is: the clock must last the game.
    if (!fixedMoveTime_ && softMillis_ >= 0 && hardMillis_ >= 0)
        hardMillis_ = std::min(hardMillis_, softMillis_ * TIME_HARD_PERCENT / 100);
    scaledHardMillis_ = hardMillis_;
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
    return scaledHardMillis_ >= 0 && budgetElapsedMillis() >= scaledHardMillis_;
}

double TimePlan::scaleFor(const IterationOutcome& outcome) {
    // By the iterations in a row that kept the best move: a stable move needs less confirming.
    const int stabilityPercent[] = {TIME_STABILITY_0_PERCENT, TIME_STABILITY_1_PERCENT,
                                    TIME_STABILITY_2_PERCENT, TIME_STABILITY_3_PERCENT,
                                    TIME_STABILITY_4_PERCENT};
    const int mostStable = static_cast<int>(std::size(stabilityPercent)) - 1;
    const double stability =
        fraction(stabilityPercent[std::min(outcome.stableIterations, mostStable)]);

    double falling = 1.0;
    if (scoreCount_ > 0) {
        int sum = 0;
        for (int i = 0; i < scoreCount_; ++i)
            sum += scores_[i];
        // Mate scores jump: a drop counts up to a few pawns. A drop asks for more time, a rise
        // as large for less.
        const double drop = std::clamp(sum / scoreCount_ - outcome.score, -300, 300);
        falling =
            std::clamp(1.0 + drop / TIME_DROP_CENTIPAWNS, fraction(TIME_LEAST_FALLING_PERCENT),
                       fraction(TIME_MOST_FALLING_PERCENT));
    }
    if (scoreCount_ == SCORES_KEPT) std::shift_left(scores_, scores_ + SCORES_KEPT, 1);
    scores_[std::min(scoreCount_, SCORES_KEPT - 1)] = outcome.score;
    scoreCount_ = std::min(scoreCount_ + 1, SCORES_KEPT);

    // Most of the effort on the best move: the others were refuted quickly. Nodes mean little
    // in the smallest trees.
    double effort = 1.0;
    if (outcome.rootNodes >= static_cast<std::uint64_t>(TIME_EFFORT_MIN_NODES)) {
        const double share =
            static_cast<double>(outcome.bestMoveNodes) / static_cast<double>(outcome.rootNodes);
        effort = fraction(TIME_EFFORT_AT_NO_SHARE_PERCENT) -
                 fraction(TIME_EFFORT_PER_SHARE_PERCENT) * share;
    }
    return std::clamp(stability * falling * effort, fraction(TIME_LEAST_SCALE_PERCENT),
                      fraction(TIME_MOST_SCALE_PERCENT));
}

bool TimePlan::beginNextIteration(const IterationOutcome& outcome) {
    scale_ = scaleFor(outcome);
    if (softMillis_ >= 0 && hardMillis_ >= 0 && !fixedMoveTime_) {
        // The hard limit grows less than the planned time, and never beyond the drivers' own:
        // the clock must last the game.
        const double hard = static_cast<double>(softMillis_) * TIME_HARD_PERCENT / 100 *
                            std::min(scale_, fraction(TIME_MOST_HARD_SCALE_PERCENT));
        scaledHardMillis_ =
            std::min(givenHardMillis_, std::max(softMillis_, static_cast<std::int64_t>(hard)));
    }
    if (mustStop()) return false;
    if (softMillis_ < 0 || fixedMoveTime_) return true;
    // At the neutral scale, the iteration begun just before the planned time ends most often
    // well within the hard limit.
    return static_cast<double>(budgetElapsedMillis()) <
           static_cast<double>(softMillis_) * fraction(TIME_BEGIN_PERCENT) * scale_;
}

}  // namespace korvalen::engine::full
