#pragma once
// Positions for the tests of the full engine: the engine's position set up from FEN through the
// model's board, a move of it by its text, and a FEN mirrored with the colours swapped.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/full/board/move_generator.h"
#include "engine/full/board/position.h"
#include "logic/board.h"

namespace korvalen::test {

// Varied starting points: four of the standard perft positions, and one with en passant and
// promotions on both sides.
inline const std::vector<std::string> VARIED_POSITIONS = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/1P6/8/3pP3/8/8/6p1/4K2R w K d6 0 1",
};

// The model's board (the referee) and the engine's position set up from it; with `chess960`
// the FEN may give Fischer random castling rights.
struct BothPositions {
    explicit BothPositions(const std::string& fen, bool chess960 = false) {
        std::string error;
        board.reset(logic::Board::fromFen(fen, nullptr, nullptr, &error, chess960));
        EXPECT_TRUE(board) << fen << ": " << error;
        if (board) position.setFromBoard(*board);
    }
    std::unique_ptr<logic::Board> board;
    engine::full::Position position;
};

// The legal move of the position that the text names (e2e4, e7e8q, e1g1); a text that names none
// fails the test.
inline engine::full::CompactMove legalMove(const engine::full::Position& position,
                                           const std::string& text) {
    engine::full::MoveList legal;
    engine::full::generateMoves(position, engine::full::MoveKinds::ALL, legal);
    for (const engine::full::ScoredMove& entry : legal)
        if (position.moveText(entry.move) == text) return entry.move;
    ADD_FAILURE() << text << " is not legal";
    return engine::full::CompactMove();
}

// The same position seen from the other side: ranks reversed, colours and side to move swapped.
inline std::string mirroredFen(const std::string& fen) {
    std::istringstream fields(fen);
    std::string placement, side, castling, ep, rest;
    fields >> placement >> side >> castling >> ep;
    std::getline(fields, rest);
    std::vector<std::string> ranks;
    std::stringstream rankStream(placement);
    for (std::string rank; std::getline(rankStream, rank, '/');)
        ranks.insert(ranks.begin(), rank);
    std::string mirrored;
    for (const std::string& rank : ranks) {
        if (!mirrored.empty()) mirrored += '/';
        for (char c : rank)
            mirrored += std::isupper(static_cast<unsigned char>(c))
                            ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                            : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::string rights;
    for (const char right : {'k', 'q', 'K', 'Q'}) {
        const char original = std::isupper(static_cast<unsigned char>(right))
                                  ? static_cast<char>(std::tolower(right))
                                  : static_cast<char>(std::toupper(right));
        if (castling.find(original) != std::string::npos) rights += right;
    }
    std::string rightsInOrder;
    for (const char right : {'K', 'Q', 'k', 'q'}) {
        if (rights.find(right) != std::string::npos) rightsInOrder += right;
    }
    if (ep != "-") ep[1] = static_cast<char>('1' + ('8' - ep[1]));
    return mirrored + (side == "w" ? " b " : " w ") +
           (rightsInOrder.empty() ? "-" : rightsInOrder) + " " + ep + rest;
}

}  // namespace korvalen::test
