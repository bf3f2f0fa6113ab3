// Which squares each piece attacks, and the board's attack count built on it. Every case names
// the full set of attacked squares, so a square attacked wrongly shows up as well as one missed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/model_fixture.h"

namespace korvalen::test {
namespace {

std::vector<std::string> attackedBy(const Board& board, std::string_view attacker) {
    const Piece* piece = board.pieceOn(sq(attacker));
    std::vector<std::string> attacked;
    for (int s = 0; s < 64; ++s) {
        if (piece->attacks(static_cast<Square>(s), board)) attacked.push_back(squareName(s));
    }
    std::sort(attacked.begin(), attacked.end());
    return attacked;
}

std::vector<std::string> sorted(std::string_view squares) {
    std::vector<std::string> result = words(squares);
    std::sort(result.begin(), result.end());
    return result;
}

struct AttackCase {
    const char* placements;
    const char* attacker;
    const char* attacked;
};

void PrintTo(const AttackCase& c, std::ostream* os) {
    *os << c.placements << " / " << c.attacker;
}

class PieceAttacks : public testing::TestWithParam<AttackCase> {};

TEST_P(PieceAttacks, AttackExactlyTheseSquares) {
    const AttackCase& c = GetParam();
    auto board = boardWith(c.placements);
    EXPECT_EQ(attackedBy(*board, c.attacker), sorted(c.attacked)) << c.placements;
}

INSTANTIATE_TEST_SUITE_P(
    Sliders, PieceAttacks,
    testing::Values(AttackCase{"Bc1", "c1", "b2 a3 d2 e3 f4 g5 h6"},
                    AttackCase{"Bc1 Pe3", "c1", "b2 a3 d2"},     // own piece: neither it nor beyond
                    AttackCase{"Bc1 pe3", "c1", "b2 a3 d2 e3"},  // enemy: it, but not beyond
                    AttackCase{"Bc1 Nh6", "c1", "b2 a3 d2 e3 f4 g5"},  // own piece on the far end
                    AttackCase{"Bc1 nh6", "c1", "b2 a3 d2 e3 f4 g5 h6"},
                    AttackCase{"Bc1 pg5", "c1", "b2 a3 d2 e3 f4 g5"},
                    AttackCase{"Ra1", "a1", "a2 a3 a4 a5 a6 a7 a8 b1 c1 d1 e1 f1 g1 h1"},
                    AttackCase{"Ra1 pa4 Bd1", "a1", "a2 a3 a4 b1 c1"},
                    AttackCase{"Qd4", "d4",
                               "e5 f6 g7 h8 c3 b2 a1 e3 f2 g1 c5 b6 a7 "
                               "d5 d6 d7 d8 d3 d2 d1 e4 f4 g4 h4 c4 b4 a4"},
                    AttackCase{"Qd4 Pf6 pb2 nc5 Pf4 pb4 nd6 Bd2", "d4",
                               "e5 c3 b2 e3 f2 g1 c5 d5 d6 d3 e4 c4 b4"}));

INSTANTIATE_TEST_SUITE_P(
    Leapers, PieceAttacks,
    testing::Values(AttackCase{"Na1", "a1", "b3 c2"}, AttackCase{"Nh4", "h4", "g6 g2 f5 f3"},
                    AttackCase{"Nh8", "h8", "g6 f7"},
                    AttackCase{"Nd4 Pe6 pc6", "d4", "b3 b5 c2 c6 e2 f3 f5"},
                    AttackCase{"Ke1", "e1", "d1 d2 e2 f1 f2"},
                    // The king attacks its neighbours whatever stands there.
                    AttackCase{"Ke1 Qd1 Pd2 Pe2 Pf2 Bf1", "e1", "d1 d2 e2 f1 f2"},
                    AttackCase{"Kh4", "h4", "g3 g4 g5 h3 h5"},
                    AttackCase{"ka8", "a8", "a7 b7 b8"}));

// A pawn attacks both squares diagonally ahead, empty or not, except those holding its own
// colour; never the squares straight ahead.
INSTANTIATE_TEST_SUITE_P(
    Pawns, PieceAttacks,
    testing::Values(AttackCase{"Pe4", "e4", "d5 f5"}, AttackCase{"Pe4 pd5", "e4", "d5 f5"},
                    AttackCase{"Pe4 pd5 Nf5", "e4", "d5"}, AttackCase{"Pe4 pe5", "e4", "d5 f5"},
                    AttackCase{"pe5", "e5", "d4 f4"}, AttackCase{"pe5 nd4 Pf4", "e5", "f4"},
                    AttackCase{"Pa2", "a2", "b3"}, AttackCase{"Ph2", "h2", "g3"},
                    AttackCase{"ph7", "h7", "g6"}, AttackCase{"pa2", "a2", "b1"},
                    // Beside a pawn that could be taken en passant it still attacks only the
                    // two diagonal squares.
                    AttackCase{"Pe5 pd5", "e5", "d6 f6"}, AttackCase{"pe4 Pd4", "e4", "d3 f3"}));

TEST(PieceAttacks, OffBoardTargetsAndOwnSquareAreNeverAttacked) {
    for (char letter : std::string("PNBRQKpnbrqk")) {
        auto board = boardWith(std::string(1, letter) + "d4");
        const Piece* piece = board->pieceOn(sq("d4"));
        for (int target : {-1, -2, -128, 64, 65, 100, 127, static_cast<int>(sq("d4"))}) {
            EXPECT_FALSE(piece->attacks(static_cast<Square>(target), *board))
                << letter << " target " << target;
        }
    }
}

TEST(PieceAttacks, EdgeLeapersDoNotWrapAroundTheBoard) {
    // A square index one off the edge is the far edge of the next rank; only file and rank
    // arithmetic keeps a knight, king or pawn on its side of the board.
    for (char letter : std::string("NKPnkp")) {
        for (char rank = '2'; rank <= '7'; ++rank) {
            for (char file : {'a', 'h'}) {
                std::string square{file, rank};
                auto board = boardWith(std::string(1, letter) + square);
                for (const std::string& target : attackedBy(*board, square)) {
                    EXPECT_LE(std::abs(target[0] - file), 2) << letter << square << " " << target;
                }
            }
        }
    }
}

// White: Rd1 (through d2, d3), Bb2 (through c3), Nf3, Pe3 attack d4; black: qd8 and nb5.
constexpr const char* crowdedD4 = "Ke1 Rd1 Bb2 Nf3 Pe3 ke8 qd8 nb5";

TEST(AttackCount, CountsOnlyTheOtherSide) {
    auto board = boardWith(crowdedD4);
    EXPECT_EQ(board->countAttackers(sq("d4"), BLACK, true), 4);  // white pieces attack black
    EXPECT_EQ(board->countAttackers(sq("d4"), WHITE, true), 2);
    EXPECT_EQ(board->countAttackers(sq("d4"), BLACK, false), 1);
    EXPECT_EQ(board->countAttackers(sq("d4"), WHITE, false), 1);
    EXPECT_TRUE(board->isAttacked(sq("d4"), WHITE));
    EXPECT_TRUE(board->isAttacked(sq("d4"), BLACK));
    EXPECT_EQ(board->countAttackers(sq("h3"), WHITE, true), 0);
    EXPECT_EQ(board->countAttackers(sq("h3"), BLACK, true), 0);
    EXPECT_FALSE(board->isAttacked(sq("h3"), WHITE));
}

TEST(AttackCount, AnyColourOtherThanWhiteIsBlack) {
    auto board = boardWith(crowdedD4);
    EXPECT_EQ(board->countAttackers(sq("d4"), 0, true), 2);
    EXPECT_EQ(board->countAttackers(sq("d4"), 5, true), 2);
}

struct CheckCase {
    const char* placements;
    bool whiteInCheck;
    bool blackInCheck;
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.placements;
}

class InCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(InCheck, ReadsTheAttackOnTheKingSquare) {
    auto board = boardWith(GetParam().placements);
    EXPECT_EQ(board->inCheck(WHITE), GetParam().whiteInCheck) << GetParam().placements;
    EXPECT_EQ(board->inCheck(BLACK), GetParam().blackInCheck) << GetParam().placements;
}

INSTANTIATE_TEST_SUITE_P(
    Positions, InCheck,
    testing::Values(CheckCase{"Ke1 ke8", false, false}, CheckCase{"Ke1 ke8 re5", true, false},
                    CheckCase{"Ke1 ke8 re5 Pe2", false, false},
                    CheckCase{"Ke1 ke8 pd2", true, false},   // a black pawn checks downward
                    CheckCase{"Ke1 ke8 pe2", false, false},  // never straight ahead
                    CheckCase{"Ke1 ke8 Pd7", false, true}, CheckCase{"Ke1 ke8 Nf6", false, true},
                    CheckCase{"Ke1 ke8 bh4", true, false},
                    CheckCase{"Ke1 ke8 bh4 Pf2", false, false}, CheckCase{"Ke4 ke5", true, true}));

TEST(InCheck, InitialPositionHasNoCheck) {
    Board board(nullptr, nullptr);
    EXPECT_FALSE(board.inCheck(WHITE));
    EXPECT_FALSE(board.inCheck(BLACK));
}

}  // namespace
}  // namespace korvalen::test
