#include "app/protocol/time_manager.h"

#include <algorithm>
#include <limits>

#include "logic/saturating.h"

namespace korvalen::app {

namespace {

// A limit of zero would read as "time is up already".
TimeBudget clamp(std::int64_t soft, std::int64_t hard) {
    hard = std::max(hard, MINIMUM_BUDGET_MILLIS);
    soft = std::clamp(soft, MINIMUM_BUDGET_MILLIS, hard);
    return {soft, hard};
}

// The most this move may take from the clock: half of what is left, all of it on the last move
// before the next time control (which refills the clock).
std::int64_t clockCap(std::int64_t usable, int movesLeft) {
    return movesLeft == 1 ? usable : usable / 2;
}

// Each later move loses the overhead too.
std::int64_t reserveForLaterMoves(int movesToGo, std::int64_t overhead) {
    // Beyond this many the reserve would eat the clock of an unusual control.
    constexpr int MOST_MOVES_RESERVED = 50;
    int later = std::clamp(movesToGo, 1, MOST_MOVES_RESERVED + 1) - 1;
    return logic::saturatingMultiply<std::int64_t>(later, RESERVE_PER_MOVE_MILLIS + overhead);
}

}  // namespace

// Every sum and product saturates: a front end may send any number, and a budget held at the
// largest time is as good as an unlimited one.
TimeBudget allocateTime(const ClockState& clock, std::int64_t overheadMillis) {
    using logic::saturatingAdd;
    using logic::saturatingMultiply;
    using logic::saturatingSubtract;
    bool hasClock = clock.remainingMillis >= 0;
    bool hasMoveTime = clock.moveTimeMillis >= 0;
    if (!hasClock && !hasMoveTime) return {};
    const std::int64_t overhead = std::clamp<std::int64_t>(overheadMillis, 0, MOST_CLOCK_MILLIS);

    int movesLeft = clock.movesToGo > 0 ? clock.movesToGo : DEFAULT_MOVES_TO_GO;
    std::int64_t usable = std::max<std::int64_t>(
        saturatingSubtract(
            clock.remainingMillis,
            saturatingAdd(TRANSFER_MARGIN_MILLIS, reserveForLaterMoves(clock.movesToGo, overhead))),
        0);
    std::int64_t cap =
        hasClock ? clockCap(usable, movesLeft) : std::numeric_limits<std::int64_t>::max();

    if (hasMoveTime) {
        std::int64_t hard =
            std::min(clock.moveTimeMillis - MOVE_TIME_MARGIN_MILLIS, cap) - overhead;
        return clamp(hard, hard);
    }
    std::int64_t increment = std::max<std::int64_t>(clock.incrementMillis, 0);
    std::int64_t target =
        saturatingAdd(usable / movesLeft, saturatingMultiply<std::int64_t>(increment, 3) / 4);
    std::int64_t hard = std::min(saturatingMultiply<std::int64_t>(target, 3), cap);
    return clamp(target - overhead, hard - overhead);
}

}  // namespace korvalen::app
