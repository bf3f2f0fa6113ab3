// The rules the model follows beyond plain piece moves: castling, en passant and the choice of
// the promotion piece, as the generators produce them and as the legal moves allow them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/model_fixture.h"

namespace korvalen::test {
namespace {

// ---- Castling

TEST(Castling, LongCastlingTakesTheKingToTheCFile) {
    auto board = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(board);
    EXPECT_FALSE(isLegal(*board, "e1b1"));
    playAll(*board, "e1c1");
    EXPECT_EQ(board->toFen(), "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1");
    EXPECT_EQ(board->lastMove()->toString(), "e1c1");
    EXPECT_FALSE(isLegal(*board, "e8c8")) << "the rook on d1 attacks d8";
    delete board->popMove();
    EXPECT_EQ(board->toFen(), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    playAll(*board, "e1g1");
    EXPECT_EQ(board->toFen(), "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
    EXPECT_FALSE(isLegal(*board, "e8b8"));
    playAll(*board, "e8c8");
    EXPECT_EQ(board->toFen(), "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2");
    EXPECT_EQ(board->lastMove()->toString(), "e8c8");
}

struct CastlingRightsCase {
    const char* fen;
    bool shortAllowed;
    bool longAllowed;
    const char* why;
};

TEST(Castling, NeedsASafePathEmptySquaresAndUnmovedPieces) {
    const CastlingRightsCase cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", true, true, "free"},
        {"r3k2r/8/8/8/4r3/8/8/R3K2R w KQkq - 0 1", false, false, "king in check"},
        {"r3k2r/8/8/8/8/8/5r2/R3K2R w KQkq - 0 1", false, true, "f1 attacked"},
        {"r3k2r/8/8/8/8/7n/8/R3K2R w KQkq - 0 1", false, true, "g1 attacked"},
        {"r3k2r/8/8/8/8/8/6p1/R3K2R w KQkq - 0 1", false, true, "f1 attacked by a pawn"},
        {"3rk2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", true, false, "d1 attacked"},
        {"r3k2r/8/8/8/8/b7/8/R3K2R w KQkq - 0 1", true, false, "c1 attacked"},
        {"r3k2r/8/8/8/8/8/b7/R3K2R w KQkq - 0 1", true, true, "only b1 attacked"},
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", true, false, "b1 occupied"},
        {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", false, true, "f1 occupied"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", false, true, "no short right"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", false, false, "no rights"},
    };
    for (const CastlingRightsCase& c : cases) {
        auto board = boardFromFen(c.fen);
        ASSERT_TRUE(board);
        EXPECT_EQ(isLegal(*board, "e1g1"), c.shortAllowed) << c.why;
        EXPECT_EQ(isLegal(*board, "e1c1"), c.longAllowed) << c.why;
    }
}

TEST(Castling, AKingOrRookThatMovedAndCameBackMayNotCastle) {
    auto board = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(board);
    playAll(*board, "h1h2 h8h7 h2h1 h7h8");
    EXPECT_FALSE(isLegal(*board, "e1g1"));
    EXPECT_TRUE(isLegal(*board, "e1c1"));
    playAll(*board, "e1d1 e8d8 d1e1 d8e8");
    EXPECT_FALSE(isLegal(*board, "e1c1"));
    EXPECT_EQ(board->castlingRights(), 0);
}

// Generated castling: the king goes two files toward the rook (e1g1, e1c1). It needs an unmoved
// king and rook, empty squares between them, and the king's square, the square it crosses and the
// one it lands on free of attack. b1 (b8) only has to be empty.
struct CastlingCase {
    const char* placements;
    const char* king;
    const char* castlings;  // the castling moves generated, short before long
};

void PrintTo(const CastlingCase& c, std::ostream* os) {
    *os << c.placements;
}

std::vector<std::string> castlingsOf(const Board& board, std::string_view kingSquare) {
    OwnedMoves owned;
    board.pieceOn(sq(kingSquare))->generateMoves(board, owned.moves);
    std::vector<std::string> texts;
    for (Move* move : owned.moves) {
        if (auto* castling = dynamic_cast<RookMove*>(move)) {
            texts.push_back(castling->toString() + (castling->longCastle() ? "L" : "S"));
        }
    }
    return texts;
}

class Castling : public testing::TestWithParam<CastlingCase> {};

TEST_P(Castling, IsGeneratedExactlyWhenTheRulesAllowIt) {
    const CastlingCase& c = GetParam();
    auto board = boardWith(c.placements);
    EXPECT_EQ(castlingsOf(*board, c.king), words(c.castlings)) << c.placements;
}

INSTANTIATE_TEST_SUITE_P(
    White, Castling,
    testing::Values(
        CastlingCase{"Ke1 Ra1 Rh1 ke8", "e1", "e1g1S e1c1L"},
        CastlingCase{"Ke1 Rh1 ke8", "e1", "e1g1S"}, CastlingCase{"Ke1 Ra1 ke8", "e1", "e1c1L"},
        CastlingCase{"Ke1 Ra1 Qh1 ke8", "e1", "e1c1L"},  // only a rook castles
        // Attacked squares on the king's way, by sliders, knights and pawns.
        CastlingCase{"Ke1 Ra1 Rh1 ke8 rf8", "e1", "e1c1L"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 rg8", "e1", "e1c1L"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 rd8", "e1", "e1g1S"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 rc8", "e1", "e1g1S"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 rb8", "e1", "e1g1S e1c1L"},  // the king never crosses b1
        CastlingCase{"Ke1 Ra1 Rh1 ke8 be4", "e1", "e1g1S e1c1L"},  // attacks b1 and h1 only
        CastlingCase{"Ke1 Ra1 Rh1 ke8 pa2", "e1", "e1g1S e1c1L"},  // attacks b1 only
        CastlingCase{"Ke1 Ra1 Rh1 ke8 ba3", "e1", "e1g1S"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 bh3", "e1", "e1c1L"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 nh2", "e1", "e1c1L"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 nb3", "e1", "e1g1S"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 pg2", "e1", "e1c1L"},  // a pawn attacks the empty f1
        CastlingCase{"Ke1 Ra1 Rh1 ke8 pb2", "e1", "e1g1S"},  // ... and the empty c1
        // In check: no castling at all.
        CastlingCase{"Ke1 Ra1 Rh1 ke8 re5", "e1", ""},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 qe4", "e1", ""},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 pd2", "e1", ""},
        // Occupied squares between king and rook, of either colour.
        CastlingCase{"Ke1 Ra1 Rh1 ke8 Nb1", "e1", "e1g1S"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 nb1", "e1", "e1g1S"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 Bc1", "e1", "e1g1S"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 Qd1", "e1", "e1g1S"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 Bf1", "e1", "e1c1L"},
        CastlingCase{"Ke1 Ra1 Rh1 ke8 Ng1", "e1", "e1c1L"},
        // Own pieces elsewhere on the first two ranks do not matter.
        CastlingCase{"Ke1 Ra1 Rh1 ke8 Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2", "e1", "e1g1S e1c1L"}));

INSTANTIATE_TEST_SUITE_P(Black, Castling,
                         testing::Values(CastlingCase{"Ke1 ke8 ra8 rh8", "e8", "e8g8S e8c8L"},
                                         CastlingCase{"Ke1 ke8 ra8 rh8 Rf1", "e8", "e8c8L"},
                                         CastlingCase{"Ke1 ke8 ra8 rh8 Rd1", "e8", "e8g8S"},
                                         CastlingCase{"Ke1 ke8 ra8 rh8 Rb1", "e8", "e8g8S e8c8L"},
                                         CastlingCase{"Ke1 ke8 ra8 rh8 Pb7", "e8",
                                                      "e8g8S"},  // a pawn attacks c8
                                         CastlingCase{"Ke1 ke8 ra8 rh8 Pg7", "e8", "e8c8L"},
                                         CastlingCase{"Ke1 ke8 ra8 rh8 Nd6", "e8", ""},  // check
                                         CastlingCase{"Ke1 ke8 ra8 rh8 Bb5", "e8", ""}));

TEST(Castling, NeedsKingAndRookThatNeverMoved) {
    struct Counts {
        int king, queenRook, kingRook;
        const char* castlings;
    };
    for (const Counts& c : {Counts{0, 0, 0, "e1g1S e1c1L"}, Counts{0, 2, 0, "e1g1S"},
                            Counts{0, 0, 2, "e1c1L"}, Counts{2, 0, 0, ""}, Counts{1, 0, 0, ""}}) {
        auto board = boardWith("Ke1 Ra1 Rh1 ke8");
        setMoveCount(*board, "e1", c.king);
        setMoveCount(*board, "a1", c.queenRook);
        setMoveCount(*board, "h1", c.kingRook);
        EXPECT_EQ(castlingsOf(*board, "e1"), words(c.castlings))
            << c.king << " " << c.queenRook << " " << c.kingRook;
    }
}

TEST(Castling, ComesAfterTheStepsShortBeforeLong) {
    auto board = boardWith("Ke1 Ra1 Rh1 ke8");
    EXPECT_EQ(movesOf(*board, "e1"), words("e1d1 e1d2 e1e2 e1f1 e1f2 e1g1 e1c1"));
    board = boardWith("Ke1 ke8 ra8 rh8");
    EXPECT_EQ(movesOf(*board, "e8"), words("e8d7 e8d8 e8e7 e8f7 e8f8 e8g8 e8c8"));
}

// ---- En passant

// En passant: only a pawn that has just made its double step can be taken, only on the very
// next move, only by a pawn beside it, which lands on the square passed over. The capture comes
// between the other captures and the steps.
struct EnPassantCase {
    const char* placements;  // the pawns that are to take have moved already
    const char* moved;       // squares of pawns that count as moved
    Color toMove;
    const char* played;  // executed before the capturing side's moves are listed
    const char* pawn;
    const char* moves;  // its moves in generation order, "from to/hint"
};

void PrintTo(const EnPassantCase& c, std::ostream* os) {
    *os << c.placements << " after " << c.played << " / " << c.pawn;
}

class EnPassant : public testing::TestWithParam<EnPassantCase> {};

TEST_P(EnPassant, FollowsTheDoubleStepAtOnceAndOnlyThen) {
    const EnPassantCase& c = GetParam();
    auto board = boardWith(c.placements);
    board->sideToMove = c.toMove;
    for (const std::string& square : words(c.moved))
        setMoveCount(*board, square, 2);
    Played played(*board, c.played);
    EXPECT_EQ(hintedMovesOf(*board, c.pawn), words(c.moves));
}

INSTANTIATE_TEST_SUITE_P(
    Positions, EnPassant,
    testing::Values(
        EnPassantCase{"Ke1 ke8 Pe5 pd7", "e5", BLACK, "d7d5", "e5", "e5d6/20 e5e6/0"},
        EnPassantCase{"Ke1 ke8 pd4 Pe2", "d4", WHITE, "e2e4", "d4", "d4e3/20 d4d3/0"},
        // Between the captures and the steps, on either side.
        EnPassantCase{"Ke1 ke8 Pe5 pd7 nf6", "e5", BLACK, "d7d5", "e5", "e5f6/500 e5d6/20 e5e6/0"},
        EnPassantCase{"Ke1 ke8 Pe5 pf7 nd6", "e5", BLACK, "f7f5", "e5", "e5d6/500 e5f6/20 e5e6/0"},
        // Gone after the next move.
        EnPassantCase{"Ke1 ke8 Pe5 pd7", "e5", BLACK, "d7d5 e1e2 e8e7", "e5", "e5e6/0"},
        // A single step reaching the same square is no double step.
        EnPassantCase{"Ke1 ke8 Pe5 pd6", "e5", BLACK, "d6d5", "e5", "e5e6/0"},
        // Only a pawn is taken.
        EnPassantCase{"Ke1 ke8 Pe5 nb6", "e5", BLACK, "b6d5", "e5", "e5e6/0"},
        // Only by a pawn beside it.
        EnPassantCase{"Ke1 ke8 Pc5 Pe4 Pf5 pd7", "c5 e4 f5", BLACK, "d7d5", "c5", "c5d6/20 c5c6/0"},
        EnPassantCase{"Ke1 ke8 Pc5 Pe4 Pf5 pd7", "c5 e4 f5", BLACK, "d7d5", "e4",
                      "e4d5/160 e4e5/0"},
        EnPassantCase{"Ke1 ke8 Pc5 Pe4 Pf5 pd7", "c5 e4 f5", BLACK, "d7d5", "f5", "f5f6/0"}));

TEST(EnPassant, TakesThePawnBesideAndLandsBehindIt) {
    auto board = boardWith("Ke1 ke8 Pe5 pd7");
    board->sideToMove = BLACK;
    setMoveCount(*board, "e5", 2);
    Played played(*board, "d7d5");
    OwnedMoves owned;
    board->pieceOn(sq("e5"))->generateMoves(*board, owned.moves);
    auto* ep = dynamic_cast<EPMove*>(owned.moves.at(0));
    ASSERT_NE(ep, nullptr);
    EXPECT_EQ(ep->captureSquare(), sq("d5"));
    EXPECT_EQ(ep->to(), sq("d6"));
}

TEST(EnPassant, OnlyOnTheVeryNextMove) {
    Board board(nullptr, nullptr);
    playAll(board, "e2e4 a7a6 e4e5 d7d5");
    EXPECT_EQ(board.epSquare(), squareAt(3, 5));
    EXPECT_TRUE(isLegal(board, "e5d6"));
    playAll(board, "e5d6");
    EXPECT_EQ(board.pieceOn(static_cast<Square>(squareAt(3, 4))), nullptr);  // d5 taken
    EXPECT_EQ(board.toFen(), "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3");
}

TEST(EnPassant, LapsesAfterAnyOtherMove) {
    Board board(nullptr, nullptr);
    playAll(board, "e2e4 a7a6 e4e5 d7d5 a2a3 a6a5");
    EXPECT_EQ(board.epSquare(), NO_SQUARE);
    EXPECT_FALSE(isLegal(board, "e5d6"));
    delete board.popMove();
    delete board.popMove();
    EXPECT_EQ(board.epSquare(), squareAt(3, 5));  // restored by the take-back
    EXPECT_TRUE(isLegal(board, "e5d6"));
}

TEST(EnPassant, CasesTheRuleRefuses) {
    struct Case {
        const char* fen;
        const char* move;
        const char* why;
    };
    const Case cases[] = {
        {"4k3/8/8/3nP3/8/8/8/4K3 w - - 0 1", "e5d6", "a knight is never taken en passant"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", "no double step just made"},
        {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "b5c6", "capture would expose the king"},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4c3", "only onto the square passed over"},
    };
    for (const Case& c : cases) {
        auto board = boardFromFen(c.fen);
        ASSERT_TRUE(board);
        EXPECT_FALSE(isLegal(*board, c.move)) << c.why;
    }
    auto pinned = boardFromFen("8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1");
    ASSERT_TRUE(pinned);
    auto open = boardFromFen("8/8/8/1Pp4r/8/K7/8/4k3 w - c6 0 1");
    ASSERT_TRUE(open);
    EXPECT_TRUE(isLegal(*open, "b5c6"));
}

// ---- Promotion

class KnightPromoter final : public Player {
public:
    explicit KnightPromoter(Color color) : Player(color) {}
    Piece* promotionPiece() override { return new Knight(color()); }
    bool play(std::string) override { return false; }
};

TEST(Promotion, PieceComesFromTheMoveThenThePlayerThenAQueen) {
    const char* fen = "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
    KnightPromoter white(WHITE);
    KnightPromoter black(BLACK);
    auto withPlayers = boardFromFen(fen, &white, &black);
    ASSERT_TRUE(withPlayers);
    EXPECT_EQ(white.board(), withPlayers.get());
    MoveList moves;
    withPlayers->generateLegalMoves(moves, false);
    Move* push = nullptr;
    for (Move* move : moves) {
        if (move->toString() == "b7b8") push = move;
    }
    ASSERT_NE(push, nullptr);
    EXPECT_TRUE(push->isPromotion());
    EXPECT_EQ(push->orderHint(), 1000);
    push->execute(*withPlayers);
    EXPECT_EQ(withPlayers->pieceOn(57)->kind(), KNIGHT);
    EXPECT_EQ(push->promotion(), KNIGHT);
    EXPECT_EQ(push->toProtocolString(), "b7b8n");
    push->undo(*withPlayers);
    EXPECT_EQ(push->promotion(), 0);
    push->setPromotion(ROOK);
    push->execute(*withPlayers);
    EXPECT_EQ(withPlayers->pieceOn(57)->kind(), ROOK);
    EXPECT_EQ(withPlayers->pieceOn(57)->moveCount(), 0);
    push->undo(*withPlayers);
    EXPECT_EQ(withPlayers->toFen(), fen);
    for (Move* move : moves)
        delete move;

    auto alone = boardFromFen(fen);
    ASSERT_TRUE(alone);
    Move* plain = alone->findMoveByText("b7b8");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->promotion(), QUEEN);
    delete plain;
    Move* chosen = alone->findMoveByText("b7b8n");
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->promotion(), KNIGHT);
    delete chosen;
    EXPECT_EQ(alone->findMoveByText("e1e2q"), nullptr) << "letter on a move that does not promote";
}

}  // namespace
}  // namespace korvalen::test
