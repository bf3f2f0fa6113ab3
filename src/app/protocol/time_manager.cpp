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
std::int64_t clockCap(std::int64_t usable, int movesToGo) {
    return movesToGo == 1 ? usable : usable / 2;
}

// Each later move loses the overhead too.
std::int64_t reserveForLaterMoves(int movesToGo, std::int64_t overhead) {
    // Beyond this many the reserve would eat the clock of an unusual control.
    constexpr int MOST_MOVES_RESERVED = 50;
    int later = std::clamp(movesToGo, 1, MOST_MOVES_RESERVED + 1) - 1;
    return logic::saturatingMultiply<std::int64_t>(later, RESERVE_PER_MOVE_MILLIS + overhead);
}

// Under sudden death, the share of the time ahead planned for a move, in ten-thousandths: a
// fiftieth at the start, when the whole game lies ahead, growing with the plies played to a
// little over a twentieth from the hundredth on, as the moves still to play become fewer. The
// time ahead counts the increments of the next MOVE_HORIZON moves, over which the start's
// share spreads it evenly.
constexpr std::int64_t SHARE_AT_START = 200;
constexpr std::int64_t SHARE_GROWTH_PER_TEN_PLIES = 25;
constexpr std::int64_t MOST_SHARE = 450;
constexpr std::int64_t SHARE_UNIT = 10000;
// However large the increment, a move is planned no more than this part of the clock itself.
constexpr std::int64_t LEAST_CLOCK_PARTS = 5;
// The hard limit, in planned times: room for an unclear move, which the full search's plan
// narrows by how settled it looks.
constexpr std::int64_t HARD_FACTOR = 3;

std::int64_t suddenDeathShare(int gamePly) {
    const std::int64_t plies = std::max(gamePly, 0);
    return std::min(SHARE_AT_START + SHARE_GROWTH_PER_TEN_PLIES * plies / 10, MOST_SHARE);
}

// The time planned for the move out of what is usable now, with the increments ahead.
std::int64_t plannedTime(const ClockState& clock, std::int64_t usable, std::int64_t increment) {
    using logic::saturatingAdd;
    using logic::saturatingMultiply;
    const int horizon =
        clock.movesToGo > 0 ? std::min(clock.movesToGo, MOVE_HORIZON) : MOVE_HORIZON;
    const std::int64_t ahead =
        saturatingAdd(usable, saturatingMultiply<std::int64_t>(increment, horizon - 1));
    if (clock.movesToGo > 0) return ahead / horizon;
    const std::int64_t share =
        saturatingMultiply(ahead, suddenDeathShare(clock.gamePly)) / SHARE_UNIT;
    return std::min(share, usable / LEAST_CLOCK_PARTS);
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

    std::int64_t usable = std::max<std::int64_t>(
        saturatingSubtract(
            clock.remainingMillis,
            saturatingAdd(TRANSFER_MARGIN_MILLIS, reserveForLaterMoves(clock.movesToGo, overhead))),
        0);
    std::int64_t cap =
        hasClock ? clockCap(usable, clock.movesToGo) : std::numeric_limits<std::int64_t>::max();

    if (hasMoveTime) {
        std::int64_t hard =
            std::min(clock.moveTimeMillis - MOVE_TIME_MARGIN_MILLIS, cap) - overhead;
        return clamp(hard, hard);
    }
    std::int64_t increment = std::max<std::int64_t>(clock.incrementMillis, 0);
    std::int64_t target = plannedTime(clock, usable, increment);
    std::int64_t hard = std::min(saturatingMultiply(target, HARD_FACTOR), cap);
    return clamp(target - overhead, hard - overhead);
}

}  // namespace korvalen::app
