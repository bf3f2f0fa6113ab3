// The first legal move in generation order, and the end of the game: checkmate with the side
// that won, and the draws (stalemate, insufficient material, the fifty-move rule, repetition).
#include <gtest/gtest.h>

#include <memory>

#include "support/model_fixture.h"

namespace korvalen::test {
namespace {

// Sets up positions from piece lists, FEN strings or played moves, then asks the board for its
// first legal move, whether the game is over, who won and which draw it is. The winner is 1 for
// white, -1 for black and 0 both for a draw and for a game still going on, so it must be read
// together with isGameOver. Snapshots taken before and after the questions show that answering
// them leaves the board as it was. The caller of findLegalMove owns the move, so the helper here
// deletes it and reports null as "none".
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

// The move is read after findLegalMove has returned, so its text, hint and captured piece must
// still be usable then. Both rooks could move too, but the king's step to d1 comes first.
TEST(FindLegalMove, ReturnsACopyOfTheGeneratedMove) {
    auto board = boardWith("Ke1 Ra1 Rh1 ke8");
    std::unique_ptr<Move> move(board->findLegalMove(WHITE));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->toString(), "e1d1");
    EXPECT_EQ(move->orderHint(), 0);
    EXPECT_EQ(move->captured(), nullptr);
}

// The side is given apart from the placements because a piece list does not say who is to move.
// firstLegal holds "none" when the side has no legal move.
struct LegalCase {
    const char* placements;
    Color side;
    const char* firstLegal;
};

// GoogleTest finds this overload by the namespace of the type and uses it to show the parameter;
// without it the struct would be printed as raw bytes.
void PrintTo(const LegalCase& c, std::ostream* os) {
    *os << c.placements << (isWhite(c.side) ? " w" : " b");
}

class FirstLegal : public testing::TestWithParam<LegalCase> {};

TEST_P(FirstLegal, SkipsMovesThatLeaveTheKingAttacked) {
    const LegalCase& c = GetParam();
    auto board = boardWith(c.placements);
    // Set before the snapshot is taken, so that the comparison at the end sees only what the
    // search for a legal move did.
    board->sideToMove = c.side;
    Snapshot before(*board);
    EXPECT_EQ(legalMoveText(*board, c.side), c.firstLegal) << c.placements;
    EXPECT_EQ(Snapshot(*board), before);
}

// In the first case the rook attacks along the first rank: h2h3, h2h4 and g3g4 leave it open and
// g1 lies on it, so h1g2 is the first move that works. The last two cases are a stalemate and a
// checkmate; findLegalMove gives null for both and does not tell them apart.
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

// A winner of 0 fits a draw as well as an unfinished game, and the over field tells the two apart.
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
    // Being over and having a winner are checked separately, since a stalemate must give true and
    // 0 for the same position.
    EXPECT_EQ(board->isGameOver(), c.over) << c.placements;
    EXPECT_EQ(board->winner(), c.winner) << c.placements;
    EXPECT_EQ(Snapshot(*board), before);
}

// The two cases with the rook on g1 differ only in the bishop on c5. Its diagonal d4, e3, f2
// reaches g1, so the king may not take the rook and is mated; without the bishop h1g1 is legal and
// the game goes on. In the last case the queen on g3 covers g1, g2 and h2 without giving check,
// and the pawn on a3 blocks the one on a2, which makes it stalemate.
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

TEST(GameStatus, TheOpeningGoesOn) {
    Board board(nullptr, nullptr);
    EXPECT_FALSE(board.isGameOver());
    EXPECT_EQ(board.winner(), 0);
    EXPECT_EQ(board.drawKind(), DrawKind::None);
}

