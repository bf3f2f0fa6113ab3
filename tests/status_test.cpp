// The first legal move in generation order, and the end of the game: mate, stalemate and
// bare kings, with the side that won.
#include <gtest/gtest.h>

#include <memory>

#include "support/model_fixture.h"

namespace korvalen::test {
namespace {

// Plays plain moves given as "e2e4" on the board and takes them back when it goes out of scope.
class Played {
public:
    Played(Board& board, std::string_view texts) : board_(board) {
        for (const std::string& text : words(texts)) {
            moves_.push_back(std::make_unique<Move>(squareAt(text[2] - 'a', text[3] - '1'),
                                                    squareAt(text[0] - 'a', text[1] - '1'), 0));
            moves_.back()->execute(board);
        }
    }
    ~Played() {
        for (auto move = moves_.rbegin(); move != moves_.rend(); ++move)
            (*move)->undo(board_);
    }
    Played(const Played&) = delete;
    Played& operator=(const Played&) = delete;

private:
    Board& board_;
    std::vector<std::unique_ptr<Move>> moves_;
};

std::string legalMoveText(Board& board, Color color) {
    std::unique_ptr<Move> move(board.findLegalMove(color));
    return move ? move->toString() : "none";
}

TEST(FindLegalMove, TakesTheFirstInGenerationOrderAndLeavesTheBoard) {
    Board board(nullptr, nullptr);
    Snapshot before(board);
    EXPECT_EQ(legalMoveText(board, WHITE), "a2a3");
    EXPECT_EQ(Snapshot(board), before);
    EXPECT_TRUE(board.hasLegalMove(WHITE));

    // Asking for the side not to move changes nothing either.
    EXPECT_EQ(legalMoveText(board, BLACK), "a7a6");
    EXPECT_EQ(board.sideToMove, WHITE);
    EXPECT_EQ(Snapshot(board), before);
}

TEST(FindLegalMove, ReturnsACopyOfTheGeneratedMove) {
    auto board = boardWith("Ke1 Ra1 Rh1 ke8");
    std::unique_ptr<Move> move(board->findLegalMove(WHITE));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->toString(), "e1d1");
    EXPECT_EQ(move->orderHint(), 0);
    EXPECT_EQ(move->captured(), nullptr);
}

struct LegalCase {
    const char* placements;
    Color side;
    const char* firstLegal;
};

void PrintTo(const LegalCase& c, std::ostream* os) {
    *os << c.placements << (isWhite(c.side) ? " w" : " b");
}

class FirstLegal : public testing::TestWithParam<LegalCase> {};

TEST_P(FirstLegal, SkipsMovesThatLeaveTheKingAttacked) {
    const LegalCase& c = GetParam();
    auto board = boardWith(c.placements);
    board->sideToMove = c.side;
    Snapshot before(*board);
    EXPECT_EQ(legalMoveText(*board, c.side), c.firstLegal) << c.placements;
    EXPECT_EQ(Snapshot(*board), before);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, FirstLegal,
    testing::Values(
        // Check by the rook: the pawn moves come first and do not help; Kg2 is the escape.
        LegalCase{"Ph2 Pg3 Kh1 ka8 ra1", WHITE, "h1g2"},
        // Only the capture of the checking rook helps.
        LegalCase{"Pg2 Ph2 Kh1 ka8 rg1", WHITE, "h1g1"},
        // A pinned knight may not move; the king may.
        LegalCase{"Ne2 Ke1 ke8 re7", WHITE, "e1d1"},
        // Blocking a check is legal: the rook interposes on d1.
        LegalCase{"Rd2 Kh1 Pg2 Ph2 ke8 ra1", WHITE, "d2d1"},
        LegalCase{"ka8 Kh1 Qb6", BLACK, "none"}, LegalCase{"kh8 Qg7 Kf6", BLACK, "none"}));

struct StatusCase {
    const char* placements;
    Color toMove;
    bool over;
    int winner;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.placements << (isWhite(c.toMove) ? " w" : " b");
}

class GameStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(GameStatus, OverAndWinner) {
    const StatusCase& c = GetParam();
    auto board = boardWith(c.placements);
    board->sideToMove = c.toMove;
    Snapshot before(*board);
    EXPECT_EQ(board->isGameOver(), c.over) << c.placements;
    EXPECT_EQ(board->winner(), c.winner) << c.placements;
    EXPECT_EQ(Snapshot(*board), before);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, GameStatus,
    testing::Values(StatusCase{"kh8 Qg7 Kf6", BLACK, true, 1},  // black is mated
                    StatusCase{"Kh1 qg2 kf3", WHITE, true, -1},
                    StatusCase{"Pg2 Ph2 Kh1 ka8 rg1 bc5", WHITE, true,
                               -1},                                      // the checker is protected
                    StatusCase{"Pg2 Ph2 Kh1 ka8 rg1", WHITE, false, 0},  // the checker can be taken
                    StatusCase{"Ph2 Pg3 Kh1 ka8 ra1", WHITE, false, 0},  // one escape
                    StatusCase{"Ke1 ke8", WHITE, true, 0},               // bare kings
                    StatusCase{"Ke1 ke8", BLACK, true, 0},
                    // Stalemate of the side to move is a draw; the same position with the other
                    // side to move goes on.
                    StatusCase{"ka8 Kh1 Qb6", BLACK, true, 0},
                    StatusCase{"ka8 Kh1 Qb6", WHITE, false, 0},
                    StatusCase{"Kh1 Pa2 ka8 qg3", WHITE, false, 0},  // the pawn can still move
                    StatusCase{"Kh1 Pa2 pa3 ka8 qg3", WHITE, true, 0}));

TEST(GameStatus, InitialPositionGoesOn) {
    Board board(nullptr, nullptr);
    EXPECT_FALSE(board.isGameOver());
    EXPECT_EQ(board.winner(), 0);
}

TEST(GameStatus, FoolsMate) {
    Board board(nullptr, nullptr);
    Played moves(board, "f2f3 e7e5 g2g4 d8h4");
    EXPECT_TRUE(board.inCheck(WHITE));
    EXPECT_FALSE(board.hasLegalMove(WHITE));
    EXPECT_EQ(legalMoveText(board, WHITE), "none");
    EXPECT_TRUE(board.isGameOver());
    EXPECT_EQ(board.winner(), -1);
    EXPECT_EQ(board.sideToMove, WHITE);
}

TEST(GameStatus, ScholarsMate) {
    Board board(nullptr, nullptr);
    Played moves(board, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7");
    EXPECT_TRUE(board.isGameOver());
    EXPECT_EQ(board.winner(), 1);
}

TEST(FindLegalMoveDeathTest, AMoveTheBoardRefusesEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The a2 pawn is still listed but its square was emptied: its moves cannot be made.
    EXPECT_EXIT(
        {
            logEnabled = true;
            static Board board(nullptr, nullptr);
            board.setPieceOn(sq("a2"), nullptr);
            delete board.findLegalMove(WHITE);
        },
        testing::ExitedWithCode(1),
        "tentata mossa non valida: a2a3\n"
        "\\[error\\] Ho generato una mossa sbagliata\\.\\.\\. errore fatale!\n"
        "\\[error\\] Mossa non valida!\n"
        "\\[error\\] mossa: a2a3\n");
    EXPECT_EXIT(
        {
            logEnabled = false;
            static Board board(nullptr, nullptr);
            board.setPieceOn(sq("a2"), nullptr);
            delete board.findLegalMove(WHITE);
        },
        testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace korvalen::test
