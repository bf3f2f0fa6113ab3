// The players' chess clocks (whole seconds of wall-clock time) and the engine's Timer
// (monotonic milliseconds), both driven by a fake time source.
#include <gtest/gtest.h>

#include <cstdint>

#include "logic/clock.h"
#include "logic/player.h"
#include "logic/timer.h"
#include "support/clock_time.h"

namespace korvalen::test {
namespace {

using namespace korvalen::logic;

// Checks the players' clock arithmetic and the Timer's expiry without waiting: both take the time
// from replaceable functions, and the fixture points these at two plain counters. A test moves
// time on by adding to a counter between two calls, so remaining seconds and the exact millisecond
// of expiry can be compared. The counters are shared by the whole file, so the fixture sets them
// anew before each of its tests and puts the real sources back afterwards.
std::int64_t fakeSeconds = 0;
std::int64_t fakeMillis = 0;
// Reads the counter anew at each call, so seconds added while a clock runs are seen when it stops.
std::int64_t readFakeSeconds() {
    return fakeSeconds;
}
std::int64_t readFakeMillis() {
    return fakeMillis;
}

class FakeTime : public testing::Test {
protected:
    FakeTime() {
        // Neither counter starts at zero, so a clock that forgot to note its start would charge an
        // absurd time instead of passing by luck.
        fakeSeconds = 1'700'000'000;
        fakeMillis = 123'456'789;
        setWallClock(readFakeSeconds);
        setMonotonicClock(readFakeMillis);
    }
    ~FakeTime() override {
        // A null function brings the real source back; without this the fake one would stay
        // installed for tests that run later in the same program.
        setWallClock(nullptr);
        setMonotonicClock(nullptr);
    }
};

// The base alone: a side that never moves by itself.
class PlainPlayer : public Player {
public:
    explicit PlainPlayer(Color color) : Player(color) {}
    Piece* promotionPiece() override { return nullptr; }
    bool play(std::string) override { return false; }
};

using PlayerClock = FakeTime;

TEST_F(PlayerClock, NewPlayer) {
    PlainPlayer player(BLACK);
    EXPECT_EQ(player.color(), BLACK);
    // The sums in the tests below start from these defaults: 300 seconds, and 300 more with the
    // 40th move.
    EXPECT_EQ(player.remainingTime(), 300);
    EXPECT_EQ(player.movesPerControl(), 40);
    EXPECT_EQ(player.movesMade(), 0);
    EXPECT_FALSE(player.clockRunning());
    EXPECT_EQ(player.board(), nullptr);
    EXPECT_FALSE(player.isHuman());
}

TEST_F(PlayerClock, StartingARunningClockKeepsTheFirstStart) {
    PlainPlayer player(WHITE);
    player.startClock();
    EXPECT_TRUE(player.clockRunning());
    fakeSeconds += 3;
    // This second start must not move the starting point: 3 + 2 seconds are charged, 300 - 5 =
    // 295, not just the last 2.
    player.startClock();
    fakeSeconds += 2;
    player.stopClock();
    EXPECT_FALSE(player.clockRunning());
    EXPECT_EQ(player.remainingTime(), 295);
    EXPECT_EQ(player.movesMade(), 1);
}

TEST_F(PlayerClock, AStoppedClockChargesNothing) {
    PlainPlayer player(WHITE);
    fakeSeconds += 50;
    // Stopping a clock that does not run still counts a move, though it charges no time; that is
    // why three stops give three moves here and only 4 seconds are used.
    player.stopClock();
    EXPECT_EQ(player.remainingTime(), 300);
    EXPECT_EQ(player.movesMade(), 1);
    player.startClock();
    fakeSeconds += 4;
    player.stopClock();
    fakeSeconds += 60;  // thinking of the other side
    player.stopClock();
    EXPECT_EQ(player.remainingTime(), 296);
    EXPECT_EQ(player.movesMade(), 3);
}

// Plays `moves` moves of `seconds` each on the player's clock.
void playMoves(Player& player, int moves, int seconds) {
    for (int i = 0; i < moves; ++i) {
        player.startClock();
        fakeSeconds += seconds;
        player.stopClock();
    }
}

// The control adds after the move is charged: 261 - 1 + 300 = 560 at move 40, and 521 - 1 + 300 =
// 820 at move 80, so unused time carries over.
TEST_F(PlayerClock, AddsTimeAfterEveryFortiethMove) {
    PlainPlayer player(WHITE);
    playMoves(player, 39, 1);
    EXPECT_EQ(player.remainingTime(), 261);
    playMoves(player, 1, 1);  // the 40th move is charged, then the control adds
    EXPECT_EQ(player.remainingTime(), 560);
    EXPECT_EQ(player.movesMade(), 40);
    playMoves(player, 39, 1);
    EXPECT_EQ(player.remainingTime(), 521);
    playMoves(player, 1, 1);
    EXPECT_EQ(player.remainingTime(), 820);
    EXPECT_EQ(player.movesMade(), 80);
}

TEST_F(PlayerClock, AFlagThatFellGetsNoMoreTime) {
    PlainPlayer player(WHITE);
    playMoves(player, 39, 0);
    // Uses up all but 5 seconds, so that the 40th move can end on exactly 0. Zero already counts
    // as a fallen flag: neither this control nor those at moves 80 and 120 add anything.
    useClockTime(player, player.remainingTime() - 5, fakeSeconds);
    playMoves(player, 1, 5);  // the 40th move leaves exactly 0
    EXPECT_EQ(player.remainingTime(), 0);
    playMoves(player, 40, 0);
    EXPECT_EQ(player.remainingTime(), 0);
    playMoves(player, 1, 2);
    EXPECT_EQ(player.remainingTime(), -2);
    playMoves(player, 39, 0);  // the 120th move
    EXPECT_EQ(player.remainingTime(), -2);
    EXPECT_EQ(player.movesMade(), 120);
}

TEST_F(PlayerClock, OverdrawnBeforeTheControlGetsNothing) {
    PlainPlayer player(WHITE);
    playMoves(player, 39, 7);  // 273 seconds
    EXPECT_EQ(player.remainingTime(), 27);
    // The charge comes before the check for the control: 27 - 30 = -3, and the 300 seconds of move
    // 40 are not granted.
    playMoves(player, 1, 30);
    EXPECT_EQ(player.remainingTime(), -3);
}

using TimerTest = FakeTime;

TEST_F(TimerTest, ABudgetOfNothingHasExpiredAtOnce) {
    Timer timer;
    EXPECT_TRUE(timer.expired());  // never started
    timer.start(0);
    EXPECT_TRUE(timer.expired());
    timer.start(-5);
    EXPECT_TRUE(timer.expired());
}

TEST_F(TimerTest, ExpiresExactlyWhenTheBudgetIsUsed) {
    Timer timer;
    timer.start(5);
    fakeMillis += 1000;
    EXPECT_FALSE(timer.expired());
    // 1000 + 3999 = 4999 ms is still inside the budget of 5 seconds; the next millisecond reaches
    // 5000 and expires it, so the limit itself counts as used up.
    fakeMillis += 3999;
    EXPECT_FALSE(timer.expired());
    fakeMillis += 1;
    EXPECT_TRUE(timer.expired());
    fakeMillis += 10'000;
    EXPECT_TRUE(timer.expired());
}

TEST_F(TimerTest, StopRecordsWholeSecondsAndExpires) {
    Timer timer;
    timer.start(10);
    fakeMillis += 2700;
    // Stopping expires the timer although 7.3 of its 10 seconds are left, and the whole seconds
    // are cut off, not rounded: 2700 ms give 2.
    timer.stop();
    EXPECT_EQ(timer.elapsed(), 2);
    EXPECT_EQ(timer.elapsedMillis(), 2700);
    EXPECT_TRUE(timer.expired());
    fakeMillis += 5000;
    EXPECT_EQ(timer.elapsed(), 2);  // kept until the next stop
}

TEST_F(TimerTest, EachStartReplacesTheBudget) {
    Timer timer;
    timer.start(1);
    fakeMillis += 900;
    // The new budget replaces what was left of the old one: 2900 ms after the first start the
    // timer still runs, although the first budget was 1 second.
    timer.start(3);
    fakeMillis += 2000;
    EXPECT_FALSE(timer.expired());
    fakeMillis += 1000;
    EXPECT_TRUE(timer.expired());
    timer.stop();
    EXPECT_EQ(timer.elapsed(), 3);

    timer.startMillis(250);
    fakeMillis += 249;
    EXPECT_FALSE(timer.expired());
    fakeMillis += 1;
    EXPECT_TRUE(timer.expired());
}

TEST_F(PlayerClock, ATakenBackMoveNoLongerCountsAndGivesBackItsControlTime) {
    PlainPlayer player(WHITE);
    playMoves(player, 40, 1);  // 260 left, 560 with the control's time
    ASSERT_EQ(player.remainingTime(), 560);
    player.retractMove();
    EXPECT_EQ(player.movesMade(), 39);
    EXPECT_EQ(player.remainingTime(), 260);  // the time taken stays used
    playMoves(player, 1, 2);                 // the 40th move again earns the control once
    EXPECT_EQ(player.remainingTime(), 558);
    // The first call takes back move 40 with its 300 seconds, 558 - 300 = 258; the second takes
    // back move 39, which earned nothing, so the time stays.
    player.retractMove();
    player.retractMove();
    EXPECT_EQ(player.movesMade(), 38);
    EXPECT_EQ(player.remainingTime(), 258);
}

TEST_F(PlayerClock, ATakenBackMoveOfAFallenFlagGivesNothingBack) {
    PlainPlayer player(WHITE);
    playMoves(player, 40, 10);  // no time left at the control: nothing was added
    // 300 - 40 * 10 = -100. Taking the move back must not subtract a control that was never added,
    // or the player would drop to -400.
    ASSERT_EQ(player.remainingTime(), -100);
    player.retractMove();
    EXPECT_EQ(player.remainingTime(), -100);
    EXPECT_EQ(player.movesMade(), 39);
    PlainPlayer fresh(BLACK);
    fresh.retractMove();  // nothing to take back
    EXPECT_EQ(fresh.movesMade(), 0);
}

TEST_F(PlayerClock, HoldingTheClockChargesTheTimeWithoutAMove) {
    PlainPlayer player(WHITE);
    player.startClock();
    fakeSeconds += 4;
    player.holdClock();
    EXPECT_FALSE(player.clockRunning());
    EXPECT_EQ(player.remainingTime(), 296);
    EXPECT_EQ(player.movesMade(), 0);
    fakeSeconds += 4;
    player.holdClock();  // stopped: nothing more
    EXPECT_EQ(player.remainingTime(), 296);
}

// Runs without the fixture, so it installs and removes the fake sources itself.
TEST(ClockSources, RealClocksAreRestored) {
    setWallClock(readFakeSeconds);
    setMonotonicClock(readFakeMillis);
    fakeSeconds = 7;
    fakeMillis = 9;
    EXPECT_EQ(wallSeconds(), 7);
    EXPECT_EQ(monotonicMillis(), 9);
    setWallClock(nullptr);
    setMonotonicClock(nullptr);
    EXPECT_GT(wallSeconds(), 1'600'000'000);  // a real date, in seconds
    std::int64_t first = monotonicMillis();
    EXPECT_GE(monotonicMillis(), first);
}

TEST_F(PlayerClock, AControlSetByAPersonStartsTheClockAgainAndAddsItsIncrement) {
    PlainPlayer player(WHITE);
    playMoves(player, 5, 1);
    player.startClock();
    fakeSeconds += 7;
    // The arguments are moves per control, seconds and increment per move. The clock keeps running
    // but counts from now, and the count of moves goes back to 0.
    player.setTimeControl(10, 60, 2);
    EXPECT_EQ(player.remainingTime(), 60);
    EXPECT_EQ(player.movesMade(), 0);
    player.holdClock();  // the seconds before the control was set are not its
    EXPECT_EQ(player.remainingTime(), 60);
    playMoves(player, 9, 3);  // each move 3 seconds charged, 2 added
    EXPECT_EQ(player.remainingTime(), 51);
    // 51 - 3 + 60 + 2 = 110. Taking the move back removes both the control and the increment, 110
    // - 62 = 48, while the 3 seconds spent stay used.
    playMoves(player, 1, 3);  // the tenth: the control's time and the increment
    EXPECT_EQ(player.remainingTime(), 110);
    player.retractMove();
    EXPECT_EQ(player.remainingTime(), 48);
    EXPECT_EQ(player.movesMade(), 9);
    // The whole game in 30 seconds: no control ever adds.
    player.setTimeControl(0, 30, 0);
    playMoves(player, 100, 0);
    EXPECT_EQ(player.remainingTime(), 30);
    player.retractMove();
    EXPECT_EQ(player.movesMade(), 99);
    EXPECT_EQ(player.remainingTime(), 30);
}

}  // namespace
}  // namespace korvalen::test
