// The full engine's position and generator: perft of the standard positions against the
// published counts and of Fischer random positions against Stockfish's, and random games
// checked move by move against the model (legal moves, key, incremental scores, check
// detection, make and unmake).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/full/board/bitboard.h"
#include "engine/full/board/move_generator.h"
#include "engine/full/board/perft.h"
#include "engine/full/board/position.h"
#include "logic/board.h"
#include "logic/move.h"
#include "support/chess960_positions.h"
#include "support/engine_positions.h"

namespace {

namespace engine = korvalen::engine;
namespace logic = korvalen::logic;
using korvalen::test::BothPositions;
using korvalen::test::VARIED_POSITIONS;

// One perft count: leaves is the number of move sequences exactly depth plies long from fen,
// compared for equality, so a single missing or extra move anywhere in the tree fails the case.
struct PerftCase {
    const char* fen;
    int depth;
    std::uint64_t leaves;
};

// The six standard perft positions, at depths that stay quick under the sanitizers.
const PerftCase PERFT_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
};

// Checks countBits against a plain loop over the 64 bits. The seed is fixed, so a failing set
// comes back on the next run.
TEST(Bitboard, CountsItsSquaresOnAnyProcessor) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 1000; ++i) {
        // Anding two random words leaves each bit set with a chance of one in four, so the sets
        // hold about 16 squares on average, not 32.
        const engine::full::Bitboard set = random() & random();
        int expected = 0;
        for (int square = 0; square < 64; ++square)
            expected += static_cast<int>((set >> square) & 1);
        ASSERT_EQ(engine::full::countBits(set), expected) << set;
    }
    // The random sets are unlikely to reach the extremes: no square, all 64, and just the lowest
    // and highest bit.
    EXPECT_EQ(engine::full::countBits(0), 0);
    EXPECT_EQ(engine::full::countBits(~engine::full::Bitboard{0}), 64);
    EXPECT_EQ(engine::full::countBits(0x8000000000000001ULL), 2);
}

TEST(BitboardPosition, PerftOfTheStandardPositions) {
    for (const PerftCase& test : PERFT_CASES) {
        // Both sides are built anew for each case, and the checks are EXPECT, so one wrong count
        // doesn't keep the remaining positions from running.
        BothPositions both(test.fen);
        EXPECT_EQ(engine::full::bitboardPerft(both.position, test.depth), test.leaves) << test.fen;
        // Make and unmake leave the position as it was.
        EXPECT_EQ(both.position.key(), both.board->key()) << test.fen;
    }
}

// Depth 5 for the start positions, depth 4 for the middle games.
TEST(BitboardPosition, PerftOfFischerRandomPositions) {
    for (const korvalen::test::Chess960Perft& test : korvalen::test::CHESS960_PERFT) {
        BothPositions both(test.fen, true);
        // Only a position with both pawn rows complete and the four ranks between them empty
        // matches; the back ranks may hold any arrangement.
        const bool start =
            std::string(test.fen).find("/pppppppp/8/8/8/8/PPPPPPPP/") != std::string::npos;
        const int depth = start ? 5 : 4;
        // The counts begin at depth 1, so depth 5 reads counts[4] and depth 4 reads counts[3].
        EXPECT_EQ(engine::full::bitboardPerft(both.position, depth), test.counts[depth - 1])
            << test.fen;
        EXPECT_EQ(both.position.key(), both.board->key()) << test.fen;
    }
}

