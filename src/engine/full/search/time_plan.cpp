#include "engine/full/search/time_plan.h"

#include <algorithm>

#include "logic/clock.h"
#include "logic/timer.h"

namespace korvalen::engine::full {

namespace {

// The most a move under a clock may take, in percent of the planned time.
constexpr std::int64_t HARD_SHARE_PERCENT = 250;
// The share of the planned time after which no iteration begins, at the neutral scale. The
// planned time itself: the iteration begun just before it ends most often well within the hard
// limit, and a smaller share left half the clock unused at the end of a game.
constexpr double BEGIN_SHARE = 1.0;
// By the iterations in a row that kept the best move: a stable move needs less confirming.
constexpr double STABILITY_FACTOR[] = {1.6, 1.25, 1.0, 0.85, 0.75};
constexpr int MOST_STABLE = sizeof(STABILITY_FACTOR) / sizeof(double) - 1;
// A drop of the score by this many centipawns from the last iterations' average asks for
// twice the time; a rise as large for half of it, within the bounds.
constexpr double DROP_CENTIPAWNS = 150.0;
constexpr double LEAST_FALLING = 0.7;
constexpr double MOST_FALLING = 1.5;
// The factor for the best move's share of the root's nodes: from this at no share, less by the
// second figure at the whole of them. Nodes mean little in the smallest trees.
constexpr double EFFORT_AT_NO_SHARE = 1.45;
constexpr double EFFORT_PER_SHARE = 0.9;
constexpr std::uint64_t EFFORT_MIN_NODES = 20000;
// The scale of the whole plan stays within these.
constexpr double LEAST_SCALE = 0.4;
constexpr double MOST_SCALE = 2.4;
// The hard limit grows less than the planned time, and never beyond the drivers' own: the
// clock must last the game.
constexpr double MOST_HARD_SCALE = 1.3;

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
        hardMillis_ = std::min(hardMillis_, softMillis_ * HARD_SHARE_PERCENT / 100);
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
    const double stability = STABILITY_FACTOR[std::min(outcome.stableIterations, MOST_STABLE)];

    double falling = 1.0;
    if (scoreCount_ > 0) {
        int sum = 0;
        for (int i = 0; i < scoreCount_; ++i)
            sum += scores_[i];
        // Mate scores jump: a drop counts up to a few pawns.
        const double drop = std::clamp(sum / scoreCount_ - outcome.score, -300, 300);
        falling = std::clamp(1.0 + drop / DROP_CENTIPAWNS, LEAST_FALLING, MOST_FALLING);
    }
    if (scoreCount_ == SCORES_KEPT) std::shift_left(scores_, scores_ + SCORES_KEPT, 1);
    scores_[std::min(scoreCount_, SCORES_KEPT - 1)] = outcome.score;
    scoreCount_ = std::min(scoreCount_ + 1, SCORES_KEPT);

    // Most of the effort on the best move: the others were refuted quickly.
    double effort = 1.0;
    if (outcome.rootNodes >= EFFORT_MIN_NODES) {
        const double share =
            static_cast<double>(outcome.bestMoveNodes) / static_cast<double>(outcome.rootNodes);
        effort = EFFORT_AT_NO_SHARE - EFFORT_PER_SHARE * share;
    }
    return std::clamp(stability * falling * effort, LEAST_SCALE, MOST_SCALE);
}

bool TimePlan::beginNextIteration(const IterationOutcome& outcome) {
    scale_ = scaleFor(outcome);
    if (softMillis_ >= 0 && hardMillis_ >= 0 && !fixedMoveTime_) {
        const double hard = static_cast<double>(softMillis_) * HARD_SHARE_PERCENT / 100 *
                            std::min(scale_, MOST_HARD_SCALE);
        scaledHardMillis_ =
            std::min(givenHardMillis_, std::max(softMillis_, static_cast<std::int64_t>(hard)));
    }
    if (mustStop()) return false;
    if (softMillis_ < 0 || fixedMoveTime_) return true;
    return static_cast<double>(budgetElapsedMillis()) <
           static_cast<double>(softMillis_) * BEGIN_SHARE * scale_;
}

}  // namespace korvalen::engine::full
