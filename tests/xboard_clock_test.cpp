/*
 * Checks how the clock turns the words of time commands into milliseconds and how it derives a
 * soft and a hard limit for one move from them. Words that cannot be read give false and leave the
 * earlier state in place. The budget depends on the time left and on the number of moves already
 * made, unless a fixed time per move is set. Between commands, engineMoved keeps the remaining
 * time up to date.
 */
#include "app/protocol/xboard_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace korvalen::app {
namespace {

TEST(XBoardClock, LevelReadsMinutesOrMinutesAndSecondsAndFractionalIncrements) {
    struct Case {
        const char* moves;
        const char* base;
        const char* increment;
        std::int64_t remaining;  // the clock it starts
        int movesPerControl;
    };
    // The base is in minutes, or minutes and seconds after a colon: "1:05" is 65000 ms and "0.5"
    // is 30000 ms. The increment is not part of the starting time.
    const Case cases[] = {
        {"40", "5", "0", 300000, 40},   {"40", "0:20", "0", 20000, 40},
        {"0", "2", "1", 120000, 0},     {"0", "0:30", "0.5", 30000, 0},
        {"40", "1:05", "0", 65000, 40}, {"30", "0.5", "0", 30000, 30},
    };
    for (const Case& c : cases) {
        XBoardClock clock;
        ASSERT_TRUE(clock.setLevel(c.moves, c.base, c.increment)) << c.base;
        EXPECT_EQ(clock.remainingMillis(), c.remaining) << c.base;
        EXPECT_EQ(clock.movesPerControl(), c.movesPerControl) << c.base;
    }
}

TEST(XBoardClock, LevelThatIsNoTimeControlChangesNothing) {
    const char* const bad[][3] = {{"x", "5", "0"},   {"40", "5:", "0"}, {"40", "-1", "0"},
                                  {"40", "5", "-1"}, {"40", "", "0"},   {"40", "5", "1.x"},
                                  {"-40", "5", "0"}, {"40", ":30", "0"}};
    for (const auto& words : bad) {
        XBoardClock clock;
        // Sets one minute, unlike the default of five, so a refused level that fell back to the
        // default would show.
        clock.setLevel("40", "1", "0");
        EXPECT_FALSE(clock.setLevel(words[0], words[1], words[2])) << words[1];
        EXPECT_EQ(clock.remainingMillis(), 60000) << words[1];
        EXPECT_EQ(clock.movesPerControl(), 40) << words[1];
    }
}

TEST(XBoardClock, TimeIsInCentisecondsAndAnEmptyClockStillGivesAMove) {
    XBoardClock clock;
    EXPECT_TRUE(clock.setRemaining("2000"));
    EXPECT_EQ(clock.remainingMillis(), 20000);
    EXPECT_TRUE(clock.setRemaining("-35"));  // the flag has fallen
    EXPECT_EQ(clock.remainingMillis(), 0);
    EXPECT_GE(clock.budget(0).hardMillis, 1);
    EXPECT_FALSE(clock.setRemaining("soon"));
    EXPECT_EQ(clock.remainingMillis(), 0);
}

TEST(XBoardClock, MovesToGoCountTowardTheNextControl) {
    XBoardClock clock;
    clock.setLevel("40", "1", "0");
    clock.setRemaining("1000");
    // The argument counts moves already made: at 39 one move is left for the 10000 ms, at 0 there
    // are forty, and 40 starts the next control.
    TimeBudget first = clock.budget(0);
    TimeBudget last = clock.budget(39);  // the control refills the clock after this one
    TimeBudget next = clock.budget(40);
    EXPECT_GT(last.hardMillis, first.hardMillis);
    EXPECT_LT(last.hardMillis, 10000);  // never all of what is left
    EXPECT_EQ(next.softMillis, first.softMillis);
    EXPECT_EQ(next.hardMillis, first.hardMillis);
    // Sudden death: the same budget whatever the move.
    clock.setLevel("0", "2", "1");
    EXPECT_EQ(clock.budget(0).hardMillis, clock.budget(57).hardMillis);
    EXPECT_LT(clock.budget(0).hardMillis, 60000);
}

TEST(XBoardClock, FixedMoveTimeWinsOverTheClockUntilANewGame) {
    XBoardClock clock;
    clock.setLevel("40", "60", "0");
    // Centiseconds: the same 3600000 ms as the hour set above.
    clock.setRemaining("360000");
    EXPECT_FALSE(clock.setMoveTime("0"));
    EXPECT_FALSE(clock.setMoveTime("x"));
    ASSERT_TRUE(clock.setMoveTime("5"));
    TimeBudget fixed = clock.budget(0);
    EXPECT_LE(fixed.hardMillis, 5000);
    EXPECT_GT(fixed.hardMillis, 4000);
    EXPECT_EQ(fixed.softMillis, fixed.hardMillis);
    clock.newGame();
    EXPECT_GT(clock.budget(0).hardMillis, 5000);
    EXPECT_EQ(clock.remainingMillis(), 3600000);  // the control starts again
}

TEST(XBoardClock, WithoutTimeCommandsTheClockRunsOnByItself) {
    XBoardClock clock;
    clock.setLevel("2", "1", "0.5");
    clock.engineMoved(1, 10000);
    // 60000 - 10000 + 500: the time used goes off, then the increment comes on.
    EXPECT_EQ(clock.remainingMillis(), 50500);
    clock.engineMoved(2, 500);  // the second move ends the control: a minute more
    EXPECT_EQ(clock.remainingMillis(), 50500 - 500 + 500 + 60000);
    // 110500 ms were left, so the clock stops at 0 before 500 is added. Move 3 is the first of its
    // control, so no minute comes on.
    clock.engineMoved(3, 1000000);  // more than was left: empty, then the increment
    EXPECT_EQ(clock.remainingMillis(), 500);
}

TEST(XBoardClock, TheProgramsOwnControlUntilTheFrontEndSetsOne) {
    XBoardClock clock;
    EXPECT_EQ(clock.remainingMillis(), 300000);
    EXPECT_EQ(clock.movesPerControl(), 40);
    EXPECT_GT(clock.budget(0).hardMillis, 0);
}

}  // namespace
}  // namespace korvalen::app
