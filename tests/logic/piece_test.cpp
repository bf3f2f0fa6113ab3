// The piece base: placement fields and move counts, and each kind's constants.
#include <gtest/gtest.h>

#include <memory>

#include "support/model_fixture.h"

namespace korvalen::test {
namespace {

// Checks what a piece knows by itself: where it stands, how often it has moved, and the constants
// of its kind and colour. The placement and enemy tests use bare pieces without a board, the kind
// table gets its pieces from newPiece(), and the bonus table puts one piece on a board and asks it
// there. In both tables an upper-case letter means White and a lower-case one Black.
TEST(Piece, IsUnplacedUntilMovedTo) {
    Knight knight(WHITE);
    EXPECT_EQ(knight.square(), -1);
    EXPECT_EQ(knight.file(), -1);
    EXPECT_EQ(knight.rank(), -1);
    EXPECT_EQ(knight.moveCount(), -1);
    EXPECT_EQ(knight.color(), WHITE);

    // The count starts at -1 so that the first moveTo(), which only places the piece, brings it to
    // 0, the count of an unmoved piece. Square 12 is rank 12 / 8 = 1 and file 12 % 8 = 4.
    knight.moveTo(12);
    EXPECT_EQ(knight.square(), 12);
    EXPECT_EQ(knight.file(), 4);
    EXPECT_EQ(knight.rank(), 1);
    EXPECT_EQ(knight.moveCount(), 0);

    // moveTo() does not ask whether a knight can go there: 12 to 28 is two ranks straight up.
    // Taking back needs moveBack(), which lowers the count; another moveTo(12) would raise it to
    // 2.
    knight.moveTo(28);
    EXPECT_EQ(knight.moveCount(), 1);
    knight.moveBack(12);
    EXPECT_EQ(knight.square(), 12);
    EXPECT_EQ(knight.file(), 4);
    EXPECT_EQ(knight.rank(), 1);
    EXPECT_EQ(knight.moveCount(), 0);

    knight.moveTo(63);
    EXPECT_EQ(knight.file(), 7);
    EXPECT_EQ(knight.rank(), 7);
}

struct KindCase {
    char letter;  // as put() reads it
    int kind;
    int value;
    // White codes lie above 7 and black ones below it by the same distance: knights are 7 + 2 = 9
    // and 7 - 2 = 5.
    int code;
    char printed;
    char colorLetter;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.letter;
}

class PieceKinds : public testing::TestWithParam<KindCase> {};

TEST_P(PieceKinds, Constants) {
    const KindCase& c = GetParam();
    std::unique_ptr<Piece> piece(newPiece(c.letter));
    EXPECT_EQ(piece->kind(), c.kind);
    EXPECT_EQ(piece->value(), c.value);
    EXPECT_EQ(piece->code(), c.code);
    EXPECT_EQ(piece->letter(), c.printed);
    EXPECT_EQ(piece->colorLetter(), c.colorLetter);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PieceKinds,
    testing::Values(KindCase{'P', PAWN, 16, 8, 'p', 'w'}, KindCase{'p', PAWN, 16, 6, 'p', 'b'},
                    KindCase{'N', KNIGHT, 50, 9, 'n', 'w'}, KindCase{'n', KNIGHT, 50, 5, 'n', 'b'},
                    KindCase{'B', BISHOP, 50, 10, 'b', 'w'}, KindCase{'b', BISHOP, 50, 4, 'b', 'b'},
                    KindCase{'R', ROOK, 75, 11, 'r', 'w'}, KindCase{'r', ROOK, 75, 3, 'r', 'b'},
                    KindCase{'Q', QUEEN, 250, 12, 'q', 'w'}, KindCase{'q', QUEEN, 250, 2, 'q', 'b'},
                    KindCase{'K', KING, 10000000, 13, 'k', 'w'},
                    KindCase{'k', KING, 10000000, 1, 'k', 'b'}));

TEST(Piece, EnemiesAreThePiecesOfTheOtherColour) {
    Pawn white(WHITE), otherWhite(WHITE), black(BLACK);
    EXPECT_TRUE(white.isEnemy(black));
    EXPECT_TRUE(black.isEnemy(white));
    EXPECT_FALSE(white.isEnemy(otherWhite));
    EXPECT_FALSE(white.isEnemy(white));
}

struct BonusCase {
    const char* placement;
    int bonus;
};

void PrintTo(const BonusCase& c, std::ostream* os) {
    *os << c.placement;
}

class PositionalBonus : public testing::TestWithParam<BonusCase> {};

TEST_P(PositionalBonus, ReadsTheTableOfTheColour) {
    auto board = boardWith(GetParam().placement);
    // Adding 1 skips the piece letter, so "Ne4" is looked up at e4.
    EXPECT_EQ(board->pieceOn(sq(GetParam().placement + 1))->positionalBonus(), GetParam().bonus)
        << GetParam().placement;
}

// A knight on b1 gets 8 as White but 0 as Black, so mixing up the colours' tables shows here.
INSTANTIATE_TEST_SUITE_P(
    Tables, PositionalBonus,
    testing::Values(BonusCase{"Ne4", 8}, BonusCase{"ne4", 8}, BonusCase{"Nb1", 8},
                    BonusCase{"nb1", 0}, BonusCase{"nb8", 8}, BonusCase{"Na1", 0},
                    BonusCase{"Nd2", 8}, BonusCase{"nd7", 8}, BonusCase{"Nd7", 0},
                    BonusCase{"Kg1", 15}, BonusCase{"kg1", 0}, BonusCase{"kb8", 15},
                    BonusCase{"Kc1", 0}, BonusCase{"Ke1", 0}, BonusCase{"Pa7", 1},
                    BonusCase{"Pb3", 2}, BonusCase{"Pa3", 0}, BonusCase{"pb6", 2},
                    BonusCase{"Pc8", 95}, BonusCase{"pc1", 95}, BonusCase{"pc8", 0},
                    BonusCase{"Bd4", 0}, BonusCase{"Rd4", 0}, BonusCase{"qd4", 0}));

}  // namespace
}  // namespace korvalen::test
