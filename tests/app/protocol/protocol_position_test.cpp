/*
 * Plays text moves on a protocol position and looks at the board behind it. Accepted moves must
 * reach both the board and its history, while refused moves and bad FENs must leave nothing
 * changed.
 */
#include "app/protocol/protocol_position.h"

#include <gtest/gtest.h>

#include "logic/piece.h"

namespace korvalen::app {
namespace {

TEST(ProtocolPosition, MovesBecomeTheGameHistorySoRepetitionsCount) {
    ProtocolPosition position;
    for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"})
        ASSERT_TRUE(position.play(move)) << move;
    // Eight plies bring the knights home twice; with the start, that makes three occurrences, two
    // of them earlier.
    EXPECT_EQ(position.board().history().size(), 8u);
    // The initial position stands for the third time.
    EXPECT_TRUE(position.board().isRepetition(2));
}

TEST(ProtocolPosition, IllegalMovesChangeNothing) {
    ProtocolPosition position;
    std::string before = position.board().toFen();
    // In turn: too far, the wrong side's pawn, castling through its own pieces, too short, empty,
    // one character too many, off the board.
    for (const char* move : {"e2e5", "e7e5", "e1g1", "e2", "", "e2e4x", "z9z9"})
        EXPECT_FALSE(position.play(move)) << move;
    EXPECT_EQ(position.board().toFen(), before);
    EXPECT_TRUE(position.board().history().empty());
}

TEST(ProtocolPosition, PromotionsMakeTheNamedPieceOrAQueenOfTheMoversColour) {
    std::string error;
    std::unique_ptr<ProtocolPosition> position =
        ProtocolPosition::fromFen("4k3/8/8/8/8/8/p7/4K3 b - - 0 1", &error);
    ASSERT_TRUE(position) << error;
    ASSERT_TRUE(position->play("a2a1"));
    // Square 0 is a1, where the pawn arrived.
    logic::Piece* promoted = position->board().pieceOn(0);
    ASSERT_NE(promoted, nullptr);
    EXPECT_EQ(promoted->kind(), logic::QUEEN);
    EXPECT_EQ(promoted->color(), logic::BLACK);

    // The players are asked when a promotion names no piece, as the search's moves may.
    logic::Piece* standIn = position->board().player(logic::WHITE)->promotionPiece();
    EXPECT_EQ(standIn->kind(), logic::QUEEN);
    EXPECT_EQ(standIn->color(), logic::WHITE);
    // promotionPiece() hands over a piece that the caller must delete.
    delete standIn;
}

TEST(ProtocolPosition, MalformedFenIsRefusedWithAReason) {
    std::string error;
    EXPECT_EQ(ProtocolPosition::fromFen("8/8/8 w - - 0 1", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace korvalen::app
