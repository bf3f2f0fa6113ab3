// Whole games of the engine against itself at a small depth: every move legal, no crash, and
// the game ends by the rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/board.h"
#include "logic/move.h"
#include "play/cpu_player.h"
#include "support/engine_setup.h"

namespace {

namespace logic = korvalen::logic;
using korvalen::test::contains;
using korvalen::test::EngineGame;
using korvalen::test::legalMoveTexts;

class SelfPlayTest : public korvalen::test::FrozenClocks {};

// Plays until the game is over or the move limit is reached; returns the number of plies.
int playOut(EngineGame& game, int maxPlies) {
    int plies = 0;
    while (!game.board->isGameOver() && plies < maxPlies) {
        const std::vector<std::string> legal = legalMoveTexts(*game.board);
        const logic::Color mover = game.board->sideToMove;
        EXPECT_TRUE(game.toMove().play("")) << game.board->toFen();
        if (::testing::Test::HasFailure()) return plies;
        EXPECT_TRUE(contains(legal, game.board->lastMove()->toString()))
            << game.board->lastMove()->toString() << " after " << plies << " plies";
        EXPECT_NE(game.board->sideToMove, mover);
        EXPECT_FALSE(game.board->inCheck(mover)) << game.board->toFen();
        ++plies;
    }
    return plies;
}

TEST_F(SelfPlayTest, GamesRunToTheirEnd) {
    struct Case {
        const char* fen;
        int depth;
    };
    for (const Case& c : {
             Case{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2},
             Case{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4},
             Case{"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
             Case{"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
             Case{"4k3/1P6/8/8/8/8/6p1/4K3 w - - 0 1", 4},
         }) {
        EngineGame game(c.fen, c.depth);
        const int plies = playOut(game, 400);
        EXPECT_TRUE(game.board->isGameOver()) << c.fen << " depth " << c.depth << " after " << plies
                                              << " plies: " << game.board->toFen();
        if (HasFailure()) return;
    }
}

}  // namespace
