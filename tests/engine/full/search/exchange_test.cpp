// The exchange test: what a move wins on its destination square when both sides go on taking
// there, least valuable piece first, each free to stop. Each case's value is the most the move
// wins: the test holds at that threshold and fails one centipawn above it.
#include "engine/full/search/exchange.h"

#include <gtest/gtest.h>

#include <string>

#include "support/engine_positions.h"

namespace {

namespace full = korvalen::engine::full;
using korvalen::test::BothPositions;
using korvalen::test::legalMove;

constexpr int PAWN = full::EXCHANGE_VALUE[full::PAWN];
constexpr int KNIGHT = full::EXCHANGE_VALUE[full::KNIGHT];
constexpr int ROOK = full::EXCHANGE_VALUE[full::ROOK];

struct ExchangeCase {
    const char* fen;
    const char* move;
    int value;
    const char* why;
};

const ExchangeCase CASES[] = {
    {"1k1r4/1pp4p/p7/4p3/8/P5P1/1PP4P/2K1R3 w - - 0 1", "e1e5", PAWN, "an undefended pawn"},
    {"4k3/8/2p5/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", PAWN - ROOK, "a rook for a guarded pawn"},
    {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0, "a pawn for a pawn"},
    {"4k3/8/2p5/3r4/8/4N3/8/4K3 w - - 0 1", "e3d5", ROOK - KNIGHT, "a knight for a rook"},
    {"4k3/8/7p/8/8/5N2/8/4K3 w - - 0 1", "f3g5", -KNIGHT, "a quiet move onto a pawn's square"},
    {"4k3/8/7p/8/7P/5N2/8/4K3 w - - 0 1", "f3g5", PAWN - KNIGHT, "the same, guarded by a pawn"},
    // Pieces behind the ones that take join in, through the squares those leave.
    {"3r2k1/8/8/3p4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", PAWN, "doubled rooks against one"},
    {"3r2k1/3r4/8/3p4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", PAWN - ROOK, "doubled rooks both sides"},
    {"4k3/8/4p3/3n4/2P5/1B6/8/4K3 w - - 0 1", "c4d5", KNIGHT, "a bishop behind the pawn"},
    {"1k1r3q/1ppn3p/p4b2/4p3/8/P2N2P1/1PP1R1BP/2K1Q3 w - - 0 1", "d3e5", PAWN - KNIGHT,
     "queens behind a rook and a bishop"},
    // En passant takes the pawn beside the destination, which opens the file behind it.
    {"3r2k1/8/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", PAWN, "en passant, a rook behind"},
    // A king takes only where nothing guards the square any more.
    {"8/8/4k3/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", PAWN - ROOK, "the king takes the rook"},
    {"8/8/4k3/3p4/8/1B6/8/3RK3 w - - 0 1", "d1d5", PAWN, "the king may not take"},
    {"4k3/8/2p5/2Kp4/8/8/8/3R4 w - - 0 1", "d1d5", PAWN - ROOK + PAWN, "our king takes last"},
    {"4k3/5b2/2p5/2Kp4/8/8/8/3R4 w - - 0 1", "d1d5", PAWN - ROOK, "our king may not take"},
    // Promotions and castling count as winning nothing and losing nothing.
    {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 0, "a promotion onto a guarded square"},
    {"rn2k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 0, "a promotion that takes a rook"},
    {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0, "castling"},
};

TEST(Exchange, EachMoveWinsItsKnownValue) {
    for (const ExchangeCase& test : CASES) {
        const BothPositions both(test.fen);
        const full::CompactMove move = legalMove(both.position, test.move);
        EXPECT_TRUE(full::exchangeAtLeast(both.position, move, test.value))
            << test.why << ": " << test.fen << " " << test.move << " wins " << test.value;
        EXPECT_FALSE(full::exchangeAtLeast(both.position, move, test.value + 1))
            << test.why << ": " << test.fen << " " << test.move << " wins only " << test.value;
    }
}

// Black's moves are the same exchanges seen from the other side.
TEST(Exchange, TheMirroredMoveWinsTheSame) {
    for (const ExchangeCase& test : CASES) {
        const BothPositions both(korvalen::test::mirroredFen(test.fen));
        std::string move = test.move;
        move[1] = static_cast<char>('1' + '8' - move[1]);
        move[3] = static_cast<char>('1' + '8' - move[3]);
        const full::CompactMove mirrored = legalMove(both.position, move);
        EXPECT_TRUE(full::exchangeAtLeast(both.position, mirrored, test.value)) << test.why;
        EXPECT_FALSE(full::exchangeAtLeast(both.position, mirrored, test.value + 1)) << test.why;
    }
}

}  // namespace
