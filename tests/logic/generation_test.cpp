// The order and the order hints of every piece's generated moves. The search tries moves in
// this order and the legal-move finder returns the first legal one, so the order is behaviour.
#include <gtest/gtest.h>

#include <memory>

#include "support/model_fixture.h"

namespace korvalen::test {
namespace {

// Places a few pieces from a short text, asks one of them for its moves and compares the whole
// list with an expected text. Each case goes through the one TEST_P body, and the suites below
// group the cases by kind of piece. Order and hint are both part of the comparison, so the same
// moves in another order fail. Two plain tests at the end cover the starting position and a list
// that already holds a move.
struct GenerationCase {
    const char* placements;
    const char* piece;
    const char* moves;  // "from to/hint" in generation order
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GenerationCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const GenerationCase& c, std::ostream* os) {
    *os << c.placements << " / " << c.piece;
}

class Generation : public testing::TestWithParam<GenerationCase> {};

TEST_P(Generation, AppendsTheMovesInOrderWithTheirHints) {
    const GenerationCase& c = GetParam();
    auto board = boardWith(c.placements);
    // Pieces placed on the board count as unmoved; a pawn away from its home rank has moved.
    Piece* piece = board->pieceOn(sq(c.piece));
    // Ranks count from zero, so the home ranks are 1 for white and 6 for black. Marking other
    // pawns as moved is what lets Pe3 expect e3e4 alone, with no e3e5 after it.
    if (piece->kind() == PAWN && piece->rank() != (isWhite(piece->color()) ? 1 : 6)) {
        setMoveCount(*board, c.piece, 1);
    }
    EXPECT_EQ(hintedMovesOf(*board, c.piece), words(c.moves)) << c.placements;
}

// The order goes by file offset +1, -1, +2, -2, each with the upward jump before the downward one.
// From d4 that gives e6 e2, c6 c2, f5 f3, b5 b3. Jumps off the board drop out and the rest keep
// their order.
INSTANTIATE_TEST_SUITE_P(
    Knight, Generation,
    testing::Values(GenerationCase{"Na1", "a1", "a1b3/0 a1c2/0"},
                    GenerationCase{"Nh8", "h8", "h8g6/0 h8f7/0"},
                    GenerationCase{"Nd4", "d4",
                                   "d4e6/0 d4e2/0 d4c6/0 d4c2/0 d4f5/0 d4f3/0 d4b5/0 d4b3/0"},
                    // A capture carries 10 whatever it takes; own pieces give nothing.
                    GenerationCase{"Nd4 qe6 Pc6 pf3", "d4",
                                   "d4e6/10 d4e2/0 d4c2/0 d4f5/0 d4f3/10 d4b5/0 d4b3/0"},
                    GenerationCase{"Na1 Pb3 Pc2", "a1", ""},
                    GenerationCase{"nh4", "h4", "h4g6/0 h4g2/0 h4f5/0 h4f3/0"}));

// A pawn's capture hint is ten times the value that Move::execute returns for the victim: 16 gives
// 160 for a pawn and 250 gives 2500 for a queen. A plain step onto the last rank carries 1000, but
// a capture there keeps its capture hint, as in b7a8/750. The list is not sorted by hint, since
// b7c8/500 stands before b7b8/1000.
INSTANTIATE_TEST_SUITE_P(
    Pawn, Generation,
    testing::Values(GenerationCase{"Pe2", "e2", "e2e3/0 e2e4/0"},
                    GenerationCase{"pe7", "e7", "e7e6/0 e7e5/0"},
                    // Captures toward the higher file first, then the lower, then the steps.
                    GenerationCase{"Pe4 pd5 pf5", "e4", "e4f5/160 e4d5/160 e4e5/0"},
                    GenerationCase{"Pe4 qd5 rf5", "e4", "e4f5/750 e4d5/2500 e4e5/0"},
                    GenerationCase{"Pe4 nd5 bf5 pe5", "e4", "e4f5/500 e4d5/500"},
                    GenerationCase{"Pe4 kf5", "e4", "e4f5/100000000 e4e5/0"},
                    GenerationCase{"pe5 Nd4 Qf4", "e5", "e5f4/2500 e5d4/500 e5e4/0"},
                    GenerationCase{"Pe4 Pd5 Nf5", "e4", "e4e5/0"},  // own pieces are not captured
                    GenerationCase{"Pa2 pb3 Pb2", "a2", "a2b3/160 a2a3/0 a2a4/0"},
                    GenerationCase{"Ph2 pg3", "h2", "h2g3/160 h2h3/0 h2h4/0"},
                    GenerationCase{"Pe2 pe3", "e2", ""}, GenerationCase{"Pe2 pe4", "e2", "e2e3/0"},
                    GenerationCase{"Pe3", "e3", "e3e4/0"},  // moved: no double step
                    GenerationCase{"Pb7", "b7", "b7b8/1000"},
                    GenerationCase{"pg2", "g2", "g2g1/1000"},
                    GenerationCase{"Pb7 ra8 nc8", "b7", "b7c8/500 b7a8/750 b7b8/1000"},
                    GenerationCase{"Pb7 ra8 nb8", "b7", "b7a8/750"}));

// Each ray runs outward from the piece and stops before an own piece or on an enemy one. The
// capture hint depends on the mover: 50 for a bishop, 15 for a rook, 5 for a queen. The queen's
// rays do not follow the order of the bishop and rook: she takes e3 before c5 and goes up and down
// before sideways. The case ringed by eight enemy pawns shows her eight directions at a glance.
INSTANTIATE_TEST_SUITE_P(
    Sliders, Generation,
    testing::Values(
        GenerationCase{"Bd4", "d4",
                       "d4e5/0 d4f6/0 d4g7/0 d4h8/0 d4c3/0 d4b2/0 d4a1/0 d4c5/0 d4b6/0 d4a7/0 "
                       "d4e3/0 d4f2/0 d4g1/0"},
        GenerationCase{"Rd4", "d4",
                       "d4e4/0 d4f4/0 d4g4/0 d4h4/0 d4c4/0 d4b4/0 d4a4/0 d4d3/0 d4d2/0 d4d1/0 "
                       "d4d5/0 d4d6/0 d4d7/0 d4d8/0"},
        GenerationCase{"Qd4", "d4",
                       "d4e5/0 d4f6/0 d4g7/0 d4h8/0 d4c3/0 d4b2/0 d4a1/0 d4e3/0 d4f2/0 d4g1/0 "
                       "d4c5/0 d4b6/0 d4a7/0 d4d5/0 d4d6/0 d4d7/0 d4d8/0 d4d3/0 d4d2/0 d4d1/0 "
                       "d4e4/0 d4f4/0 d4g4/0 d4h4/0 d4c4/0 d4b4/0 d4a4/0"},
        GenerationCase{"Bd4 Pf6 pb2 nc5", "d4",
                       "d4e5/0 d4c3/0 d4b2/50 d4c5/50 d4e3/0 d4f2/0 d4g1/0"},
        GenerationCase{"Rd4 Pf4 pb4 nd6 Bd2", "d4", "d4e4/0 d4c4/0 d4b4/15 d4d3/0 d4d5/0 d4d6/15"},
        GenerationCase{"Qd4 Pf6 pb2 nc5 Pf4 pb4 nd6 Bd2", "d4",
                       "d4e5/0 d4c3/0 d4b2/5 d4e3/0 d4f2/0 d4g1/0 d4c5/5 d4d5/0 d4d6/5 d4d3/0 "
                       "d4e4/0 d4c4/0 d4b4/5"},
        // The capture hint does not depend on what is taken.
        GenerationCase{"Rd4 qd5 pd3 ke4 nc4", "d4", "d4e4/15 d4c4/15 d4d3/15 d4d5/15"},
        GenerationCase{"Ra1", "a1",
                       "a1b1/0 a1c1/0 a1d1/0 a1e1/0 a1f1/0 a1g1/0 a1h1/0 a1a2/0 a1a3/0 a1a4/0 "
                       "a1a5/0 a1a6/0 a1a7/0 a1a8/0"},
        GenerationCase{"Bh1", "h1", "h1g2/0 h1f3/0 h1e4/0 h1d5/0 h1c6/0 h1b7/0 h1a8/0"},
        GenerationCase{"qh8", "h8",
                       "h8g7/0 h8f6/0 h8e5/0 h8d4/0 h8c3/0 h8b2/0 h8a1/0 h8h7/0 h8h6/0 h8h5/0 "
                       "h8h4/0 h8h3/0 h8h2/0 h8h1/0 h8g8/0 h8f8/0 h8e8/0 h8d8/0 h8c8/0 h8b8/0 "
                       "h8a8/0"},
        GenerationCase{"Qd4 pc3 pc4 pc5 pd3 pd5 pe3 pe4 pe5", "d4",
                       "d4e5/5 d4c3/5 d4e3/5 d4c5/5 d4d5/5 d4d3/5 d4e4/5 d4c4/5"},
        GenerationCase{"Qd4 Pc3 Pc4 Pc5 Pd3 Pd5 Pe3 Pe4 Pe5", "d4", ""}));

// In the last case e1e2 is listed although the rook on e8 covers e2. Whoever uses these moves must
// test the king's safety separately.
INSTANTIATE_TEST_SUITE_P(
    KingSteps, Generation,
    testing::Values(
        // File offset outer (-1, 0, +1), rank offset inner.
        GenerationCase{"Ke1", "e1", "e1d1/0 e1d2/0 e1e2/0 e1f1/0 e1f2/0"},
        GenerationCase{"Kd4", "d4", "d4c3/0 d4c4/0 d4c5/0 d4d3/0 d4d5/0 d4e3/0 d4e4/0 d4e5/0"},
        GenerationCase{"Kh4", "h4", "h4g3/0 h4g4/0 h4g5/0 h4h3/0 h4h5/0"},
        GenerationCase{"ka8", "a8", "a8a7/0 a8b7/0 a8b8/0"},
        // An enemy neighbour gives hint 1; steps into attacked squares are still generated.
        GenerationCase{"Ke1 pd2 Pf2 re8", "e1", "e1d1/0 e1d2/1 e1e2/0 e1f1/0"}));

TEST(Generation, InitialPositionOrders) {
    Board board(nullptr, nullptr);
    EXPECT_EQ(hintedMovesOf(board, "b1"), words("b1c3/0 b1a3/0"));
    EXPECT_EQ(hintedMovesOf(board, "g1"), words("g1h3/0 g1f3/0"));
    EXPECT_EQ(hintedMovesOf(board, "e2"), words("e2e3/0 e2e4/0"));
    EXPECT_EQ(hintedMovesOf(board, "g8"), words("g8h6/0 g8f6/0"));
    // These pieces are all shut in by their own side at the start, so they must add nothing.
    for (const char* silent : {"a1", "c1", "d1", "e1", "f1", "h1", "e8", "d8"}) {
        EXPECT_TRUE(movesOf(board, silent).empty()) << silent;
    }
}

// Two pieces write into one list in turn, which shows that generateMoves appends and does not
// clear. The entry put in first must keep its place and its hint of 7.
TEST(Generation, AppendsWithoutTouchingWhatTheListHolds) {
    auto board = boardWith("Na1 Ke1");
    OwnedMoves owned;
    // The destination is the first argument, so this is the move h7h8.
    owned.moves.push_back(new Move(sq("h8"), sq("h7"), 7));
    board->pieceOn(sq("a1"))->generateMoves(*board, owned.moves);
    board->pieceOn(sq("e1"))->generateMoves(*board, owned.moves);
    std::vector<std::string> texts;
    for (Move* move : owned.moves)
        texts.push_back(move->toString());
    EXPECT_EQ(texts, words("h7h8 a1b3 a1c2 e1d1 e1d2 e1e2 e1f1 e1f2"));
    EXPECT_EQ(owned.moves[0]->orderHint(), 7);
}

}  // namespace
}  // namespace korvalen::test
