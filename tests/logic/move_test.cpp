// Moves: execute and take-back with their results, refusals and their messages, promotion
// through the mover's player, en passant and castling, copies, and the coordinate text.
#include <gtest/gtest.h>

#include <algorithm>
#include <typeinfo>

#include "logic/player.h"
#include "support/model_fixture.h"

namespace korvalen::test {
namespace {

// A side that promotes to a fixed kind of piece and counts how often it was asked.
class PromotingPlayer : public Player {
public:
    PromotingPlayer(Color color, int kind) : Player(color), kind_(kind) {}
    // Each call makes a new piece and gives it to the caller. Once it has promoted, taking the
    // move back deletes it. A kind outside the three listed yields a queen.
    Piece* promotionPiece() override {
        ++asked;
        switch (kind_) {
            case KNIGHT:
                return new Knight(color());
            case ROOK:
                return new Rook(color());
            case BISHOP:
                return new Bishop(color());
            default:
                return new Queen(color());
        }
    }
    // The tests execute moves directly, so this side has no moves of its own to play.
    bool play(std::string) override { return false; }
    int asked = 0;

private:
    int kind_;
};

// Looks for this very object, not for an equal piece. The colour is read from the piece, so it
// must still exist, and a captured piece does until its move is undone.
bool inList(const Board& board, const Piece* piece) {
    const PieceList& list = board.pieces(piece->color());
    return std::find(list.begin(), list.end(), piece) != list.end();
}

TEST(MoveExecute, QuietMoveAndTakeBack) {
    Board board(nullptr, nullptr);
    Snapshot before(board);
    Piece* pawn = board.pieceOn(sq("e2"));
    // Destination first, then origin: this is e2e4, the reverse of the order in the text.
    Move move(sq("e4"), sq("e2"), 0);
    // execute returns the value of what was captured, so a quiet move gives 0.
    EXPECT_EQ(move.execute(board), 0);
    EXPECT_EQ(board.pieceOn(sq("e4")), pawn);
    EXPECT_EQ(board.pieceOn(sq("e2")), nullptr);
    EXPECT_EQ(pawn->square(), sq("e4"));
    EXPECT_EQ(pawn->moveCount(), 1);
    EXPECT_EQ(board.sideToMove, BLACK);
    EXPECT_EQ(move.captured(), nullptr);

    move.undo(board);
    EXPECT_EQ(pawn->square(), sq("e2"));
    // Taking back lowers the count again. A pawn left at 1 would lose its double step.
    EXPECT_EQ(pawn->moveCount(), 0);
    EXPECT_EQ(Snapshot(board), before);
    // Nothing was captured, so the list order is untouched too.
    EXPECT_EQ(board.pieces(WHITE)[4], pawn);
}

struct CaptureCase {
    char victim;
    int value;
};

void PrintTo(const CaptureCase& c, std::ostream* os) {
    *os << c.victim;
}

class MoveCapture : public testing::TestWithParam<CaptureCase> {};

TEST_P(MoveCapture, ReturnsTheValueAndPutsThePieceBackLast) {
    // The pawn on b7 is placed after the victim, so finding the victim last after undo shows that
    // it was added again at the end and did not keep its old place.
    auto board = boardWith(std::string("Ke1 ke8 Rd1 pa7 ") + GetParam().victim + "d5 pb7");
    Piece* victim = board->pieceOn(sq("d5"));
    Snapshot before(*board);
    Move move(sq("d5"), sq("d1"), 15);
    // The hint of 15 given to the move serves the ordering and has no part in the returned value.
    EXPECT_EQ(move.execute(*board), GetParam().value);
    EXPECT_EQ(move.captured(), victim);
    EXPECT_FALSE(inList(*board, victim));
    // The king and the pawns on a7 and b7 remain.
    EXPECT_EQ(board->pieces(BLACK).size(), 3);

    move.undo(*board);
    EXPECT_EQ(move.captured(), nullptr);
    EXPECT_EQ(board->pieceOn(sq("d5")), victim);
    EXPECT_EQ(victim->square(), sq("d5"));
    EXPECT_EQ(board->pieces(BLACK).back(), victim);
    EXPECT_EQ(Snapshot(*board), before);
}

// These are the values execute returns. Knight and bishop count the same.
INSTANTIATE_TEST_SUITE_P(Victims, MoveCapture,
                         testing::Values(CaptureCase{'p', 16}, CaptureCase{'n', 50},
                                         CaptureCase{'b', 50}, CaptureCase{'r', 75},
                                         CaptureCase{'q', 250}));

// While the king is captured board->king gives null, so code that runs between execute and undo
// must be ready for that. Undo brings back the same object.
TEST(MoveExecute, CapturingTheKingClearsAndRestoresItsReference) {
    auto board = boardWith("Ke1 Rd1 kd5");
    King* blackKing = board->king(BLACK);
    Move move(sq("d5"), sq("d1"), 15);
    EXPECT_EQ(move.execute(*board), 10000000);
    EXPECT_EQ(board->king(BLACK), nullptr);
    move.undo(*board);
    EXPECT_EQ(board->king(BLACK), blackKing);
}

struct RefusalCase {
    const char* name;
    int to;
    int from;
    const char* text;
};

class MoveRefusal : public testing::TestWithParam<RefusalCase> {};

// The exception is thrown as a pointer to a heap object. A handler has to catch the pointer type,
// copy the message and delete the object, in that order.
TEST_P(MoveRefusal, ThrowsAndLeavesTheBoardAlone) {
    const RefusalCase& c = GetParam();
    Board board(nullptr, nullptr);
    Snapshot before(board);
    // Built before the capture starts, because in the SameSquare case the constructor writes a
    // line of its own that is not part of the expected text.
    Move move(c.to, c.from, 0);
    std::string message;
    std::string errors = stderrOf([&] {
        try {
            move.execute(board);
        } catch (InvalidMoveException* error) {
            message = error->message;
            delete error;
        }
    });
    EXPECT_EQ(message, "Mossa non valida!");
    EXPECT_EQ(errors, std::string("[error] tentata mossa non valida: ") + c.text + "\n");
    EXPECT_EQ(Snapshot(board), before);
}

// The last argument names each test after its case. Googletest accepts letters, digits and
// underscores there, so a name with spaces would be rejected.
INSTANTIATE_TEST_SUITE_P(Refusals, MoveRefusal,
                         testing::Values(RefusalCase{"EmptyOrigin", sq("e4"), sq("e3"), "e3e4"},
                                         RefusalCase{"SideNotToMove", sq("e5"), sq("e7"), "e7e5"},
                                         RefusalCase{"SameSquare", sq("e2"), sq("e2"), "e2e2"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MoveExecute, RefusalIsSilentWithTheLogOff) {
    Board board(nullptr, nullptr);
    Move move(sq("e4"), sq("e3"), 0, SILENT);
    std::string errors = stderrOf([&] {
        EXPECT_THROW(
            {
                try {
                    move.execute(board);
                } catch (InvalidMoveException* error) {
                    // EXPECT_THROW would catch the pointer and leak the object, so it is deleted
                    // here. The rethrow then serves only to show the type, and the pointer must
                    // not be read any more.
                    delete error;
                    throw;
                }
            },
            InvalidMoveException*);
    });
    EXPECT_EQ(errors, "");
}

// The two sides promote to different kinds, neither of them a queen, so a test can tell which
// player was asked.
class Promotion : public testing::Test {
protected:
    PromotingPlayer white_{WHITE, KNIGHT};
    PromotingPlayer black_{BLACK, ROOK};
    // Declared after the players whose addresses it takes, so it is built last and destroyed
    // first.
    std::unique_ptr<Board> board_ = boardWith("Ke1 ke8 Pb7 ra8 pg2", &white_, &black_);
};

TEST_F(Promotion, ReplacesThePawnWithThePlayersPiece) {
    Piece* pawn = board_->pieceOn(sq("b7"));
    Snapshot before(*board_);
    Move move(sq("b8"), sq("b7"), 1000);
    // Promoting adds nothing to the result, which counts captures alone.
    EXPECT_EQ(move.execute(*board_), 0);
    EXPECT_EQ(white_.asked, 1);
    Piece* knight = board_->pieceOn(sq("b8"));
    ASSERT_NE(knight, nullptr);
    EXPECT_EQ(knight->kind(), KNIGHT);
    EXPECT_EQ(knight->color(), WHITE);
    EXPECT_EQ(knight->moveCount(), 0);
    EXPECT_EQ(knight->square(), sq("b8"));
    EXPECT_EQ(board_->pieces(WHITE).back(), knight);
    // The pawn leaves the piece list but is not deleted. The move keeps it in promotedPawn so that
    // undo can put the same object back.
    EXPECT_FALSE(inList(*board_, pawn));
    EXPECT_EQ(move.promotedPawn(), pawn);
    EXPECT_EQ(board_->sideToMove, BLACK);
    EXPECT_EQ(move.toString(), "b7b8");

    // From here on the knight pointer must not be used.
    move.undo(*board_);  // deletes the knight
    EXPECT_EQ(move.promotedPawn(), nullptr);
    EXPECT_EQ(board_->pieceOn(sq("b7")), pawn);
    EXPECT_EQ(board_->pieceOn(sq("b8")), nullptr);
    EXPECT_EQ(pawn->moveCount(), before.moveCounts[sq("b7")]);
    // The pawn was taken off the list and comes back at its end, as a captured piece does.
    EXPECT_EQ(board_->pieces(WHITE).back(), pawn);
    EXPECT_EQ(Snapshot(*board_), before);
}

TEST_F(Promotion, WithCaptureRestoresBothPieces) {
    Piece* rook = board_->pieceOn(sq("a8"));
    Snapshot before(*board_);
    Move move(sq("a8"), sq("b7"), 750);
    // The 75 is the rook on a8. The move now holds two pieces, the rook as captured and the pawn
    // as promoted, and undo must restore both.
    EXPECT_EQ(move.execute(*board_), 75);
    EXPECT_EQ(board_->pieceOn(sq("a8"))->kind(), KNIGHT);
    EXPECT_EQ(move.captured(), rook);
    move.undo(*board_);
    EXPECT_EQ(board_->pieceOn(sq("a8")), rook);
    EXPECT_EQ(Snapshot(*board_), before);
}

// The promotion piece is asked of the mover's own player, so the white count has to stay at 0.
TEST_F(Promotion, BlackAsksTheBlackPlayer) {
    board_->sideToMove = BLACK;
    Move move(sq("g1"), sq("g2"), 1000);
    move.execute(*board_);
    EXPECT_EQ(black_.asked, 1);
    EXPECT_EQ(white_.asked, 0);
    EXPECT_EQ(board_->pieceOn(sq("g1"))->kind(), ROOK);
    EXPECT_EQ(board_->pieceOn(sq("g1"))->color(), BLACK);
    move.undo(*board_);
    EXPECT_EQ(board_->pieceOn(sq("g2"))->kind(), PAWN);
}

TEST(EnPassantExecute, TakesThePawnBesideAndPutsItBack) {
    auto board = boardWith("Ke1 ke8 Pe5 pd7");
    board->sideToMove = BLACK;
    // The double step is really executed, so the en passant capture starts from the position that
    // follows it.
    Move doubleStep(sq("d5"), sq("d7"), 0);
    doubleStep.execute(*board);
    Piece* taken = board->pieceOn(sq("d5"));
    Snapshot before(*board);

    // The third square is where the captured pawn stands: the capturing pawn lands on d6, but the
    // piece is taken from d5.
    EPMove capture(sq("d6"), sq("e5"), sq("d5"));
    // The constructor takes no hint; the class supplies this one.
    EXPECT_EQ(capture.orderHint(), 20);
    // An en passant capture returns 1, not the 16 that an ordinary capture of a pawn returns.
    EXPECT_EQ(capture.execute(*board), 1);
    EXPECT_EQ(board->pieceOn(sq("d5")), nullptr);
    EXPECT_EQ(board->pieceOn(sq("e5")), nullptr);
    EXPECT_EQ(board->pieceOn(sq("d6"))->kind(), PAWN);
    EXPECT_EQ(capture.captured(), taken);
    EXPECT_FALSE(inList(*board, taken));
    EXPECT_EQ(capture.toString(), "e5d6");

    capture.undo(*board);
    EXPECT_EQ(board->pieceOn(sq("d5")), taken);
    EXPECT_EQ(board->pieceOn(sq("d6")), nullptr);
    EXPECT_EQ(Snapshot(*board), before);
    // Moves are taken back in reverse order, the last one executed first.
    doubleStep.undo(*board);
}

struct CastlingCase {
    Color color;
    bool longCastle;
    const char* text;
    const char* kingTo;
    const char* rookFrom;
    const char* rookTo;
};

void PrintTo(const CastlingCase& c, std::ostream* os) {
    *os << c.text;
}

class CastlingExecute : public testing::TestWithParam<CastlingCase> {};

// The move is built from the side and the wing alone and works out the king's squares itself. From
// the king's step e1c1, for example, the rook goes from a1 to d1.
TEST_P(CastlingExecute, MovesKingAndRookAndBack) {
    const CastlingCase& c = GetParam();
    auto board = boardWith("Ke1 Ra1 Rh1 ke8 ra8 rh8");
    board->sideToMove = c.color;
    std::string home = isWhite(c.color) ? "e1" : "e8";
    Piece* king = board->pieceOn(sq(home));
    Piece* rook = board->pieceOn(sq(c.rookFrom));
    Snapshot before(*board);

    RookMove castling(c.longCastle, c.color);
    EXPECT_EQ(castling.toString(), c.text);
    EXPECT_EQ(castling.from(), sq(home));
    EXPECT_EQ(castling.to(), sq(c.kingTo));
    EXPECT_EQ(castling.execute(*board), 0);
    EXPECT_EQ(board->pieceOn(sq(c.kingTo)), king);
    EXPECT_EQ(board->pieceOn(sq(c.rookTo)), rook);
    EXPECT_EQ(board->pieceOn(sq(home)), nullptr);
    EXPECT_EQ(board->pieceOn(sq(c.rookFrom)), nullptr);
    EXPECT_EQ(king->square(), sq(c.kingTo));
    EXPECT_EQ(rook->square(), sq(c.rookTo));
    EXPECT_EQ(board->sideToMove, opposite(c.color));

    castling.undo(*board);
    // Both counts must return to 0, since a king or rook that counts as moved could not castle
    // again.
    EXPECT_EQ(king->moveCount(), 0);
    EXPECT_EQ(rook->moveCount(), 0);
    EXPECT_EQ(Snapshot(*board), before);
}

INSTANTIATE_TEST_SUITE_P(Sides, CastlingExecute,
                         testing::Values(CastlingCase{WHITE, false, "e1g1", "g1", "h1", "f1"},
                                         CastlingCase{WHITE, true, "e1c1", "c1", "a1", "d1"},
                                         CastlingCase{BLACK, false, "e8g8", "g8", "h8", "f8"},
                                         CastlingCase{BLACK, true, "e8c8", "c8", "a8", "d8"}));

TEST(MoveText, IsOriginThenDestination) {
    EXPECT_EQ(Move(sq("e4"), sq("e2"), 0).toString(), "e2e4");
    EXPECT_EQ(Move(sq("e8"), sq("e7"), 1000).toString(), "e7e8");  // no promotion letter
    EXPECT_EQ(Move(sq("a1"), sq("h8"), 0).toString(), "h8a1");
    EXPECT_EQ(EPMove(sq("d6"), sq("e5"), sq("d5")).toString(), "e5d6");
}

// Comparing typeid gives the exact class, where dynamic_cast would also accept a derived one.
TEST(MoveCopy, KeepsClassSquaresAndHints) {
    Move plain(sq("f3"), sq("g1"), 42);
    std::unique_ptr<Move> plainCopy(plain.clone());
    EXPECT_EQ(typeid(*plainCopy), typeid(Move));
    EXPECT_EQ(plainCopy->from(), sq("g1"));
    EXPECT_EQ(plainCopy->to(), sq("f3"));
    EXPECT_EQ(plainCopy->orderHint(), 42);

    CoordsMove typed("e2e4");
    std::unique_ptr<Move> typedCopy(typed.clone());
    // A copy of a typed move is a plain Move: the text has been read by then, and the squares are
    // all that it needs.
    EXPECT_EQ(typeid(*typedCopy), typeid(Move));
    EXPECT_EQ(typedCopy->from(), sq("e2"));
    EXPECT_EQ(typedCopy->to(), sq("e4"));

    EPMove ep(sq("d6"), sq("e5"), sq("d5"));
    std::unique_ptr<Move> epCopy(ep.clone());
    auto* epClone = dynamic_cast<EPMove*>(epCopy.get());
    ASSERT_NE(epClone, nullptr);
    // A copy without this square could not tell which pawn to remove.
    EXPECT_EQ(epClone->captureSquare(), sq("d5"));
    EXPECT_EQ(epClone->orderHint(), 20);
    EXPECT_EQ(epClone->toString(), "e5d6");

    RookMove castling(true, BLACK);
    std::unique_ptr<Move> castlingCopy(castling.clone());
    auto* castlingClone = dynamic_cast<RookMove*>(castlingCopy.get());
    ASSERT_NE(castlingClone, nullptr);
    EXPECT_TRUE(castlingClone->longCastle());
    EXPECT_EQ(castlingClone->color(), BLACK);
    EXPECT_EQ(castlingClone->toString(), "e8c8");
}

// The comparison is turned round so that an ascending sort puts the largest hint first: 1000, 160,
// 0.
TEST(MoveOrder, LargerHintsSortFirst) {
    Move quiet(sq("e3"), sq("e2"), 0), capture(sq("d5"), sq("e4"), 160),
        promotion(sq("e8"), sq("e7"), 1000);
    EXPECT_TRUE(promotion < capture);
    EXPECT_TRUE(capture < quiet);
    // A move must not sort before one with an equal hint, itself included, as std::sort requires a
    // strict ordering.
    EXPECT_FALSE(quiet < quiet);
    std::vector<Move*> moves{&quiet, &promotion, &capture};
    // The list holds pointers, so the moves have to be compared through them. Without this
    // function std::sort would order by address. It also gives no promise about moves with equal
    // hints.
    std::sort(moves.begin(), moves.end(), [](Move* a, Move* b) { return *a < *b; });
    EXPECT_EQ(moves[0], &promotion);
    EXPECT_EQ(moves[1], &capture);
    EXPECT_EQ(moves[2], &quiet);
}

// Coordinate text: four fields scanned as letter, number, letter, number.
struct TextCase {
    const char* text;
    int from;
    int to;
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.text;
}

class CoordsText : public testing::TestWithParam<TextCase> {};

TEST_P(CoordsText, ReadsTheSquares) {
    std::string errors = stderrOf([&] {
        CoordsMove move(GetParam().text);
        EXPECT_EQ(move.from(), GetParam().from);
        EXPECT_EQ(move.to(), GetParam().to);
        // A move that has not been executed holds no pieces, so both pointers must start out null.
        EXPECT_EQ(move.captured(), nullptr);
        EXPECT_EQ(move.promotedPawn(), nullptr);
    });
    EXPECT_EQ(errors, "");
}

// The square is 8 x (rank - 1) + file, so e4 is 24 + 4 = 28 and h8 is 56 + 7 = 63. Whatever
// follows the fourth field is ignored.
INSTANTIATE_TEST_SUITE_P(Texts, CoordsText,
                         testing::Values(TextCase{"e2e4", 12, 28}, TextCase{"h8a1", 63, 0},
                                         TextCase{"a1h8", 0, 63}, TextCase{"e7e8q", 52, 60},
                                         TextCase{"e2e4xyz", 12, 28},
                                         TextCase{"e 2e 4", 12, 28},  // blanks before numbers
                                         TextCase{"e02e04", 12, 28},  // and leading zeros
                                         TextCase{"e1c1", 4, 2}));

struct AnomalyCase {
    const char* text;
    const char* squaresLine;  // written on standard output
};

void PrintTo(const AnomalyCase& c, std::ostream* os) {
    *os << c.text;
}

class CoordsAnomaly : public testing::TestWithParam<AnomalyCase> {};

TEST_P(CoordsAnomaly, ReportsTheSquaresAndThrows) {
    // Both log settings are tried because the log governs the error line and not the squares line,
    // which must appear each time.
    for (bool logOn : {true, false}) {
        std::string message, out;
        std::string errors = stderrOf([&] {
            // Nesting the two captures works because they take different streams.
            out = stdoutOf([&] {
                try {
                    CoordsMove move(GetParam().text, Log(logOn));
                    ADD_FAILURE() << GetParam().text << " was accepted";
                } catch (InvalidMoveException* error) {
                    message = error->message;
                    delete error;
                }
            });
        });
        // The exception carries its default message; the details are in the output.
        EXPECT_EQ(message, "-- nessun messaggio specificato --");
        EXPECT_EQ(out, GetParam().squaresLine);
        EXPECT_EQ(errors, logOn ? "[error] Hai richiesto una mossa anomala!\n" : "");
    }
}

// In "e0e4" the rank 0 gives 4 - 8 = -4. In "e2e45" the destination works out as 8 x 44 + 4 = 356,
// which the 8-bit square stores as 356 - 256 = 100.
INSTANTIATE_TEST_SUITE_P(
    Texts, CoordsAnomaly,
    testing::Values(AnomalyCase{"z1z1", "da:-1   a:-1\n"}, AnomalyCase{"e0e4", "da:-4   a:28\n"},
                    AnomalyCase{"e2e9", "da:12   a:68\n"}, AnomalyCase{"i2i4", "da:7   a:23\n"},
                    AnomalyCase{"E2E4", "da:7   a:23\n"},     // upper case is not a file
                    AnomalyCase{"e2e45", "da:12   a:100\n"},  // the rank read is 45
                    // 8 x 32 does not fit the 8-bit square: the stored value is what prints.
                    AnomalyCase{"a33a1", "da:0   a:0\n"}));

class CoordsTooShort : public testing::TestWithParam<const char*> {};

TEST_P(CoordsTooShort, ThrowsTheDefaultMessage) {
    std::string message;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    try {
        CoordsMove move(GetParam());
        ADD_FAILURE() << GetParam() << " was accepted";
    } catch (InvalidMoveException* error) {
        message = error->message;
        delete error;
    }
    // Both captures must be ended even though their text is dropped, or the next test could not
    // start its own. What is written for these texts is not checked here.
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(message, "-- nessun messaggio specificato --");
}

// Each text runs out or has the wrong kind of character before four fields are read. In "e2ex" the
// last number is missing, and in "hello" the second character is already not a number.
INSTANTIATE_TEST_SUITE_P(Texts, CoordsTooShort,
                         testing::Values("", "e", "e2", "e2e", "e2ex", "O-O", "hello"));

TEST(InvalidMoveException, CarriesItsMessage) {
    EXPECT_EQ(InvalidMoveException().message, "-- nessun messaggio specificato --");
    EXPECT_EQ(InvalidMoveException("Mossa non valida!").message, "Mossa non valida!");
}

// Moves built from bad squares report them and are still built.
struct ConstructionCase {
    int to;
    int from;
    const char* lines;
};

void PrintTo(const ConstructionCase& c, std::ostream* os) {
    *os << c.to << " " << c.from;
}

class MoveConstruction : public testing::TestWithParam<ConstructionCase> {};

TEST_P(MoveConstruction, ReportsAnomalousSquares) {
    const ConstructionCase& c = GetParam();
    std::unique_ptr<Move> move;
    EXPECT_EQ(stderrOf([&] { move = std::make_unique<Move>(c.to, c.from, 3); }), c.lines);
    // The move stores its squares as Square, so the expected number is converted in the same way
    // before comparing.
    EXPECT_EQ(move->to(), static_cast<Square>(c.to));
    EXPECT_EQ(move->from(), static_cast<Square>(c.from));
    // A copy goes through the same constructor and repeats the lines.
    std::unique_ptr<Move> copy;
    EXPECT_EQ(stderrOf([&] { copy.reset(move->clone()); }), c.lines);

    EXPECT_EQ(stderrOf([&] { Move silent(c.to, c.from, 3, SILENT); }), "");
    // A copy reports where the move does.
    const Move quiet(c.to, c.from, 3, SILENT);
    // The log setting travels with the copy, so copying a silent move writes nothing even for bad
    // squares. The clone belongs to the caller and is deleted at once.
    EXPECT_EQ(stderrOf([&] { delete quiet.clone(); }), "");
}

// The lines give x as the square modulo 8 and y as the square divided by 8, so 12 becomes 4 and 1.
// Division in C++ rounds toward zero, so -1 becomes x -1 and y 0. Equal squares get a shorter line
// of their own, and a good pair writes nothing.
INSTANTIATE_TEST_SUITE_P(Squares, MoveConstruction,
                         testing::Values(ConstructionCase{12, 12, "[error] Mossa anomala!\n"},
                                         ConstructionCase{-1, 12,
                                                          "[error] Generata mossa anomala!\n"
                                                          "[error] startpos x: 4 startpos y: 1\n"
                                                          "[error] newpos x:  -1 newpos y:  0\n"},
                                         ConstructionCase{28, 64,
                                                          "[error] Generata mossa anomala!\n"
                                                          "[error] startpos x: 0 startpos y: 8\n"
                                                          "[error] newpos x:  4 newpos y:  3\n"},
                                         ConstructionCase{12, 28, ""},
                                         ConstructionCase{0, 63, ""}));

// The line comes twice because the Move part of the object reports the equal squares and EPMove
// then reports them again.
TEST(EPMoveConstruction, ReportsEqualSquaresTwice) {
    EXPECT_EQ(stderrOf([] { EPMove move(sq("d6"), sq("d6"), sq("d5")); }),
              "[error] Mossa anomala!\n[error] Mossa anomala!\n");
}

// A plain Move with a square off the board is still built, but an EPMove ends the process with
// exit code 1. The check therefore has to run in a child process. The second case shows that
// SILENT does not prevent the exit.
TEST(EPMoveConstructionDeathTest, OffTheBoardEndsTheProcess) {
    // The threadsafe style starts the test program afresh for the child instead of going on from a
    // bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT({ EPMove move(-1, sq("e5"), sq("d5")); }, testing::ExitedWithCode(1),
                "Generata mossa anomala!");
    EXPECT_EXIT({ EPMove move(sq("d6"), 70, sq("d5"), SILENT); }, testing::ExitedWithCode(1), "");
}

}  // namespace
}  // namespace korvalen::test