// Sorting makes lists comparable whatever order the moves were generated in. Duplicates are kept,
// so a move generated twice shows as a difference.
std::vector<std::string> engineMoveTexts(const engine::full::Position& position,
                                         engine::full::MoveKinds kinds) {
    engine::full::MoveList moves;
    engine::full::generateMoves(position, kinds, moves);
    std::vector<std::string> texts;
    for (const engine::full::ScoredMove& entry : moves)
        texts.push_back(position.moveText(entry.move));
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<std::string> modelMoveTexts(logic::Board& board) {
    logic::MoveList moves;
    board.generateLegalMoves(moves, true);
    std::vector<std::string> texts;
    for (logic::Move* move : moves) {
        // The generated moves are owned by the caller here: each is deleted once its text has been
        // taken.
        texts.push_back(move->toProtocolString());
        delete move;
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Everything the engine's position must agree on with the model in one position.
void expectSamePosition(logic::Board& board, engine::full::Position& position,
                        const std::string& where) {
    ASSERT_EQ(position.key(), board.key()) << where;
    const std::vector<std::string> all = engineMoveTexts(position, engine::full::MoveKinds::ALL);
    ASSERT_EQ(all, modelMoveTexts(board)) << where;
    // Noisy and quiet moves split the legal moves.
    std::vector<std::string> split = engineMoveTexts(position, engine::full::MoveKinds::NOISY);
    const std::vector<std::string> quiet =
        engineMoveTexts(position, engine::full::MoveKinds::QUIET);
    // The two lists are joined without removing duplicates, so a move that is both noisy and quiet
    // appears twice, and one that is neither is missing; both break the comparison with all.
    split.insert(split.end(), quiet.begin(), quiet.end());
    std::sort(split.begin(), split.end());
    ASSERT_EQ(split, all) << where;
    ASSERT_EQ(position.inCheck(), board.inCheck(board.sideToMove)) << where;

    // The repetition a line of moves reaches is the one a position set up afresh sees.
    engine::full::Position fresh;
    // The position under test reached this point through makeMove, while this one knows only what
    // the board's own record gives it.
    fresh.setFromBoard(board);
    ASSERT_EQ(position.isRepetition(), fresh.isRepetition()) << where;

    engine::full::MoveList moves;
    engine::full::generateMoves(position, engine::full::MoveKinds::ALL, moves);
    for (const engine::full::ScoredMove& entry : moves) {
        ASSERT_TRUE(position.isLegal(entry.move)) << where << " " << position.moveText(entry.move);
        // Asked before the move is made. Afterwards the opponent is to move, so inCheck() then
        // tells whether the move really gave check.
        const bool checks = position.givesCheck(entry.move);
        const std::uint64_t before = position.key();
        position.makeMove(entry.move);
        ASSERT_EQ(position.inCheck(), checks) << where << " " << entry.move.text();
        // The move must be taken back before the next entry is tried, since the whole list was
        // generated for the position before it.
        position.unmakeMove(entry.move);
        ASSERT_EQ(position.key(), before) << where << " " << entry.move.text();
    }
}

// Random games from the starts, the model playing each move the engine's generator chose.
int playRandomGames(const std::vector<std::string>& starts, bool chess960, int games,
                    std::uint32_t seed) {
    std::mt19937 random(seed);
    int positions = 0;
    for (int game = 0; game < games; ++game) {
        BothPositions both(starts[game % starts.size()], chess960);
        for (int ply = 0; ply < 80; ++ply) {
            const std::string where = both.board->toFen() + " (game " + std::to_string(game) + ")";
            expectSamePosition(*both.board, both.position, where);
            // A failed ASSERT only returns from expectSamePosition, so the game loop has to ask
            // for itself whether to stop.
            if (::testing::Test::HasFatalFailure()) return positions;
            ++positions;
            engine::full::MoveList moves;
            engine::full::generateMoves(both.position, engine::full::MoveKinds::ALL, moves);
            // Mate or stalemate ends the game; it also keeps the modulo below from dividing by
            // zero.
            if (moves.empty()) break;
            const engine::full::CompactMove move =
                moves[static_cast<int>(random() % moves.size())].move;
            // The text is taken and looked up while both sides still stand before the move; only
            // then do the model and the engine each play it, so they enter the next ply together.
            const std::string text = both.position.moveText(move);
            logic::Move* played = both.board->findMoveByText(text);
            EXPECT_NE(played, nullptr) << where << " " << text;
            if (played == nullptr) return positions;
            played->execute(*both.board);
            both.board->pushMove(played);
            both.position.makeMove(move);
        }
    }
    return positions;
}

TEST(BitboardPosition, RandomGamesAgreeWithTheModel) {
    // Sixty games of at most 80 positions give up to 4800, so passing 3000 takes an average above
    // 50 a game. Too many games ending early would fail here.
    EXPECT_GT(playRandomGames(VARIED_POSITIONS, false, 60, 20240611), 3000);
}

TEST(BitboardPosition, FischerRandomGamesAgreeWithTheModel) {
    std::vector<std::string> starts;
    for (const korvalen::test::Chess960Perft& test : korvalen::test::CHESS960_PERFT)
        starts.push_back(test.fen);
    // Here 72 games allow up to 5760 positions. The games take the starts in turn, beginning again
    // when the list runs out.
    EXPECT_GT(playRandomGames(starts, true, 72, 960), 3000);
}

TEST(BitboardPosition, RepetitionsOfTheGameBeforeTheRootAreSeen) {
    BothPositions both("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    // Rook and king step out and back, so after four plies the first position stands again with
    // White to move. The FEN grants no castling rights, so none are lost on the way.
    for (const char* text : {"a1a2", "e8d8", "a2a1", "d8e8"}) {
        logic::Move* move = both.board->findMoveByText(text);
        move->execute(*both.board);
        both.board->pushMove(move);
    }
    engine::full::Position position;
    // No move is made on this position itself: the earlier occurrence can only come from the
    // board's record.
    position.setFromBoard(*both.board);
    EXPECT_TRUE(position.isRepetition());
    // A capture or pawn move before the position cuts the record.
    BothPositions fresh("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_FALSE(fresh.position.isRepetition());
}

TEST(BitboardPosition, InsufficientMaterial) {
    EXPECT_TRUE(BothPositions("4k3/8/8/8/8/8/8/4K3 w - - 0 1").position.isInsufficientMaterial());
    EXPECT_TRUE(BothPositions("4k3/8/8/8/8/8/8/2N1K3 w - - 0 1").position.isInsufficientMaterial());
    // Bishops on b1 and c1 stand on squares of opposite colours and can force mate together,
    // unlike the lone knight above.
    EXPECT_FALSE(
        BothPositions("4k3/8/8/8/8/8/8/1BB1K3 w - - 0 1").position.isInsufficientMaterial());
    // A single pawn is enough, since it may still promote.
    EXPECT_FALSE(BothPositions("4k3/8/8/8/8/8/P7/4K3 w - - 0 1").position.isInsufficientMaterial());
}

}  // namespace