// The mated side is the one to move after the last move, so the winner has the opposite sign:
// white mated gives -1, black mated gives 1.
TEST(GameStatus, CheckmateEndsTheGameAndNamesTheWinner) {
    struct Case {
        const char* name;
        const char* moves;
        Color mated;
        int winner;
    };
    const Case cases[] = {
        {"fool's mate", "f2f3 e7e5 g2g4 d8h4", WHITE, -1},
        {"scholar's mate", "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", BLACK, 1},
    };
    for (const Case& c : cases) {
        // A fresh board for each case, because the moves are given from the initial position.
        Board board(nullptr, nullptr);
        playAll(board, c.moves);
        EXPECT_EQ(board.sideToMove, c.mated) << c.name;
        // Check together with the lack of a legal move is what separates mate from stalemate.
        EXPECT_TRUE(board.inCheck(c.mated)) << c.name;
        EXPECT_FALSE(board.hasLegalMove(c.mated)) << c.name;
        EXPECT_EQ(legalMoveText(board, c.mated), "none") << c.name;
        EXPECT_TRUE(board.isGameOver()) << c.name;
        EXPECT_EQ(board.winner(), c.winner) << c.name;
        EXPECT_EQ(board.drawKind(), DrawKind::None) << c.name;
    }
}

// The black king on a8 is not attacked, but the queen on b6 covers a7, b7 and b8, so black has no
// move. With white to move the same placement is an ordinary position.
TEST(GameStatus, StalemateIsADraw) {
    auto board = boardFromFen("k7/8/1Q6/8/8/8/8/7K b - - 0 1");
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->isGameOver());
    EXPECT_EQ(board->winner(), 0);
    EXPECT_EQ(board->drawKind(), DrawKind::Stalemate);
    auto notToMove = boardFromFen("k7/8/1Q6/8/8/8/8/7K w - - 0 1");
    ASSERT_TRUE(notToMove);
    EXPECT_FALSE(notToMove->isGameOver()) << "only the side to move can be stalemated";
}

TEST(GameStatus, InsufficientMaterial) {
    struct Case {
        const char* fen;
        bool dead;
    };
    // A lone minor piece, or one bishop on each side on squares of the same colour, is a dead
    // draw. Two knights, or a knight against a bishop, are not counted as dead, because a mate can
    // still be reached if the other side helps.
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true},
        {"4kb2/8/8/8/8/8/8/4K3 w - - 0 1", true},
        {"4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", true},  // f8 and c1: both dark
        {"4k3/8/8/8/8/8/B7/B3K3 w - - 0 1", false},  // a2 light, a1 dark
        {"4kb2/8/8/8/8/8/8/3BK3 w - - 0 1", false},  // f8 dark, d1 light
        {"4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false},
        {"4kn2/8/8/8/8/8/8/4KB2 w - - 0 1", false},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", false},
    };
    for (const Case& c : cases) {
        auto board = boardFromFen(c.fen);
        ASSERT_TRUE(board);
        EXPECT_EQ(board->hasInsufficientMaterial(), c.dead) << c.fen;
        // Compared as a truth value, so that the positions with enough material are also checked
        // not to report this draw.
        EXPECT_EQ(board->drawKind() == DrawKind::InsufficientMaterial, c.dead) << c.fen;
        EXPECT_EQ(board->isGameOver(), c.dead) << c.fen;
    }
}

TEST(GameStatus, FiftyMoveRule) {
    // The clock starts at 99 half-moves, so one quiet move brings it to 100, fifty for each side.
    auto board = boardFromFen("4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80");
    ASSERT_TRUE(board);
    EXPECT_FALSE(board->isGameOver());
    playAll(*board, "a1a2");
    EXPECT_EQ(board->halfmoveClock(), 100);
    EXPECT_EQ(board->drawKind(), DrawKind::FiftyMoves);
    EXPECT_EQ(board->winner(), 0);
    // Taking the rook move back returns to the clock of 99 and hands the move over to be deleted.
    // From there a pawn move must reset the clock to 0 instead of reaching 100.
    delete board->popMove();
    playAll(*board, "e2e4");
    EXPECT_EQ(board->halfmoveClock(), 0);
    EXPECT_FALSE(board->isGameOver());
}

TEST(GameStatus, CheckmateOutranksTheFiftyMoveRule) {
    // The rook's move to a8 mates on the back rank, where the king is shut in by its own pawns,
    // and brings the clock to 100 at the same moment. The mate has to win.
    auto board = boardFromFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80");
    ASSERT_TRUE(board);
    playAll(*board, "a1a8");
    EXPECT_EQ(board->halfmoveClock(), 100);
    EXPECT_TRUE(board->isGameOver());
    EXPECT_EQ(board->winner(), 1);
    EXPECT_EQ(board->drawKind(), DrawKind::None);
}

