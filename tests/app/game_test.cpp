// The game controller: turns by mode, texts handed to the side to move, the move-text shape.
#include "app/game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "logic/log.h"
#include "logic/move.h"

namespace {

using korvalen::app::Game;
namespace logic = korvalen::logic;

// The shape is two squares, files a to h and ranks 1 to 8, or exactly the castling texts with
// capital letters O. What follows the four characters is not checked, so "e2e4xyz" passes: a true
// result says nothing about whether the move is legal.
TEST(GameTest, MoveTextShape) {
    for (const std::string text : {"e2e4", "a1h8", "h8a1", "e7e8q", "e2e4xyz", "O-O", "O-O-O"})
        EXPECT_TRUE(Game::isMoveText(text)) << text;
    // Most of these break one rule each: "i2e4" has a file past h, "e0e4" and "e9e4" a rank
    // outside 1 to 8, "0-0" digits for letters, "O-O " a trailing blank, which castling does not
    // allow though squares may have a tail.
    for (const std::string text : {"", "e2e", "i2e4", "e0e4", "e9e4", "e2i4", "E2E4", "e2-e4",
                                   "0-0", "o-o", "O-O-O-O", "O-O ", "quit", "2e4e"})
        EXPECT_FALSE(Game::isMoveText(text)) << text;
}

TEST(GameTest, VersionNeedsNoGame) {
    EXPECT_EQ(Game::version(), "KorVALEN 0.2b");
}

TEST(GameTest, BeforeInitNothingIsPlayed) {
    Game game(Game::HUMAN_VS_ENGINE);
    // The mode gives white to a person, yet before init it is nobody's turn.
    EXPECT_FALSE(game.isHumanTurn());
    EXPECT_EQ(game.lastMove(), nullptr);
    // Nothing is asserted here: the call must simply return without a game to time.
    game.startClock();

    testing::internal::CaptureStderr();
    EXPECT_FALSE(game.gameCommand("e2e4"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[error] korvalen:gameCommand called before init\n");

    // Silence drops the message but not the refusal: gameCommand still returns false.
    game.setLog(logic::SILENT);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(game.gameCommand("e2e4"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(GameTest, TheModeDecidesWhoIsAskedFirst) {
    struct Case {
        std::int8_t mode;
        bool whiteHuman;
        bool blackHuman;
    };
    for (Case c :
         {Case{Game::ENGINE_VS_ENGINE, false, false}, Case{Game::HUMAN_VS_ENGINE, true, false},
          Case{Game::ENGINE_VS_HUMAN, false, true}, Case{Game::HUMAN_VS_HUMAN, true, true}}) {
        Game game(c.mode);
        game.init();
        // The mode is an int8_t, which a stream would print as a character, so it is cast for the
        // failure text.
        EXPECT_EQ(game.isHumanTurn(), c.whiteHuman) << int(c.mode);
        EXPECT_EQ(game.player(logic::WHITE)->isHuman(), c.whiteHuman) << int(c.mode);
        EXPECT_EQ(game.player(logic::BLACK)->isHuman(), c.blackHuman) << int(c.mode);
        EXPECT_FALSE(game.isGameOver());
    }
}

TEST(GameTest, MovesGoToTheSideToMove) {
    Game game(Game::HUMAN_VS_HUMAN);
    game.init();
    game.startClock();
    // A refusal does not pass the turn: white is still on move, so e2e4 is accepted next.
    EXPECT_FALSE(game.gameCommand("e7e5"));  // black's pawn, white to move
    ASSERT_TRUE(game.gameCommand("e2e4"));
    ASSERT_NE(game.lastMove(), nullptr);
    EXPECT_EQ(game.lastMove()->toString(), "e2e4");
    EXPECT_FALSE(game.gameCommand("d2d4"));  // now black is to move
    EXPECT_TRUE(game.gameCommand("e7e5"));
    EXPECT_EQ(game.lastMove()->toString(), "e7e5");
}

TEST(GameTest, ReinitStartsOverInTheNewMode) {
    Game game(Game::HUMAN_VS_ENGINE);
    game.init();
    game.startClock();
    ASSERT_TRUE(game.gameCommand("e2e4"));
    // No second init follows: reinit alone must clear the history, put white on move, swap the
    // players and leave white's clock stopped until startClock.
    game.reinit(Game::ENGINE_VS_HUMAN);
    EXPECT_EQ(game.lastMove(), nullptr);
    EXPECT_EQ(game.board()->sideToMove, logic::WHITE);
    EXPECT_FALSE(game.isHumanTurn());
    EXPECT_TRUE(game.player(logic::BLACK)->isHuman());
    EXPECT_FALSE(game.player(logic::WHITE)->clockRunning());
}

TEST(GameTest, TheEngineMovesOnItsTurn) {
    Game game(Game::ENGINE_VS_HUMAN);
    game.init();
    game.startClock();
    // The move is already on the board when engineTurn returns, so the turn can be checked at
    // once.
    EXPECT_TRUE(game.engineTurn());
    ASSERT_NE(game.lastMove(), nullptr);
    EXPECT_EQ(game.board()->sideToMove, logic::BLACK);
    EXPECT_TRUE(game.isHumanTurn());
}

TEST(GameTest, ATakenBackTurnGivesThePersonTheMoveAgain) {
    struct Case {
        std::int8_t mode;
        std::vector<const char*> moves;  // the person's; the engine answers each
        // Between people one move goes: 2 - 1 = 1. Against the engine its answer goes along with
        // the person's move: as black it has made 2 of 4 moves, leaving 2; as white it made 2 of
        // 3, leaving 1.
        std::size_t left;                // moves in the history after the take-back
    };
    for (const Case& c : {Case{Game::HUMAN_VS_HUMAN, {"e2e4", "e7e5"}, 1},
                          Case{Game::HUMAN_VS_ENGINE, {"e2e4", "d2d4"}, 2},
                          Case{Game::ENGINE_VS_HUMAN, {"e7e5"}, 1}}) {
        Game game(c.mode, 2);
        game.init();
        game.startClock();
        for (const char* move : c.moves) {
            // True before the first move when the engine is white, and after each of the person's
            // moves, whose answer is played here.
            if (!game.isHumanTurn()) {
                ASSERT_TRUE(game.engineTurn());
            }
            ASSERT_TRUE(game.gameCommand(move)) << move;
        }
        // The last move is answered too, so the take-back starts with the person on move; between
        // people this is skipped.
        if (!game.isHumanTurn()) {
            ASSERT_TRUE(game.engineTurn());
        }
        // Between people the one who moved last is on move again; against the engine the same.
        const logic::Color onMove = game.board()->sideToMove;
        const logic::Color person =
            c.mode == Game::HUMAN_VS_HUMAN ? logic::opposite(onMove) : onMove;
        ASSERT_TRUE(game.takeBackTurn()) << int(c.mode);
        EXPECT_EQ(game.board()->history().size(), c.left) << int(c.mode);
        EXPECT_EQ(game.board()->sideToMove, person) << int(c.mode);
        EXPECT_TRUE(game.isHumanTurn());
        // The clock of the side on move runs; each side has as many moves as it has made.
        EXPECT_TRUE(game.player(person)->clockRunning());
        EXPECT_FALSE(game.player(logic::opposite(person))->clockRunning());
        // White makes the odd moves of the history, so its share is rounded up: 1 move left gives
        // white 1 and black 0, 2 left give 1 each.
        const int white = static_cast<int>((c.left + 1) / 2);
        EXPECT_EQ(game.player(logic::WHITE)->movesMade(), white) << int(c.mode);
        EXPECT_EQ(game.player(logic::BLACK)->movesMade(), static_cast<int>(c.left) - white);
    }
}

TEST(GameTest, NothingToTakeBackAtTheStart) {
    for (std::int8_t mode : {Game::HUMAN_VS_HUMAN, Game::HUMAN_VS_ENGINE}) {
        Game game(mode);
        game.init();
        EXPECT_FALSE(game.takeBackTurn());
        EXPECT_EQ(game.board()->toFen(),
                  "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    }
    // After the engine's first move the person has made none.
    Game game(Game::ENGINE_VS_HUMAN, 2);
    game.init();
    ASSERT_TRUE(game.engineTurn());
    // Taking back needs a move of the person's own; the refusal must leave the engine's move in
    // the history.
    EXPECT_FALSE(game.takeBackTurn());
    EXPECT_EQ(game.board()->history().size(), 1u);
}

TEST(GameTest, AHintIsALegalMoveAndIsNotPlayed) {
    Game game(Game::HUMAN_VS_HUMAN, 2);
    game.init();
    ASSERT_TRUE(game.gameCommand("h2h4"));
    // Black is on move here. The whole FEN is compared after the hint, so a search that left the
    // side to move or a counter changed would show.
    const std::string fen = game.board()->toFen();
    korvalen::engine::SearchLimits limits;
    limits.maxDepth = 2;
    std::unique_ptr<logic::Move> hint = game.hint(limits);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(game.board()->toFen(), fen);
    // The unique_ptr takes ownership of the move that findMoveByText returns; null would mean the
    // hint matches no move in this position.
    std::unique_ptr<logic::Move> legal(game.board()->findMoveByText(hint->toProtocolString()));
    EXPECT_NE(legal, nullptr) << hint->toProtocolString();
}

TEST(GameTest, TheRecordNamesThePlayersAndTheResult) {
    Game game(Game::HUMAN_VS_ENGINE);
    game.init();
    EXPECT_EQ(game.playerName(logic::WHITE), "Human");
    EXPECT_EQ(game.playerName(logic::BLACK), "KorVALEN");
    // The asterisk stands for a game still going on, as in PGN.
    EXPECT_EQ(game.resultText(), "*");
    Game mate(Game::HUMAN_VS_HUMAN);
    mate.init();
    for (const char* move : {"f2f3", "e7e5", "g2g4", "d8h4"})
        ASSERT_TRUE(mate.gameCommand(move));
    // Black's queen mates on h4, hence "0-1"; the texts come back in the order played.
    EXPECT_EQ(mate.resultText(), "0-1");
    EXPECT_EQ(mate.moveTexts(), (std::vector<std::string>{"f2f3", "e7e5", "g2g4", "d8h4"}));
}

}  // namespace

// What a refused text could disturb: the position with its counters, the history and both
// clocks.
struct GameState {
    std::string fen;
    std::size_t historyLength;
    int movesMade[2];
    int remaining[2];
    bool operator==(const GameState&) const = default;
};

// Needs a game after init, since the board and both players are dereferenced unchecked.
GameState stateOf(const Game& game) {
    return {
        game.board()->toFen(),
        game.board()->history().size(),
        {game.player(logic::WHITE)->movesMade(), game.player(logic::BLACK)->movesMade()},
        {game.player(logic::WHITE)->remainingTime(), game.player(logic::BLACK)->remainingTime()}};
}

// The console and the first XBoard version hand every text to the game: one it refuses leaves
// everything as it was, in the middle of a game too.
TEST(GameTest, ARefusedTextChangesNothing) {
    // Two people, so that no engine move comes between the snapshots.
    Game game(Game::HUMAN_VS_HUMAN);
    game.init();
    game.startClock();
    game.setLog(logic::SILENT);
    // The texts are tried before each move, never after g1f3: there black is on move with e7
    // empty, and e8e7 would be legal.
    for (const std::string move : {"e2e4", "e7e5", "g1f3"}) {
        // None of them is legal in any of the three positions.
        for (const std::string& refused :
             std::vector<std::string>{"", "e2e5", "e8e7", "e1g1", "a1a8", "h2h1", "xyz", "O-O-O",
                                      "i9i9", std::string(100000, 'x')}) {
            // Taken anew for each text, so a failure points at the one that caused the change.
            const GameState before = stateOf(game);
            EXPECT_FALSE(game.gameCommand(refused)) << refused << " after " << before.fen;
            EXPECT_TRUE(stateOf(game) == before) << refused.substr(0, 10) << " in " << before.fen;
        }
        // The game must still accept a legal move after ten refusals, and the next round needs its
        // position.
        ASSERT_TRUE(game.gameCommand(move)) << move;
    }
}
