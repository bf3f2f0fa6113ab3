#include "app/protocol/time_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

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
        // 9950 usable: 9950 / 30 + 75 = 406 planned.
        {"ten seconds plus a tenth", {10000, 100, 0, -1}, 406, 1218},
        // The last move before the control may use all that is usable.
        {"last move before the control", {1000, 0, 1, -1}, 950, 950},
        // 20 ms kept for each of the nine later moves: 19770 usable.
        {"ten moves to go", {20000, 0, 10, -1}, 1977, 5931},
        // The increment would suggest more than the clock holds: half of it at most.
        {"clock below the increment", {150, 100, 0, -1}, 50, 50},
        {"empty clock", {0, 0, 0, -1}, 1, 1},
        {"negative increment is ignored", {10000, -500, 0, -1}, 331, 993},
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
// its clock gets.
std::int64_t lowestClock(std::int64_t base, std::int64_t increment, int movesPerControl,
                         std::int64_t overrun) {
    std::int64_t clock = base;
    std::int64_t lowest = clock;
    for (int move = 0; move < 300; ++move) {
        int movesToGo = movesPerControl > 0 ? movesPerControl - move % movesPerControl : 0;
        TimeBudget budget = allocateTime({clock, increment, movesToGo, -1});
        clock -= budget.hardMillis + overrun;
        lowest = std::min(lowest, clock);
        clock += increment;
        if (movesToGo == 1) clock += base;
    }
    return lowest;
}

TEST(TimeManager, NeverRunsTheClockOutEvenAtTheHardLimitEveryMove) {
    EXPECT_GT(lowestClock(10000, 100, 0, 20), 0) << "10 s + 0.1 s";
    EXPECT_GT(lowestClock(1000, 0, 1, 20), 0) << "1 s a move as a one-move control";
    EXPECT_GT(lowestClock(60000, 0, 40, 20), 0) << "40 moves in a minute";
    EXPECT_GT(lowestClock(120000, 1000, 0, 20), 0) << "2 min + 1 s";
}

}  // namespace
}  // namespace korvalen::app
