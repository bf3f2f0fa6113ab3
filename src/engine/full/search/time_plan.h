#pragma once
// How the full search spends the time the drivers give it. For a fixed time per move (soft
// limit equal to the hard one) it searches until the limit. Under a clock it begins no
// iteration once a share of the planned time is used, and cuts the running one at the hard
// limit, at most a few times the planned time. Both shares follow how settled the search
// looks after each iteration: less time while the best move stays the same, while it took most
// of the root's nodes and while its score holds or rises; more while the best move changes, its
// effort is spread over other moves, and while the score drops.
#include <cstdint>

#include "engine/search_limits.h"

namespace korvalen::logic {
class Timer;
}

namespace korvalen::engine::full {

// What an iteration of the main worker tells of how settled the search is.
struct IterationOutcome {
    int score = 0;
    int stableIterations = 0;         // iterations in a row that kept the best move
    std::uint64_t bestMoveNodes = 0;  // the best root move's subtree in the iteration
    std::uint64_t rootNodes = 0;      // every root move's subtree
};

class TimePlan {
public:
    void start(const SearchLimits& limits, const logic::Timer* deadline);
    // The search goes on under these limits, their times counted from now: a ponder search
    // whose expected move was played becomes the search of the engine's own move.
    void restartBudget(const SearchLimits& limits);

    // Since the search began, for its reports.
    std::int64_t elapsedMillis() const;
    // Whether a time limit applies at all.
    bool limited() const;
    // The running iteration must end now.
    bool mustStop() const;
    // After an iteration: whether to begin another. Scales the limits by the outcome.
    bool beginNextIteration(const IterationOutcome& outcome);
    // The factor by which the last outcome scaled the planned time (1: as planned).
    double scale() const { return scale_; }

private:
    // Since the limits began to count.
    std::int64_t budgetElapsedMillis() const;
    // The factor for the planned time after this outcome; notes its score.
    double scaleFor(const IterationOutcome& outcome);

    std::int64_t startMillis_ = 0;
    std::int64_t budgetStartMillis_ = 0;
    std::int64_t softMillis_ = -1;
    std::int64_t hardMillis_ = -1;
    std::int64_t givenHardMillis_ = -1;  // the drivers' own
    // The hard limit after the scale.
    std::int64_t scaledHardMillis_ = -1;
    bool fixedMoveTime_ = false;
    const logic::Timer* deadline_ = nullptr;
    double scale_ = 1.0;
    // The scores of the last iterations, newest last.
    static constexpr int SCORES_KEPT = 4;
    int scores_[SCORES_KEPT] = {};
    int scoreCount_ = 0;
};

}  // namespace korvalen::engine::full
