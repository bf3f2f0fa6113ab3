// The board: initial position and list order, lookups, placement and list bookkeeping, the
// history with its clock hand-over, destruction, and the picture it prints.
#include <gtest/gtest.h>

#include <memory>

#include "logic/clock.h"
#include "logic/human_player.h"
#include "support/model_fixture.h"

namespace korvalen::test {
namespace {

// "Pa2 Pb2 ..." for a side's list, in list order.
std::string listOf(const Board& board, Color color) {
    std::string text;
    for (const Piece* piece : board.pieces(color)) {
        if (!text.empty()) text += ' ';
        char letter = piece->letter();
        // Pieces give lower-case letters, so white's are shifted to capitals: 'n' - 'a' + 'A' is
        // 'N'. Colour can then be read from the text alone.
        text += isWhite(color) ? static_cast<char>(letter - 'a' + 'A') : letter;
        text += squareName(piece->square());
    }
    return text;
}

TEST(Board, StartsWithTheInitialPositionInPlacementOrder) {
    Board board(nullptr, nullptr);
    // The order is exact, and the sides differ: white has its king before its queen, black its
    // queen before its king. Code that walks the lists meets the pieces in this order.
    EXPECT_EQ(listOf(board, WHITE),
              "Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 Ra1 Nb1 Bc1 Ke1 Qd1 Bf1 Ng1 Rh1");
    EXPECT_EQ(listOf(board, BLACK),
              "pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7 ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8");
    ASSERT_NE(board.king(WHITE), nullptr);
    ASSERT_NE(board.king(BLACK), nullptr);
    // Squares count from a1 as rank * 8 + file, both from 0: e1 is 0 * 8 + 4 = 4 and e8 is 7 * 8 +
    // 4 = 60.
    EXPECT_EQ(board.king(WHITE)->square(), 4);
    EXPECT_EQ(board.king(BLACK)->square(), 60);
    EXPECT_EQ(board.sideToMove, WHITE);
    EXPECT_TRUE(board.history().empty());
    EXPECT_EQ(board.lastMove(), nullptr);
    for (Color color : {WHITE, BLACK}) {
        for (const Piece* piece : board.pieces(color)) {
            EXPECT_EQ(piece->moveCount(), 0);
            EXPECT_EQ(board.pieceOn(piece->square()), piece);
            EXPECT_EQ(piece->color(), color);
        }
    }
    // Squares 16 to 47 are ranks 3 to 6, which are empty at the start.
    for (int s = 16; s < 48; ++s)
        EXPECT_EQ(board.pieceOn(static_cast<Square>(s)), nullptr);
}

TEST(Board, LookupsOffTheBoardFindNothing) {
    Board board(nullptr, nullptr);
    EXPECT_EQ(board.pieceAt(-1, 0), nullptr);
    EXPECT_EQ(board.pieceAt(8, 0), nullptr);
    EXPECT_EQ(board.pieceAt(0, -1), nullptr);
    EXPECT_EQ(board.pieceAt(0, 8), nullptr);
    // Without a check of each coordinate, file -1 on rank 7 would give 7 * 8 - 1 = 55, and file 8
    // on rank 0 would give 8. Pawns stand on both squares, so a null answer proves the check.
    EXPECT_EQ(board.pieceAt(-1, 7), nullptr);  // not h7 of the rank below
    EXPECT_EQ(board.pieceAt(8, 0), nullptr);   // not a2
    EXPECT_EQ(board.pieceAt(4, 0), board.king(WHITE));
    ASSERT_NE(board.pieceAt(3, 7), nullptr);
    EXPECT_EQ(board.pieceAt(3, 7)->kind(), QUEEN);
    EXPECT_EQ(board.pieceAt(3, 7)->color(), BLACK);
    // Both lookups must agree: file 3 on rank 7 is 7 * 8 + 3 = 59, which is d8.
    EXPECT_EQ(board.pieceAt(3, 7), board.pieceOn(59));
}

TEST(Board, AttachesBothPlayersOrNeither) {
    HumanPlayer white(WHITE), black(BLACK);
    {
        Board board(&white, &black);
        EXPECT_EQ(white.board(), &board);
        EXPECT_EQ(black.board(), &board);
        EXPECT_EQ(board.player(WHITE), &white);
        EXPECT_EQ(board.player(BLACK), &black);
        EXPECT_EQ(board.player(0), &black);  // anything but 1 is black
    }
    // With one player missing the board still hands out the one it was given, but does not attach
    // itself to that player.
    HumanPlayer lonely(WHITE);
    Board board(&lonely, nullptr);
    EXPECT_EQ(lonely.board(), nullptr);
    EXPECT_EQ(board.player(WHITE), &lonely);
}

TEST(Board, RemovedAndAddedPiecesGoLast) {
    Board board(nullptr, nullptr);
    Piece* knight = board.pieceOn(sq("b1"));
    // Removal touches the list only. The rest of the list closes up in its old order, and adding
    // the knight again puts it at the end, not back in its old place between the rook and the
    // bishop.
    board.removePiece(knight);
    EXPECT_EQ(listOf(board, WHITE), "Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 Ra1 Bc1 Ke1 Qd1 Bf1 Ng1 Rh1");
    EXPECT_EQ(board.pieceOn(sq("b1")), knight);  // squares are the caller's business
    board.addPiece(knight);
    EXPECT_EQ(listOf(board, WHITE),
              "Pa2 Pb2 Pc2 Pd2 Pe2 Pf2 Pg2 Ph2 Ra1 Bc1 Ke1 Qd1 Bf1 Ng1 Rh1 Nb1");
    EXPECT_EQ(listOf(board, BLACK),
              "pa7 pb7 pc7 pd7 pe7 pf7 pg7 ph7 ra8 nb8 bc8 qd8 ke8 bf8 ng8 rh8");
}

TEST(Board, RemovingAndAddingAKingTracksItsReference) {
    Board board(nullptr, nullptr);
    King* blackKing = board.king(BLACK);
    // The list and the king reference change together: removal clears black's reference and leaves
    // white's alone, and adding the king sets it again.
    board.removePiece(blackKing);
    EXPECT_EQ(board.king(BLACK), nullptr);
    EXPECT_NE(board.king(WHITE), nullptr);
    EXPECT_EQ(board.pieces(BLACK).size(), 15);
    board.addPiece(blackKing);
    EXPECT_EQ(board.king(BLACK), blackKing);
    EXPECT_EQ(board.pieces(BLACK).back(), blackKing);
}

TEST(Board, PlacePieceSetsSquareCountListAndKing) {
    // Starts from a board without pieces, where both king references are null, so what follows
    // comes from placePiece alone.
    auto board = boardWith("");
    EXPECT_EQ(board->king(WHITE), nullptr);
    EXPECT_TRUE(board->pieces(WHITE).empty());
    EXPECT_TRUE(board->pieces(BLACK).empty());

    auto* king = new King(WHITE);
    // File comes before rank, both from 0, so 6, 0 is g1. The test never deletes the king, as the
    // board keeps it from here on.
    board->placePiece(6, 0, king);
    EXPECT_EQ(board->pieceOn(sq("g1")), king);
    EXPECT_EQ(king->square(), sq("g1"));
    EXPECT_EQ(king->moveCount(), 0);
    EXPECT_EQ(board->king(WHITE), king);
    EXPECT_EQ(board->pieces(WHITE).back(), king);

    // Pieces join the list in the order of the text, after the king placed earlier; capitals are
    // white and small letters black.
    put(*board, "Rf1 qa8");
    EXPECT_EQ(listOf(*board, WHITE), "Kg1 Rf1");
    EXPECT_EQ(listOf(*board, BLACK), "qa8");
}

TEST(Board, SetPieceOnTouchesOnlyTheSquare) {
    auto board = boardWith("Ke1 Nb1");
    Piece* knight = board->pieceOn(sq("b1"));
    // After these two calls the board has the knight on c3 while the knight itself still says b1.
    // A caller that really moves a piece has to update the piece as well.
    board->setPieceOn(sq("c3"), knight);
    board->setPieceOn(sq("b1"), nullptr);
    EXPECT_EQ(board->pieceOn(sq("c3")), knight);
    EXPECT_EQ(board->pieceAt(2, 2), knight);
    EXPECT_EQ(knight->square(), sq("b1"));
    EXPECT_EQ(knight->moveCount(), 0);
    EXPECT_EQ(listOf(*board, WHITE), "Ke1 Nb1");
    // Puts the squares back so that board and knight agree again before the board is destroyed.
    board->setPieceOn(sq("b1"), knight);
    board->setPieceOn(sq("c3"), nullptr);
}

// Wall-clock seconds under the test's control.
std::int64_t fakeSeconds = 0;
std::int64_t readFakeSeconds() {
    return fakeSeconds;
}

// The fake seconds are not reset between tests, so each test sets them before it starts a clock.
// The players are declared before the board and so outlive it, since members are destroyed in
// reverse order.
class BoardHistory : public testing::Test {
protected:
    BoardHistory() { setWallClock(readFakeSeconds); }
    // Null brings back the real clock; otherwise later tests would go on reading the fake one.
    ~BoardHistory() override { setWallClock(nullptr); }

