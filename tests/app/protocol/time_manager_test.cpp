#include "app/protocol/time_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>

namespace korvalen::app {
namespace {

struct BudgetCase {
    const char* name;
    ClockState clock;
    std::int64_t soft;
    std::int64_t hard;
};

TEST(TimeManager, Budgets) {
    const BudgetCase cases[] = {
        {"no clock and no move time: no limit", {}, -1, -1},
        {"one second a move", {-1, 0, 0, 1000}, 975, 975},
        {"movetime 200", {-1, 0, 0, 200}, 175, 175},
        {"move time below the margin still gives a moment", {-1, 0, 0, 10}, 1, 1},
        {"move time longer than the clock allows", {1000, 0, 0, 5000}, 475, 475},
        // 9950 usable and the increments of 49 moves ahead: 14850 / 50 = 297 planned.
        {"ten seconds plus a tenth", {10000, 100, 0, -1}, 297, 891},
        // The share grows by 2.5 ten-thousandths a ply: 14850 * 0.035 at ply 60.
        {"ten seconds plus a tenth at ply 60", {10000, 100, 0, -1, 60}, 519, 1557},
        // And stops growing at 0.045 from ply 100.
        {"ten seconds plus a tenth at ply 200", {10000, 100, 0, -1, 200}, 668, 2004},
        // The last move before the control may use all that is usable.
        {"last move before the control", {1000, 0, 1, -1}, 950, 950},
        // 20 ms kept for each of the nine later moves: 19770 usable, whatever the ply.
        {"ten moves to go", {20000, 0, 10, -1}, 1977, 5931},
        {"ten moves to go at ply 80", {20000, 0, 10, -1, 80}, 1977, 5931},
        // 59170 usable, and the increments of the 39 later moves: 98170 / 40.
        {"forty moves in a minute plus a second", {60000, 1000, 40, -1}, 2454, 7362},
        // The increments ahead would suggest more than the clock holds: a fifth of it planned,
        // half of it at most.
        {"clock below the increment", {150, 100, 0, -1}, 20, 50},
        {"empty clock", {0, 0, 0, -1}, 1, 1},
        {"negative increment is ignored", {10000, -500, 0, -1}, 199, 597},
    };
    for (const BudgetCase& c : cases) {
        TimeBudget budget = allocateTime(c.clock);
        EXPECT_EQ(budget.softMillis, c.soft) << c.name;
        EXPECT_EQ(budget.hardMillis, c.hard) << c.name;
    }
}

// Numbers as large as a front end can write them, and larger than the readers let through: the
// arithmetic saturates (an overflow fails the sanitizer build), and the budget stays a budget.
TEST(TimeManager, ExtremeClocksGiveBudgetsWithoutOverflow) {
    constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t LEAST = std::numeric_limits<std::int64_t>::min();
    constexpr int MOST_MOVES = std::numeric_limits<int>::max();
    constexpr int LEAST_MOVES = std::numeric_limits<int>::min();
    const ClockState clocks[] = {
        {0, MOST, 0, -1},  // go wtime 0 winc 9223372036854775807
        {MOST, 0, 1, -1},  // go wtime 9223372036854775807 movestogo 1
        {MOST, MOST, 0, -1},   {MOST, MOST, MOST_MOVES, -1},      {MOST, 0, LEAST_MOVES, -1},
        {MOST, MOST, 0, MOST}, {LEAST, LEAST, LEAST_MOVES, MOST}, {LEAST, 0, 0, 0},
        {1, LEAST, 1, -1},
    };
    for (const ClockState& clock : clocks) {
        const TimeBudget budget = allocateTime(clock);
        EXPECT_GE(budget.softMillis, 1) << clock.remainingMillis << " " << clock.incrementMillis;
        EXPECT_LE(budget.softMillis, budget.hardMillis) << clock.remainingMillis;
    }
    // An empty clock gives the smallest budget however large the increment.
    EXPECT_EQ(allocateTime(clocks[0]).hardMillis, 1);
}

// A long game in which the engine always thinks to its hard limit and then loses
// another `overrun` milliseconds (stopping, writing, the front end's bookkeeping): the lowest
// its clock gets, the share of the plan growing with the game's ply as in play.
std::int64_t lowestClock(std::int64_t base, std::int64_t increment, int movesPerControl,
                         std::int64_t overrun, std::int64_t overhead = 0) {
    std::int64_t clock = base;
    std::int64_t lowest = clock;
    for (int move = 0; move < 300; ++move) {
        int movesToGo = movesPerControl > 0 ? movesPerControl - move % movesPerControl : 0;
        TimeBudget budget = allocateTime({clock, increment, movesToGo, -1, 2 * move}, overhead);
        clock -= budget.hardMillis + overrun;
        lowest = std::min(lowest, clock);
        clock += increment;
        if (movesToGo == 1) clock += base;
    }
    return lowest;
}

// Every clock that gives a budget, from the smallest to the largest the table above knows.
const ClockState OVERHEAD_CLOCKS[] = {
    {10000, 100, 0, -1}, {60000, 0, 40, -1}, {1000, 0, 1, -1},   {300000, 2000, 0, -1},
    {-1, 0, 0, 1000},    {-1, 0, 0, 200},    {5000, 0, 0, 3000}, {150, 100, 0, -1},
    {0, 0, 0, -1},       {-1, 0, 0, 10},     {20000, 0, 10, -1},
};

TEST(TimeManager, TheMoveOverheadComesOffBothLimits) {
    for (const ClockState& clock : OVERHEAD_CLOCKS) {
        const TimeBudget without = allocateTime(clock, 0);
        for (std::int64_t overhead : {DEFAULT_MOVE_OVERHEAD_MILLIS, std::int64_t{100},
                                      std::int64_t{700}, MOST_MOVE_OVERHEAD_MILLIS}) {
            const TimeBudget with = allocateTime(clock, overhead);
            const std::string where = std::to_string(clock.remainingMillis) + "/" +
                                      std::to_string(clock.moveTimeMillis) + ", overhead " +
                                      std::to_string(overhead);
            // At least the overhead less, unless the budget is at its smallest already.
            EXPECT_LE(with.softMillis,
                      std::max(without.softMillis - overhead, MINIMUM_BUDGET_MILLIS))
                << where;
            EXPECT_LE(with.hardMillis,
                      std::max(without.hardMillis - overhead, MINIMUM_BUDGET_MILLIS))
                << where;
            EXPECT_GE(with.softMillis, MINIMUM_BUDGET_MILLIS) << where;
            EXPECT_LE(with.softMillis, with.hardMillis) << where;
        }
    }
    // The figures of one clock: 10 s + 0.1 s plans 297 and allows 891 without overhead.
    const TimeBudget tenSeconds = allocateTime({10000, 100, 0, -1}, 100);
    EXPECT_EQ(tenSeconds.softMillis, 197);
    EXPECT_EQ(tenSeconds.hardMillis, 791);
    // A fixed time a move: all of it but the margin and the overhead.
    EXPECT_EQ(allocateTime({-1, 0, 0, 1000}, 100).hardMillis, 875);
    // The largest overhead and the largest times together do not overflow.
    constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
    const TimeBudget largest = allocateTime({MOST, MOST, 0, -1}, MOST);
    EXPECT_GE(largest.softMillis, MINIMUM_BUDGET_MILLIS);
    EXPECT_LE(largest.softMillis, largest.hardMillis);
}

TEST(TimeManager, NeverRunsTheClockOutEvenAtTheHardLimitEveryMove) {
    EXPECT_GT(lowestClock(10000, 100, 0, 20), 0) << "10 s + 0.1 s";
    EXPECT_GT(lowestClock(1000, 0, 1, 20), 0) << "1 s a move as a one-move control";
    EXPECT_GT(lowestClock(60000, 0, 40, 20), 0) << "40 moves in a minute";
    EXPECT_GT(lowestClock(120000, 1000, 0, 20), 0) << "2 min + 1 s";
    // A slow link that loses as much as the overhead says, every move.
    EXPECT_GT(lowestClock(10000, 500, 0, 20 + 300, 300), 0) << "10 s + 0.5 s, 300 ms lost";
    EXPECT_GT(lowestClock(60000, 0, 40, 20 + 500, 500), 0) << "40 moves a minute, 500 ms lost";
}

}  // namespace
}  // namespace korvalen::app