TEST(GameStatus, ThreefoldRepetition) {
    Board board(nullptr, nullptr);
    // Both knights go out and come back, so four half-moves restore the initial position with
    // white to move.
    const char* shuffle = "g1f3 g8f6 f3g1 f6g8";
    playAll(board, shuffle);
    // The argument counts earlier occurrences: 1 means the position has been there once before.
    // The draw needs two, which the second shuffle supplies.
    EXPECT_TRUE(board.isRepetition(1));
    EXPECT_FALSE(board.isGameOver()) << "second occurrence";
    playAll(board, shuffle);
    EXPECT_EQ(board.drawKind(), DrawKind::Repetition);
    EXPECT_TRUE(board.isGameOver());
    EXPECT_EQ(board.winner(), 0);
}

TEST(GameStatus, RepetitionNeedsTheSameRightsAndSeesTheSearchLine) {
    auto board = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(board);
    // The first rook moves remove both long castling rights, turning KQkq into Kk. The placement
    // after the first round is therefore a new position, and the second round makes its second
    // occurrence.
    const char* shuffle = "a1b1 a8b8 b1a1 b8a8";
    playAll(*board, shuffle);
    EXPECT_FALSE(board->isRepetition(1)) << "same placement, but the rights are gone";
    playAll(*board, shuffle);
    EXPECT_TRUE(board->isRepetition(1));
    EXPECT_FALSE(board->isRepetition(2));
    // A third time on moves that are executed but not pushed, as the search plays them.
    std::vector<Move*> line;
    for (const std::string& text : words(shuffle)) {
        // The text is looked up in the current position, so each move must be executed before the
        // next is searched for. The moves stay out of the history, and the vector is what keeps
        // them for undoing and deleting.
        line.push_back(board->findMoveByText(text));
        ASSERT_NE(line.back(), nullptr);
        line.back()->execute(*board);
    }
    EXPECT_TRUE(board->isRepetition(2));
    // Undone from the last to the first, because each undo expects the position its own move
    // produced.
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        (*it)->undo(*board);
        delete *it;
    }
    EXPECT_FALSE(board->isRepetition(2));
}

// The initial position comes up twice before e2e4, but those occurrences do not count for the
// position after the pawn moves. That one occurs first after e7e5 and again after the second
// shuffle: one earlier occurrence, not two.
TEST(GameStatus, ACaptureOrPawnMoveStartsTheCountAgain) {
    Board board(nullptr, nullptr);
    playAll(board, "g1f3 g8f6 f3g1 f6g8 e2e4 e7e5");
    playAll(board, "g1f3 g8f6 f3g1 f6g8");
    EXPECT_TRUE(board.isRepetition(1));
    EXPECT_FALSE(board.isRepetition(2));
}

// The pawn's a2a3 is the first move generated in the initial position, so it is the first one
// tried and the one named in the messages.
TEST(FindLegalMoveDeathTest, AMoveTheBoardRefusesEndsTheProcess) {
    // In this style the child process runs the test binary afresh up to the checked statement,
    // instead of going on from a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The a2 pawn is still listed but its square was emptied: its moves cannot be made.
    EXPECT_EXIT(
        {
            static Board board(nullptr, nullptr);
            board.setPieceOn(sq("a2"), nullptr);
            delete board.findLegalMove(WHITE);
        },
        testing::ExitedWithCode(1),
        "tentata mossa non valida: a2a3\n"
        "\\[error\\] Ho generato una mossa sbagliata\\.\\.\\. errore fatale!\n"
        "\\[error\\] Mossa non valida!\n"
        "\\[error\\] mossa: a2a3\n");
    // With the log silenced the process must still end with exit code 1.
    EXPECT_EXIT(
        {
            static Board board(nullptr, nullptr);
            board.setLog(SILENT);
            board.setPieceOn(sq("a2"), nullptr);
            delete board.findLegalMove(WHITE);
        },
        testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace korvalen::test