    HumanPlayer white_{WHITE};
    HumanPlayer black_{BLACK};
    Board board_{&white_, &black_};
};

TEST_F(BoardHistory, PushMoveKeepsTheMoveAndHandsTheClockOver) {
    fakeSeconds = 1000;
    white_.startClock();
    fakeSeconds = 1007;
    // The target square comes first and the origin second, so this is e2 to e4.
    auto* move = new Move(sq("e4"), sq("e2"), 0);
    // Executing has to come before pushing: it passes the turn to black, and pushMove takes the
    // side that is not to move as the one that has just moved.
    move->execute(board_);
    board_.pushMove(move);
    ASSERT_EQ(board_.history().size(), 1u);
    EXPECT_EQ(board_.lastMove(), move);
    EXPECT_EQ(board_.sideToMove, BLACK);  // pushing does not change the side to move
    EXPECT_FALSE(white_.clockRunning());
    // White's clock ran from 1000 to 1007, so 300 - 7 = 293 seconds are left.
    EXPECT_EQ(white_.remainingTime(), 293);
    EXPECT_EQ(white_.movesMade(), 1);
    EXPECT_TRUE(black_.clockRunning());

    fakeSeconds = 1010;
    auto* reply = new Move(sq("e5"), sq("e7"), 0);
    reply->execute(board_);
    board_.pushMove(reply);
    EXPECT_EQ(board_.lastMove(), reply);
    // The history runs from oldest to newest, so the first move stays in front.
    EXPECT_EQ(board_.history().front(), move);
    // Black's clock was started by the first push at 1007 and stopped by this one at 1010: 300 - 3
    // = 297.
    EXPECT_EQ(black_.remainingTime(), 297);
    EXPECT_EQ(black_.movesMade(), 1);
    EXPECT_FALSE(black_.clockRunning());
    EXPECT_TRUE(white_.clockRunning());
}

TEST_F(BoardHistory, PushingNoMoveStillSwitchesTheClocks) {
    fakeSeconds = 50;
    // No move is executed here, so the turn is switched by hand before each push.
    board_.sideToMove = BLACK;  // as after a white move
    white_.startClock();
    fakeSeconds = 52;
    board_.pushMove(nullptr);
    EXPECT_TRUE(board_.history().empty());
    EXPECT_EQ(white_.movesMade(), 1);
    EXPECT_EQ(white_.remainingTime(), 298);
    EXPECT_TRUE(black_.clockRunning());

    board_.sideToMove = WHITE;  // as after a black move
    fakeSeconds = 60;
    board_.pushMove(nullptr);
    EXPECT_EQ(black_.movesMade(), 1);
    // Black's clock ran from the first push at 52 to this one at 60: 300 - 8 = 292. White's time
    // stood still meanwhile.
    EXPECT_EQ(black_.remainingTime(), 292);
    EXPECT_TRUE(white_.clockRunning());
    EXPECT_FALSE(black_.clockRunning());
}

TEST_F(BoardHistory, DestructionFreesPushedMovesAndWhatTheyTook) {
    // A capture, a promotion with capture and an en-passant capture, all pushed; the sanitizer
    // build reports anything freed twice or not at all.
    auto board = std::make_unique<Board>(&white_, &black_);
    clearBoard(*board);
    put(*board, "Ke1 ke8 Pb7 ra8 Pe5 pd7 Rh1 nh5");
    setMoveCount(*board, "b7", 1);
    setMoveCount(*board, "e5", 2);
    // Pushing hands the move to the board, so the test must not delete it afterwards.
    auto play = [&](Move* move) {
        move->execute(*board);
        board->pushMove(move);
    };
    // The b7 pawn takes the rook on a8 and becomes a queen, so both a captured piece and a
    // replaced pawn have left the lists and still need freeing.
    play(new Move(sq("a8"), sq("b7"), 750));
    play(new Move(sq("d5"), sq("d7"), 0));
    // The third square is that of the captured pawn: it stands on d5, not on the target d6. The
    // double step just before makes this capture possible.
    play(new EPMove(sq("d6"), sq("e5"), sq("d5")));
    play(new Move(sq("e7"), sq("e8"), 0));
    play(new Move(sq("h5"), sq("h1"), 15));
    EXPECT_EQ(board->history().size(), 5u);
    // The promotion piece joined the list after the others; the pawn left it.
    EXPECT_EQ(listOf(*board, WHITE), "Ke1 Pd6 Rh5 Qa8");
    // The rook, the pawn and the knight were taken, which leaves black its king alone.
    EXPECT_EQ(listOf(*board, BLACK), "ke7");
    board.reset();
}

// The text is compared character by character, so the space after the last square of a row and the
// blank lines around the board count too.
constexpr const char* initialPicture =
    "\n"
    "8   r n b q k b n r \n"
    "7   p p p p p p p p \n"
    "6   - - - - - - - - \n"
    "5   - - - - - - - - \n"
    "4   - - - - - - - - \n"
    "3   - - - - - - - - \n"
    "2   P P P P P P P P \n"
    "1   R N B Q K B N R \n"
    "\n"
    "    a b c d e f g h \n"
    "\n";

TEST(BoardPicture, InitialPosition) {
    Board board(nullptr, nullptr);
    EXPECT_EQ(stdoutOf([&] { board.print(); }), initialPicture);
}

TEST(BoardPicture, ShowsEachPieceInItsColour) {
    // Black pieces stand on white's ranks and white ones on black's, so the letter case must come
    // from the colour and not from the rank.
    auto board = boardWith("Ke1 Qa8 Pd6 Rh5 ke7 nb1 bc3 pg2");
    EXPECT_EQ(stdoutOf([&] { board->print(); }),
              "\n"
              "8   Q - - - - - - - \n"
              "7   - - - - k - - - \n"
              "6   - - - P - - - - \n"
              "5   - - - - - - - R \n"
              "4   - - - - - - - - \n"
              "3   - - b - - - - - \n"
              "2   - - - - - - p - \n"
              "1   - n - - K - - - \n"
              "\n"
              "    a b c d e f g h \n"
              "\n");
}

TEST(BoardPicture, EmptyBoard) {
    auto board = boardWith("");
    std::string expected = "\n";
    for (int rank = 8; rank >= 1; --rank)
        expected += std::to_string(rank) + "   - - - - - - - - \n";
    expected += "\n    a b c d e f g h \n\n";
    EXPECT_EQ(stdoutOf([&] { board->print(); }), expected);
}

TEST(BoardPicture, WritesNothingToStandardError) {
    Board board(nullptr, nullptr);
    // The inner capture swallows the picture itself, and the outer one gets whatever goes to
    // standard error.
    std::string errors = stderrOf([&] { stdoutOf([&] { board.print(); }); });
    EXPECT_EQ(errors, "");
}

}  // namespace
}  // namespace korvalen::test
