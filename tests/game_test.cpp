// The game controller: turns by mode, texts handed to the side to move, the move-text shape.
#include "app/game.h"

#include <gtest/gtest.h>

#include <string>

#include "logic/log.h"
#include "logic/move.h"

namespace {

using korvalen::app::Game;
namespace logic = korvalen::logic;

// For squares the first four characters decide: file a to h, rank 1 to 8, twice. What follows is
// ignored, so "e7e8q" and even "e2e4xyz" pass. Castling must match as a whole, with capital letter
// O, so one trailing space in "O-O " is refused.
TEST(GameTest, MoveTextShape) {
    for (const std::string text : {"e2e4", "a1h8", "h8a1", "e7e8q", "e2e4xyz", "O-O", "O-O-O"})
        EXPECT_TRUE(Game::isMoveText(text)) << text;
    for (const std::string text : {"", "e2e", "i2e4", "e0e4", "e9e4", "e2i4", "E2E4", "e2-e4",
                                   "0-0", "o-o", "O-O-O-O", "O-O ", "quit", "2e4e"})
        EXPECT_FALSE(Game::isMoveText(text)) << text;
}

TEST(GameTest, VersionNeedsNoGame) {
    EXPECT_EQ(Game::version(), "KorVALEN 0.2b");
}

TEST(GameTest, BeforeInitNothingIsPlayed) {
    Game game(Game::humanVsEngine);
    EXPECT_FALSE(game.isHumanTurn());
    EXPECT_EQ(game.lastMove(), nullptr);
    // Starting the clock before init has to be harmless, as no game is there to time.
    game.startClock();

    // The log switch is shared by the whole program, so its value is kept and put back at the end
    // for the tests that follow.
    bool wasLogging = logic::logEnabled;
    logic::logEnabled = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(game.gameCommand("e2e4"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[error] korvalen:gameCommand called before init\n");

    // Logging decides only whether the error is written; the command is refused either way.
    logic::logEnabled = false;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(game.gameCommand("e2e4"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    logic::logEnabled = wasLogging;
}

TEST(GameTest, TheModeDecidesWhoIsAskedFirst) {
    struct Case {
        std::int8_t mode;
        bool whiteHuman;
        bool blackHuman;
    };
    for (Case c : {Case{Game::engineVsEngine, false, false}, Case{Game::humanVsEngine, true, false},
                   Case{Game::engineVsHuman, false, true}, Case{Game::humanVsHuman, true, true}}) {
        Game game(c.mode);
        game.init();
        // White moves first in a new game, so the human's turn at the start depends on white
        // alone.
        EXPECT_EQ(game.isHumanTurn(), c.whiteHuman) << int(c.mode);
        EXPECT_EQ(game.player(logic::WHITE)->isHuman(), c.whiteHuman) << int(c.mode);
        EXPECT_EQ(game.player(logic::BLACK)->isHuman(), c.blackHuman) << int(c.mode);
        EXPECT_FALSE(game.isGameOver());
    }
}

TEST(GameTest, MovesGoToTheSideToMove) {
    Game game(Game::humanVsHuman);
    game.init();
    game.startClock();
    // A refused move must not use up the turn: white can still play e2e4 right after it.
    EXPECT_FALSE(game.gameCommand("e7e5"));  // black's pawn, white to move
    ASSERT_TRUE(game.gameCommand("e2e4"));
    ASSERT_NE(game.lastMove(), nullptr);
    EXPECT_EQ(game.lastMove()->toString(), "e2e4");
    // White's d2 pawn could make this step, so the refusal shows that the turn has passed to
    // black.
    EXPECT_FALSE(game.gameCommand("d2d4"));  // now black is to move
    EXPECT_TRUE(game.gameCommand("e7e5"));
    EXPECT_EQ(game.lastMove()->toString(), "e7e5");
}

TEST(GameTest, ReinitStartsOverInTheNewMode) {
    Game game(Game::humanVsEngine);
    game.init();
    game.startClock();
    ASSERT_TRUE(game.gameCommand("e2e4"));
    game.reinit(Game::engineVsHuman);
    EXPECT_EQ(game.lastMove(), nullptr);
    EXPECT_EQ(game.board()->sideToMove, logic::WHITE);
    EXPECT_FALSE(game.isHumanTurn());
    EXPECT_TRUE(game.player(logic::BLACK)->isHuman());
    // A new game starts with its clock at rest, even though the old game's clocks had been
    // started.
    EXPECT_FALSE(game.player(logic::WHITE)->clockRunning());
}

TEST(GameTest, TheEngineMovesOnItsTurn) {
    Game game(Game::engineVsHuman);
    game.init();
    game.startClock();
    // The test does not name the engine's move, only that one was recorded and the turn went to
    // black.
    EXPECT_TRUE(game.engineTurn());
    ASSERT_NE(game.lastMove(), nullptr);
    EXPECT_EQ(game.board()->sideToMove, logic::BLACK);
    EXPECT_TRUE(game.isHumanTurn());
}

}  // namespace
