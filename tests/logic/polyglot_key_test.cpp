// The board's position key against the published Polyglot test vectors, both when the
// positions are set up from FEN and when they are reached by playing the moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::logic {
namespace {

// Holds the board's key to fixed values reached in three ways: by parsing a FEN, by executing
// moves from the initial board, and by taking those moves back. One table of rows serves the first
// two; the second walks it in order on a single board, so each row with a move depends on the row
// before it. Agreement between the ways shows that the key kept up during play equals the one of a
// freshly set up position.
struct Vector {
    const char* fen;
    std::uint64_t key;
    const char* moveToReach;  // from the previous row's position; nullptr: start a new line
};

// Polyglot counts the en passant file only when a pawn stands ready to take. The e3 and d6 rows
// have no such pawn, while f6 (pawn on e5) and c3 (pawn on b4) do.
const Vector VECTORS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL, nullptr},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL, "e2e4"},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL,
     "d7d5"},
    {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL, "e4e5"},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL,
     "f7f5"},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL, "e1e2"},
    {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ULL, "e8f7"},
    {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL,
     nullptr},
    {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ULL,
     nullptr},
};

TEST(PolyglotKey, TestVectorsFromFen) {
    for (const Vector& vector : VECTORS) {
        std::string error;
        std::unique_ptr<Board> board(Board::fromFen(vector.fen, nullptr, nullptr, &error));
        ASSERT_TRUE(board) << vector.fen << ": " << error;
        EXPECT_EQ(board->key(), vector.key) << vector.fen;
    }
}

TEST(PolyglotKey, InitialBoardHasTheStartKey) {
    Board board(nullptr, nullptr);
    EXPECT_EQ(board.key(), 0x463b96181691fc9cULL);
}

// The published rows keep the half-move clock at 0 after king moves; compare the position only.
std::string withoutClocks(const std::string& fen) {
    // The inner rfind gives the last space; searching again from just before it gives the one
    // ahead of the half-move clock, so "b kq - 0 3" ends as "b kq -".
    return fen.substr(0, fen.rfind(' ', fen.rfind(' ') - 1));
}

// A failed assertion here leaves only play(), not the test that called it. The move has to be
// executed before it is pushed, since popMove() later undoes it on the board.
void play(Board& board, const char* text) {
    Move* move = board.findMoveByText(text);
    ASSERT_NE(move, nullptr) << text << " in " << board.toFen();
    move->execute(board);
    board.pushMove(move);
}

TEST(PolyglotKey, TestVectorsByPlayingTheMoves) {
    Board board(nullptr, nullptr);
    for (const Vector& vector : VECTORS) {
        // The board is not reset here, which works because the rows without a move are the first
        // one and the last two.
        if (vector.moveToReach == nullptr) continue;
        play(board, vector.moveToReach);
        EXPECT_EQ(board.key(), vector.key) << "after " << vector.moveToReach;
        EXPECT_EQ(withoutClocks(board.toFen()), withoutClocks(vector.fen));
    }
    Board other(nullptr, nullptr);
    for (const char* text : {"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"})
        play(other, text);
    EXPECT_EQ(other.key(), 0x3c8123ea7b067637ULL);
    // This takes the c4 pawn en passant; a1a3 then costs White the long castling right, leaving
    // Kkq.
    play(other, "b4c3");
    play(other, "a1a3");
    EXPECT_EQ(other.key(), 0x5c3f9b829b279560ULL);
    EXPECT_EQ(withoutClocks(other.toFen()), withoutClocks(VECTORS[8].fen));
}

TEST(PolyglotKey, TakingMovesBackRestoresEachKey) {
    Board board(nullptr, nullptr);
    for (const char* text : {"e2e4", "d7d5", "e4e5", "f7f5", "e5f6", "e8f7"})
        play(board, text);
    for (int i = 6; i > 0; --i) {
        Move* move = board.popMove();
        ASSERT_NE(move, nullptr);
        // popMove() hands the move over to the caller, who has to delete it.
        delete move;
    }
    EXPECT_EQ(board.key(), 0x463b96181691fc9cULL);
    EXPECT_EQ(board.popMove(), nullptr);
}

}  // namespace
}  // namespace korvalen::logic
