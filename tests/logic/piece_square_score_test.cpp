// The static score the search judges its leaves by: material plus the knight, king and pawn
// tables, from white's view.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "logic/board.h"
#include "logic/move.h"
#include "play/cpu_player.h"
#include "support/engine_setup.h"

namespace {

using korvalen::logic::BLACK;
using korvalen::logic::WHITE;
using korvalen::play::CPUPlayer;

// A FEN goes in and White's score comes out, and the tests compare it with fixed values, with the
// negated score of the mirrored position and with the score a board has kept up through moves.
// Each call builds its own players and board, so the result owes nothing to earlier moves. The
// players are declared before the board that receives their addresses and so outlive it. A FEN
// that gives no board scores 0.
int evaluate(const std::string& fen) {
    CPUPlayer white(WHITE, 2, false);
    CPUPlayer black(BLACK, 2, false);
    auto board = korvalen::test::boardFromFen(fen, &white, &black);
    return board ? board->evaluate() : 0;
}

// The same position seen from the other side: ranks reversed, colours exchanged.
std::string mirrored(const std::string& fen) {
    std::istringstream fields(fen);
    std::string placement, side;
    fields >> placement >> side;
    std::string ranks[8];
    std::istringstream rankTexts(placement);
    // Splits the placement at its slashes into eight ranks, the eighth rank first as FEN writes
    // them.
    for (std::string& rank : ranks)
        std::getline(rankTexts, rank, '/');
    std::string result;
    for (int i = 7; i >= 0; --i) {
        for (char& c : ranks[i]) {
            // Only letters change case and with it colour; digits count empty squares and stay. A
            // white king on g1, "6K1" in the last rank, becomes "6k1" in the first, a black king
            // on g8.
            if (std::isalpha(static_cast<unsigned char>(c))) {
                c = std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
            }
        }
        result += ranks[i] + (i > 0 ? "/" : "");
    }
    // Castling rights, en passant square and clocks are dropped, so the comparison holds only for
    // a score that depends on none of them.
    return result + (side == "w" ? " b" : " w") + " - - 0 1";
}

TEST(EvaluationTest, ValuesOfKnownPositions) {
    struct Case {
        const char* what;
        const char* fen;
        int score;
    };
    // The initial position is symmetric and scores 0, so a row that removes or moves one piece
    // from it shows just that change: 75 for the missing rook, -250 for the missing queen. In the
    // sums, material comes first and the table bonus second, so a pawn on a7 gives 16 + 1.
    for (const Case& c : {
             Case{"initial", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
             Case{"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", -1},
             Case{"e2e3", "rnbqkbnr/pppppppp/8/8/8/4P3/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 1},
             Case{"Ng1f3", "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R b KQkq - 1 1", -8},
             Case{"kings e1 e8", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
             Case{"king g1", "4k3/8/8/8/8/8/8/6K1 w - - 0 1", 15},
             Case{"king b8", "1k6/8/8/8/8/8/8/4K3 w - - 0 1", -15},
             Case{"no black rook", "rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1", 75},
             Case{"no white queen", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1",
                  -250},
             Case{"pawn on the seventh", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", 16 + 1},
             Case{"black pawn on the second", "4k3/8/8/8/8/8/p7/4K3 w - - 0 1", -(16 + 1)},
             Case{"black knight on d6", "4k3/8/3n4/8/8/8/8/4K3 w - - 0 1", -(50 + 8)},
         }) {
        EXPECT_EQ(evaluate(c.fen), c.score) << c.what;
    }
}

TEST(EvaluationTest, AMirroredPositionScoresTheOpposite) {
    for (const char* fen : {
             "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
             "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w - - 0 1",
             "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
             "6k1/P4ppp/3N4/8/2n5/8/p4PPP/2K5 w - - 0 1",
         }) {
        const int score = evaluate(fen);
        // Exchanging the colours must turn the sign and keep the amount; a table read from the
        // wrong side for Black would break this.
        EXPECT_EQ(evaluate(mirrored(fen)), -score) << fen;
    }
}

// The board keeps its score as moves are made and taken back; it must always equal the score
// of the same position set up afresh.
TEST(EvaluationTest, TheScoreFollowsMovesAndTakeBacks) {
    CPUPlayer white(WHITE, 2, false);
    CPUPlayer black(BLACK, 2, false);
    auto board = korvalen::test::boardFromFen(
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", &white, &black);
    ASSERT_TRUE(board);
    for (int ply = 0; ply < 6; ++ply) {
        korvalen::logic::MoveList moves;
        board->generateLegalMoves(moves, false);
        // An empty list would leave nothing to choose below, and size() - 1 would wrap around.
        ASSERT_FALSE(moves.empty());
        const int before = board->evaluate();
        for (korvalen::logic::Move* move : moves) {
            move->execute(*board);
            // The kept score is compared with that of a new board set up from the FEN, which has
            // no history to carry an error along.
            EXPECT_EQ(board->evaluate(), evaluate(board->toFen())) << move->toString();
            move->undo(*board);
            // The undo is checked for each move, so that a wrong score is reported at the move
            // that caused it and not several plies later.
            EXPECT_EQ(board->evaluate(), before);
        }
        // Go on along the last move (usually a quiet one) or the first (a capture).
        korvalen::logic::Move* chosen = moves[ply % 2 == 0 ? 0 : moves.size() - 1];
        chosen->execute(*board);
        // The chosen move is spared because pushMove hands it to the board; the others are done
        // with and deleted here.
        for (korvalen::logic::Move* move : moves) {
            if (move != chosen) delete move;
        }
        board->pushMove(chosen);
    }
}

}  // namespace
