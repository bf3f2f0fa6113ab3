#pragma once
// How long the engine may think about one move, from what a front end says about the clock.
// Shared by the UCI and XBoard drivers; all times are milliseconds.
#include <cstdint>

namespace korvalen::app {

// The engine's side of the clock as the front end reports it.
struct ClockState {
    std::int64_t remainingMillis = -1;  // time left on the engine's clock; negative: no clock
    std::int64_t incrementMillis = 0;   // added after each move
    int movesToGo = 0;                  // moves until the next time control; 0: sudden death
    std::int64_t moveTimeMillis = -1;   // a fixed time for this move; negative: none
    int gamePly = 0;                    // half-moves of the game before this move
};

// The two limits of one search, measured from its start; -1 means no limit.
struct TimeBudget {
    // The time planned for the move: the full search begins iterations until it is used (scaled
    // by how settled the search looks, engine/full/search/time_plan.h), the classic one none
    // after half of it, which it could not expect to finish.
    std::int64_t softMillis = -1;
    // Never more: the running iteration is cut here.
    std::int64_t hardMillis = -1;
};

// Kept back from every allocation for the move's trip to the front end and the front end's
// own bookkeeping, so the clock it keeps never falls below zero.
inline constexpr std::int64_t TRANSFER_MARGIN_MILLIS = 50;
// Kept back from a fixed time per move, which the engine thinks for to its end: the move's trip
// and the front end's reading of it. No clock runs down, so a small margin does.
inline constexpr std::int64_t MOVE_TIME_MARGIN_MILLIS = 25;
// Kept back, when the front end says how many moves remain before the next time control, for
// each of those moves after this one: even a run of searches cut at their hard limit leaves
// every later move a moment.
inline constexpr std::int64_t RESERVE_PER_MOVE_MILLIS = 20;
// Times that front ends give are held to this, some thirty years: beyond any game, and small
// enough that sums and multiples of a few of them cannot overflow.
inline constexpr std::int64_t MOST_CLOCK_MILLIS = 1'000'000'000'000;
// The moves ahead whose increments count as time the engine has, and the most moves to go
// that a plan spreads the clock over.
inline constexpr int MOVE_HORIZON = 50;

// The Move Overhead option: what a move loses between the engine and the clock that counts
// (a slow front end, a server's lag), in milliseconds.
inline constexpr std::int64_t DEFAULT_MOVE_OVERHEAD_MILLIS = 10;
inline constexpr std::int64_t MOST_MOVE_OVERHEAD_MILLIS = 5000;
// No budget is smaller: a search cut at once still has a move to give.
inline constexpr std::int64_t MINIMUM_BUDGET_MILLIS = 1;

// The budget for one move. Without a clock and without a move time there is no limit. Under
// sudden death the move is planned a share of the time the engine has, its clock and the
// increments of the moves ahead, which grows with the game's ply as the moves still to play
// become fewer; with moves to go, an equal part of it for each of them. The overhead is lost
// with every move on top of the time thought: it comes off both limits of this move, and the
// clock keeps it back for each later move before the control.
TimeBudget allocateTime(const ClockState& clock, std::int64_t overheadMillis = 0);

}  // namespace korvalen::app
