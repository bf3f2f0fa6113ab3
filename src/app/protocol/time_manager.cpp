#include "app/protocol/time_manager.h"

#include <algorithm>

namespace korvalen::app {

namespace {

// A limit of zero would read as "time is up already"; the smallest budget is a millisecond, and
// the engine still finishes its first iteration, so it always has a move to give.
constexpr std::int64_t MINIMUM_MILLIS = 1;

TimeBudget clamp(std::int64_t soft, std::int64_t hard) {
    hard = std::max(hard, MINIMUM_MILLIS);
    soft = std::clamp(soft, MINIMUM_MILLIS, hard);
    return {soft, hard};
}

// The most this move may take from the clock: half of what is left, all of it on the last move
// before the next time control (which refills the clock).
std::int64_t clockCap(std::int64_t usable, int movesLeft) {
    return movesLeft == 1 ? usable : usable / 2;
}

std::int64_t reserveForLaterMoves(int movesToGo) {
    // Beyond this many the reserve would eat the clock of an unusual control.
    constexpr int MOST_MOVES_RESERVED = 50;
    int later = std::clamp(movesToGo - 1, 0, MOST_MOVES_RESERVED);
    return later * RESERVE_PER_MOVE_MILLIS;
}

}  // namespace

TimeBudget allocateTime(const ClockState& clock) {
    bool hasClock = clock.remainingMillis >= 0;
    bool hasMoveTime = clock.moveTimeMillis >= 0;
    if (!hasClock && !hasMoveTime) return {};

    int movesLeft = clock.movesToGo > 0 ? clock.movesToGo : DEFAULT_MOVES_TO_GO;
    std::int64_t usable = std::max<std::int64_t>(
        clock.remainingMillis - TRANSFER_MARGIN_MILLIS - reserveForLaterMoves(clock.movesToGo), 0);
    std::int64_t cap = hasClock ? clockCap(usable, movesLeft) : INT64_MAX;

    if (hasMoveTime) {
        std::int64_t hard = std::min(clock.moveTimeMillis - MOVE_TIME_MARGIN_MILLIS, cap);
        return clamp(hard, hard);
    }
    std::int64_t increment = std::max<std::int64_t>(clock.incrementMillis, 0);
    std::int64_t target = usable / movesLeft + increment * 3 / 4;
    std::int64_t hard = std::min(target * 3, cap);
    return clamp(target, hard);
}

}  // namespace korvalen::app
