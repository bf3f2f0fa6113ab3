#pragma once
// How the full search spends the time the drivers give it. For a fixed time per move (soft
// limit equal to the hard one) it searches until the limit. Under a clock it begins no
// iteration once a share of the planned time is used, a smaller share while the best move
// stays the same, a larger one while it changes; the hard limit, at most a few times the
// planned time, cuts the running iteration.
#include <cstdint>

#include "engine/search_limits.h"

namespace korvalen::logic {
class Timer;
}

namespace korvalen::engine::full {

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
    // After an iteration: whether to begin another. `stableIterations` counts the iterations
    // in a row that kept the best move.
    bool beginNextIteration(int stableIterations) const;

private:
    // Since the limits began to count.
    std::int64_t budgetElapsedMillis() const;

    std::int64_t startMillis_ = 0;
    std::int64_t budgetStartMillis_ = 0;
    std::int64_t softMillis_ = -1;
    std::int64_t hardMillis_ = -1;
    bool fixedMoveTime_ = false;
    const logic::Timer* deadline_ = nullptr;
};

}  // namespace korvalen::engine::full
