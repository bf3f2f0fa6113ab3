// Moves written in standard algebraic notation, each from a position that calls for one of the
// notation's rules, and read back: as written here, and as other programs write them.
#include "logic/san.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::logic {
namespace {

struct SanCase {
    const char* fen;
    const char* move;  // move text
    const char* san;
};

const SanCase sanCases[] = {
    // Pawns: a step, a capture, en passant, promotions with and without a capture.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4"},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", "e4d5", "exd5"},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", "exf6"},
    {"8/P7/8/8/8/8/8/k1K5 w - - 0 1", "a7a8", "a8=Q#"},
    {"8/P7/8/8/8/8/8/k1K5 w - - 0 1", "a7a8n", "a8=N"},
    {"1r6/P7/8/8/8/8/8/k1K5 w - - 0 1", "a7b8r", "axb8=R"},
    // Pieces: a plain move, a capture, and the origin where another piece of the kind could
    // go to the same square: by file, by rank, by both.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "Nf3"},
    {"4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", "Qxd5"},
    {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "a1d1", "Rad1"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
    {"8/8/1k6/8/4Q2Q/8/K7/7Q w - - 0 1", "h4e1", "Qh4e1"},
    // A pinned rival does not count: only legal moves are told apart.
    {"4k3/8/8/8/8/8/r2NKN2/8 w - - 0 1", "f2e4", "Ne4"},
    // Castling, check and mate.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"},
    {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8#"},
    {"rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", "d8h4", "Qh4#"},
    {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", "h1h8", "Rh8+"},
};

TEST(San, EachRuleOfTheNotation) {
    for (const SanCase& c : sanCases) {
        std::string error;
        std::unique_ptr<Board> board(Board::fromFen(c.fen, nullptr, nullptr, &error));
        ASSERT_NE(board, nullptr) << c.fen << ": " << error;
        std::unique_ptr<Move> move(board->findMoveByText(c.move));
        ASSERT_NE(move, nullptr) << c.fen << " " << c.move;
        const std::string before = board->toFen();
        EXPECT_EQ(sanText(*board, *move), c.san) << c.fen << " " << c.move;
        EXPECT_EQ(board->toFen(), before) << c.move;
        EXPECT_EQ(board->key(),
                  std::unique_ptr<Board>(Board::fromFen(c.fen, nullptr, nullptr, &error))->key())
            << c.move;
    }
}

std::unique_ptr<Board> boardOf(const std::string& fen) {
    std::string error;
    std::unique_ptr<Board> board(Board::fromFen(fen, nullptr, nullptr, &error));
    EXPECT_NE(board, nullptr) << fen << ": " << error;
    return board;
}

// The move text of what the SAN names, or "none".
std::string readBack(const std::string& fen, const std::string& san) {
    std::unique_ptr<Board> board = boardOf(fen);
    if (!board) return "no board";
    const std::string before = board->toFen();
    std::unique_ptr<Move> move(readSan(*board, san));
    EXPECT_EQ(board->toFen(), before) << san;
    return move ? move->toProtocolString() : "none";
}

TEST(San, WhatIsWrittenIsReadBack) {
    for (const SanCase& c : sanCases) {
        std::unique_ptr<Board> board = boardOf(c.fen);
        std::unique_ptr<Move> written(board->findMoveByText(c.move));
        EXPECT_EQ(readBack(c.fen, c.san), written->toProtocolString()) << c.fen << " " << c.san;
    }
}

const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
const char* const TWO_ROOKS = "4k3/8/8/8/8/8/4K3/R6R w - - 0 1";
const char* const PROMOTING = "1r6/P7/8/8/8/8/8/k1K5 w - - 0 1";
const char* const CASTLING = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

TEST(San, TheFormsOfOtherProgramsAreRead) {
    const SanCase cases[] = {
        // Marks and check signs after the move.
        {START, "e2e4", "e4!"},
        {START, "g1f3", "Nf3?!"},
        {START, "d2d4", "d4!!"},
        {CASTLING, "e1g1", "O-O+?"},
        // Castling with zeros.
        {CASTLING, "e1g1", "0-0"},
        {CASTLING, "e1c1", "0-0-0"},
        // An origin not needed, a capture without x, a promotion without =.
        {START, "g1f3", "Ngf3"},
        {START, "g1f3", "Ng1f3"},
        {PROMOTING, "a7b8r", "ab8=R"},
        {PROMOTING, "a7b8r", "axb8R"},
        {PROMOTING, "a7a8n", "a8n"},
        // A promotion without its piece makes a queen.
        {PROMOTING, "a7a8q", "a8"},
        // Coordinate and long algebraic text.
        {START, "g1f3", "g1f3"},
        {START, "g1f3", "Ng1-f3"},
        {START, "e2e4", "e2-e4"},
        {CASTLING, "e1c1", "e1c1"},
    };
    for (const SanCase& c : cases)
        EXPECT_EQ(readBack(c.fen, c.san), c.move) << c.fen << " " << c.san;
}

TEST(San, NoMoveForATextThatNamesNoneOrSeveral) {
    const std::pair<const char*, const char*> cases[] = {
        {START, "e5"},        // no pawn gets there
        {START, "Nf4"},       // no knight gets there
        {START, "Ke2"},       // blocked
        {START, "O-O"},       // not yet
        {TWO_ROOKS, "Rd1"},   // either rook
        {TWO_ROOKS, "Rbd1"},  // no rook on that file
        {PROMOTING, "a8=K"},  // no such promotion
        {START, "e4=Q"},      // not a promotion
        {START, ""},         {START, "+"},     {START, "Xe4"},
        {START, "e9"},       {START, "Nf3f3"}, {START, "1-0"},
    };
    for (const auto& [fen, san] : cases)
        EXPECT_EQ(readBack(fen, san), "none") << fen << " " << san;
}

}  // namespace
}  // namespace korvalen::logic
