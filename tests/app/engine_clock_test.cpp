// The engine's clock at the console as a person sets it: the limits of the engine's moves under
// each kind, the players' clocks it sets up, and what the console says of it.
#include "app/engine_clock.h"

#include <gtest/gtest.h>

#include <string>

#include "app/game.h"
#include "logic/clock.h"
#include "logic/log.h"
#include "logic/player.h"
#include "support/clock_time.h"

namespace korvalen::app {
namespace {

// The base alone: a side that never moves by itself.
class PlainPlayer : public logic::Player {
public:
    PlainPlayer() : Player(logic::WHITE) {}
    logic::Piece* promotionPiece() override { return nullptr; }
    bool play(std::string) override { return false; }
};

std::int64_t fakeSeconds = 0;
std::int64_t readFakeSeconds() {
    return fakeSeconds;
}

// The player's clock brought to `seconds` left by spending time on the fake wall clock, or by a
// flag that fell that far below zero.
void leaveOnClock(logic::Player& player, int seconds) {
    logic::setWallClock(readFakeSeconds);
    test::useClockTime(player, player.remainingTime() - seconds, fakeSeconds);
    logic::setWallClock(nullptr);
}

TEST(EngineClock, TheProgramsOwnLeavesTheBudgetToThePlayer) {
    PlainPlayer player;
    const EngineClock own;
    own.setUp(player);
    EXPECT_EQ(player.remainingTime(), 300);
    EXPECT_EQ(player.movesPerControl(), 40);
    EXPECT_FALSE(own.limitsFor(player));
}

TEST(EngineClock, AFixedTimeIsSpentOnEveryMoveWhateverTheClock) {
    PlainPlayer player;
    const EngineClock clock = EngineClock::moveTime(5);
    clock.setUp(player);
    EXPECT_EQ(player.remainingTime(), 300);
    for (int remaining : {300, 1, -20}) {
        leaveOnClock(player, remaining);
        const std::optional<engine::SearchLimits> limits = clock.limitsFor(player);
        ASSERT_TRUE(limits);
        EXPECT_EQ(limits->softMillis, limits->hardMillis);
        EXPECT_GT(limits->hardMillis, 4900);
        EXPECT_LE(limits->hardMillis, 5000);
    }
}

TEST(EngineClock, AControlIsSharedOutOverItsMoves) {
    PlainPlayer player;
    const EngineClock clock = EngineClock::control(10, 60, 2);
    clock.setUp(player);
    EXPECT_EQ(player.remainingTime(), 60);
    EXPECT_EQ(player.movesPerControl(), 10);
    EXPECT_EQ(player.increment(), 2);
    const engine::SearchLimits first = *clock.limitsFor(player);
    EXPECT_GT(first.softMillis, 0);
    EXPECT_LE(first.softMillis, first.hardMillis);
    // A tenth of the minute and of the increments ahead.
    EXPECT_LE(first.softMillis, 6000 + 2000);
    EXPECT_LT(first.hardMillis, 30'000);
    // Before the last move of the control the whole clock is there to spend.
    for (int i = 0; i < 9; ++i)
        player.stopClock();
    leaveOnClock(player, 20);
    const engine::SearchLimits last = *clock.limitsFor(player);
    EXPECT_GT(last.softMillis, 2 * first.softMillis);
    EXPECT_LE(last.hardMillis, 20'000);
    // The whole game in a minute: a fiftieth of it for a move of the opening.
    const EngineClock suddenDeath = EngineClock::control(0, 60, 0);
    suddenDeath.setUp(player);
    EXPECT_LT(suddenDeath.limitsFor(player)->softMillis, 60'000 / 20);
}

TEST(EngineClock, TheConsoleSaysWhatItIs) {
    const std::pair<EngineClock, std::string> cases[] = {
        {EngineClock(), "The engine's clock: 40 moves in 5 minutes, as the program keeps it."},
        {EngineClock::moveTime(1), "The engine thinks 1 second a move."},
        {EngineClock::moveTime(30), "The engine thinks 30 seconds a move."},
        {EngineClock::control(40, 300, 0), "The engine's clock: 40 moves in 5 minutes."},
        {EngineClock::control(1, 90, 1),
         "The engine's clock: 1 move in 1 minute 30 seconds, 1 second added a move."},
        {EngineClock::control(0, 30, 5),
         "The engine's clock: the whole game in 30 seconds, 5 seconds added a move."},
    };
    for (const auto& [clock, text] : cases)
        EXPECT_EQ(clock.description(), text);
}

TEST(EngineClock, TheGamesPlayersKeepItNowAndInTheNextGame) {
    Game game(Game::HUMAN_VS_ENGINE, 2);
    game.setLog(logic::SILENT);
    game.setEngineClock(EngineClock::control(20, 120, 3));
    game.init();
    for (logic::Color side : {logic::WHITE, logic::BLACK}) {
        EXPECT_EQ(game.player(side)->remainingTime(), 120);
        EXPECT_EQ(game.player(side)->movesPerControl(), 20);
    }
    // The engine moves under it; its clock has counted the move.
    ASSERT_TRUE(game.gameCommand("h2h4"));
    ASSERT_TRUE(game.engineTurn());
    EXPECT_EQ(game.player(logic::BLACK)->movesMade(), 1);
    EXPECT_GE(game.player(logic::BLACK)->remainingTime(), 120);
    // Set again during the game: the clocks start again.
    game.setEngineClock(EngineClock::control(5, 10, 0));
    EXPECT_EQ(game.player(logic::BLACK)->remainingTime(), 10);
    EXPECT_EQ(game.player(logic::BLACK)->movesMade(), 0);
    game.reinit(Game::ENGINE_VS_HUMAN);
    EXPECT_EQ(game.player(logic::WHITE)->movesPerControl(), 5);
    ASSERT_TRUE(game.engineTurn());
}

}  // namespace
}  // namespace korvalen::app
