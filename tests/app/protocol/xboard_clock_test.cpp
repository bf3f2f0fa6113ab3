#include "app/protocol/xboard_clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvalen::app {
namespace {

TEST(XBoardClock, LevelRestartsTheClockWithItsBase) {
    XBoardClock clock;
    clock.setRemaining(1000);
    clock.setLevel(30, 20000, 0);
    EXPECT_EQ(clock.remainingMillis(), 20000);
    EXPECT_EQ(clock.movesPerControl(), 30);
}

TEST(XBoardClock, AnEmptyClockStillGivesAMove) {
    XBoardClock clock;
    clock.setRemaining(20000);
    EXPECT_EQ(clock.remainingMillis(), 20000);
    clock.setRemaining(-350);  // the flag has fallen
    EXPECT_EQ(clock.remainingMillis(), 0);
    EXPECT_GE(clock.budget(0, 0).hardMillis, 1);
}

TEST(XBoardClock, MovesToGoCountTowardTheNextControl) {
    XBoardClock clock;
    clock.setLevel(40, 60000, 0);
    clock.setRemaining(10000);
    TimeBudget first = clock.budget(0, 0);
    TimeBudget last = clock.budget(39, 78);  // the control refills the clock after this one
    TimeBudget next = clock.budget(40, 80);
    EXPECT_GT(last.hardMillis, first.hardMillis);
    EXPECT_LT(last.hardMillis, 10000);  // never all of what is left
    EXPECT_EQ(next.softMillis, first.softMillis);
    EXPECT_EQ(next.hardMillis, first.hardMillis);
    // Sudden death: no control to count toward, only the game's ply, by which the share grows.
    clock.setLevel(0, 120000, 1000);
    EXPECT_EQ(clock.budget(0, 114).hardMillis, clock.budget(57, 114).hardMillis);
    EXPECT_LT(clock.budget(0, 0).hardMillis, clock.budget(57, 114).hardMillis);
    EXPECT_LT(clock.budget(57, 114).hardMillis, 60000);
}

TEST(XBoardClock, FixedMoveTimeWinsOverTheClockUntilANewGame) {
    XBoardClock clock;
    clock.setLevel(40, 3600000, 0);
    clock.setRemaining(3600000);
    clock.setMoveTime(5000);
    TimeBudget fixed = clock.budget(0, 0);
    EXPECT_LE(fixed.hardMillis, 5000);
    EXPECT_GT(fixed.hardMillis, 4000);
    EXPECT_EQ(fixed.softMillis, fixed.hardMillis);
    clock.newGame();
    EXPECT_GT(clock.budget(0, 0).hardMillis, 5000);
    EXPECT_EQ(clock.remainingMillis(), 3600000);  // the control starts again
}

TEST(XBoardClock, TheMoveOverheadComesOffTheBudget) {
    XBoardClock clock;
    clock.setLevel(0, 60000, 500);
    const TimeBudget without = clock.budget(0, 0);
    const TimeBudget with = clock.budget(0, 0, 250);
    EXPECT_LE(with.softMillis, without.softMillis - 250);
    EXPECT_LE(with.hardMillis, without.hardMillis - 250);
    clock.setMoveTime(1000);
    EXPECT_LE(clock.budget(0, 0, 250).hardMillis, clock.budget(0, 0).hardMillis - 250);
    EXPECT_GE(clock.budget(0, 0, 5000).hardMillis, 1);
}

TEST(XBoardClock, WithoutTimeCommandsTheClockRunsOnByItself) {
    XBoardClock clock;
    clock.setLevel(2, 60000, 500);
    clock.engineMoved(1, 10000);
    EXPECT_EQ(clock.remainingMillis(), 50500);
    clock.engineMoved(2, 500);  // the second move ends the control: a minute more
    EXPECT_EQ(clock.remainingMillis(), 50500 - 500 + 500 + 60000);
    clock.engineMoved(3, 1000000);  // more than was left: empty, then the increment
    EXPECT_EQ(clock.remainingMillis(), 500);
}

// The clock of a front end that gives the largest times it can write runs on without overflow.
TEST(XBoardClock, TheLargestTimesSaturate) {
    constexpr std::int64_t MOST = std::numeric_limits<std::int64_t>::max();
    XBoardClock clock;
    clock.setLevel(1, MOST, MOST);
    clock.engineMoved(1, 0);
    EXPECT_EQ(clock.remainingMillis(), MOST);
    EXPECT_GE(clock.budget(1, 2).hardMillis, 1);
}

TEST(XBoardClock, TheProgramsOwnControlUntilTheFrontEndSetsOne) {
    XBoardClock clock;
    EXPECT_EQ(clock.remainingMillis(), 300000);
    EXPECT_EQ(clock.movesPerControl(), 40);
    EXPECT_GT(clock.budget(0, 0).hardMillis, 0);
}

}  // namespace
}  // namespace korvalen::app
