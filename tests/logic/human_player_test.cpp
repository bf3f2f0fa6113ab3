// The human player: typed coordinate text becomes a move of the rules or is refused, with the
// information lines on standard error, and the promotion piece follows the fifth letter.
#include <gtest/gtest.h>

#include <memory>

#include "logic/clock.h"
#include "logic/human_player.h"
#include "support/model_fixture.h"

namespace korvalen::test {
namespace {

// Drives two human players on a real board with typed text and checks the answer, the messages and
// the position left behind. The fixture's setUp builds a board from a short placement string or
// the initial position; play then passes the text to a player while both output streams are
// captured. Parameterised suites run the same check over tables of refusals, promotions and
// castlings, comparing a snapshot of the board where nothing may change. Each refusal table
// expects one message, which tells how far the text got: not a move at all, no such move on the
// board, or a move that leaves the own king attacked.
std::int64_t fakeSeconds = 0;
std::int64_t readFakeSeconds() {
    return fakeSeconds;
}

// The text reads as a move but the position has none like it; the search for it reports nothing,
// so this single line comes from play.
constexpr const char* refused = "[info] Mossa non valida\n";
// The first line is written while the text is parsed, the second by play when it gives up, so
// their order is fixed.
constexpr const char* notAMove =
    "[info] la mossa specificata non e' valida\n[info] Mossa non valida\n";
// The piece could make the move, but its own king would stand attacked afterwards.
constexpr const char* inCheck = "[info] Mossa non valida, vai/sei in scacco!\n";

// What one typed text led to: the player's answer and all that was written meanwhile, each stream
// kept apart.
struct Outcome {
    bool accepted;
    std::string errors;  // standard error
    std::string output;  // standard output
};

// Keeps both players for the length of a test, while setUp may replace the board under them
// several times. A promotion choice can thus outlive a board, which some tests use.
class HumanPlay : public testing::Test {
protected:
    HumanPlay() {
        fakeSeconds = 1000;
        setWallClock(readFakeSeconds);
    }
    ~HumanPlay() override { setWallClock(nullptr); }

    // A board with only these pieces (the initial position for nullptr), `toMove` to move.
    void setUp(const char* placements, Color toMove = WHITE) {
        board_ = std::make_unique<Board>(&white_, &black_);
        if (placements) {
            clearBoard(*board_);
            // A placement is a piece letter and its square, upper case for white and lower case
            // for black: "Ke1 ke8" sets the two kings.
            put(*board_, placements);
            for (Color color : {WHITE, BLACK}) {
                for (const Piece* piece : board_->pieces(color)) {
                    // Ranks count from 0, so the pawns' starting ranks are 1 and 6. A pawn placed
                    // elsewhere must have moved already and gets a move count of 1, as Pe5 on rank
                    // 4 does; one on e2 keeps the count it was placed with.
                    int home = isWhite(color) ? 1 : 6;
                    if (piece->kind() == PAWN && piece->rank() != home) {
                        setMoveCount(*board_, squareName(piece->square()), 1);
                    }
                }
            }
        }
        board_->sideToMove = toMove;
    }

    Outcome play(HumanPlayer& player, const std::string& text) {
        Outcome outcome{};
        // GoogleTest allows one capture per stream at a time, so both are opened here and both are
        // ended before returning; leaving one open would abort the next call.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        outcome.accepted = player.play(text);
        outcome.errors = testing::internal::GetCapturedStderr();
        outcome.output = testing::internal::GetCapturedStdout();
        return outcome;
    }
    Outcome play(const std::string& text) {
        // Passes the text to the player whose turn it is. A test that wants the wrong player to
        // move must call the other overload.
        return play(isWhite(board_->sideToMove) ? white_ : black_, text);
    }

    char at(std::string_view square) const {
        const Piece* piece = board_->pieceOn(sq(square));
        if (!piece) return '-';
        // Piece letters are lower case for both colours, so white's are raised here to match the
        // placement strings; an empty square reads as '-'.
        return isWhite(piece->color()) ? static_cast<char>(piece->letter() - 'a' + 'A')
                                       : piece->letter();
    }

    HumanPlayer white_{WHITE};
    HumanPlayer black_{BLACK};
    std::unique_ptr<Board> board_;
};

TEST_F(HumanPlay, NewPlayer) {
    for (HumanPlayer* player : {&white_, &black_}) {
        EXPECT_TRUE(player->isHuman());
        EXPECT_EQ(player->promotionChoice(), QUEEN);
        // The caller owns the new piece, hence the unique_ptr. It belongs to no square yet, which
        // its square and its move count show with -1.
        std::unique_ptr<Piece> piece(player->promotionPiece());
        EXPECT_EQ(piece->kind(), QUEEN);
        EXPECT_EQ(piece->color(), player->color());
        EXPECT_EQ(piece->moveCount(), -1);
        EXPECT_EQ(piece->square(), -1);
    }
}

// Exactly five characters are needed, and just n, r and b in either case give a kind. The -1 for q
// means that no underpromotion was asked for, the same as no letter at all. The squares are not
// checked, so "xxxxn" still yields a knight.
TEST_F(HumanPlay, PromotionKindReadsOnlyAFifthLetter) {
    struct Case {
        const char* text;
        int kind;
    };
    for (const Case& c : {Case{"e7e8n", KNIGHT}, Case{"e7e8N", KNIGHT}, Case{"e7e8r", ROOK},
                          Case{"e7e8R", ROOK}, Case{"e7e8b", BISHOP}, Case{"e7e8B", BISHOP},
                          Case{"e7e8q", -1}, Case{"e7e8Q", -1}, Case{"e7e8x", -1}, Case{"e7e8", -1},
                          Case{"e7e8nn", -1}, Case{"", -1}, Case{"xxxxn", KNIGHT}}) {
        EXPECT_EQ(HumanPlayer::promotionKind(c.text), c.kind) << c.text;
    }
}

TEST_F(HumanPlay, AcceptsAMoveAndPushesIt) {
    setUp(nullptr);
    // The first clock has to be started by hand; an accepted move then stops it, 300 - 4 = 296,
    // and starts the opponent's.
    white_.startClock();
    fakeSeconds += 4;
    Outcome outcome = play("e2e4");
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(at("e4"), 'P');
    EXPECT_EQ(at("e2"), '-');
    EXPECT_EQ(board_->sideToMove, BLACK);
    ASSERT_EQ(board_->history().size(), 1u);
    EXPECT_EQ(board_->lastMove()->toString(), "e2e4");
    EXPECT_EQ(white_.remainingTime(), 296);
    EXPECT_EQ(white_.movesMade(), 1);
    EXPECT_TRUE(black_.clockRunning());

    EXPECT_TRUE(play("e7e5").accepted);
    EXPECT_TRUE(play("g1f3").accepted);
    EXPECT_EQ(board_->history().size(), 3u);
    EXPECT_EQ(at("f3"), 'N');
}

// One text that must be refused, with the position, the side that types it and the exact text
// expected on standard error.
struct RefusalCase {
    const char* placements;  // nullptr: the initial position
    Color toMove;
    const char* text;
    const char* errors;
};

// GoogleTest finds this by its name and argument type and shows the case in words when it fails,
// instead of the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << (c.placements ? c.placements : "initial") << (isWhite(c.toMove) ? " w " : " b ")
        << c.text;
}

class HumanRefusal : public HumanPlay, public testing::WithParamInterface<RefusalCase> {};

TEST_P(HumanRefusal, LeavesThePositionAsItWas) {
    const RefusalCase& c = GetParam();
    setUp(c.placements, c.toMove);
    // Taken after setUp and before the text is played, so any trace of a move tried and undone
    // would show in the comparison.
    Snapshot before(*board_);
    Outcome outcome = play(c.text);
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.errors, c.errors);
    EXPECT_EQ(Snapshot(*board_), before);
    EXPECT_FALSE(white_.clockRunning() || black_.clockRunning());
}

// These texts are well formed, so the parser stays silent and the refusal is one line. A letter
// that names a promotion piece is not ignored on an ordinary move: g1f3 would be accepted, g1f3q
// is not.
INSTANTIATE_TEST_SUITE_P(
    NoSuchMove, HumanRefusal,
    testing::Values(RefusalCase{nullptr, WHITE, "e2e5", refused},
                    RefusalCase{nullptr, WHITE, "e1e2", refused},
                    RefusalCase{nullptr, WHITE, "e7e5", refused},  // a black pawn
                    RefusalCase{nullptr, WHITE, "e3e4", refused},  // nothing on e3
                    RefusalCase{nullptr, WHITE, "b1d2", refused},  // own piece on d2
                    RefusalCase{nullptr, WHITE, "e1g1", refused},
                    RefusalCase{nullptr, BLACK, "e2e4", refused},  // white's pawn
                    RefusalCase{nullptr, BLACK, "d7d4", refused},
                    RefusalCase{"Ke1 ke8 Pe5 pd5", WHITE, "e5d6", refused},  // no double step
                    // A promotion letter on a move that promotes nothing.
                    RefusalCase{nullptr, WHITE, "g1f3q", refused},
                    RefusalCase{nullptr, BLACK, "e7e5n", refused}));

// The squares of a longer text begin a move, but the text is none.
const std::string movePlusThousandLetters = "e2e4" + std::string(1000, 'x');

// The text fails as a whole, even when it begins with a playable move such as e2e4 or b7b8. The
// cases keep plain pointers, so the long string must live as long as the tests do, which its place
// outside any function ensures.
INSTANTIATE_TEST_SUITE_P(NotAMove, HumanRefusal,
                         testing::Values(RefusalCase{nullptr, WHITE, "O-O", notAMove},
                                         RefusalCase{nullptr, WHITE, "hello", notAMove},
                                         RefusalCase{nullptr, WHITE, "e2", notAMove},
                                         RefusalCase{nullptr, WHITE, "", notAMove},
                                         RefusalCase{nullptr, WHITE, "e2e4xyz", notAMove},
                                         RefusalCase{nullptr, WHITE, "e2e4e4", notAMove},
                                         RefusalCase{nullptr, WHITE,
                                                     movePlusThousandLetters.c_str(), notAMove},
                                         // No piece, or no piece a pawn becomes.
                                         RefusalCase{"Ke1 kd5 Pb7 ra8", WHITE, "b7b8x", notAMove},
                                         RefusalCase{"Ke1 kd5 Pb7 ra8", WHITE, "b7b8nn", notAMove},
                                         RefusalCase{"Ke1 kd5 Pb7 ra8", WHITE, "b7a8k", notAMove},
                                         RefusalCase{"Ke1 kd5 Pb7 ra8", WHITE, "b7a8p", notAMove}));

// Each move fits the way its piece goes and is found, then fails on the king. In the first case
// the bishop leaves the e file between e1 and the rook on e8.
INSTANTIATE_TEST_SUITE_P(
    OwnKingAttacked, HumanRefusal,
    testing::Values(RefusalCase{"Ke1 Be2 ka8 re8", WHITE, "e2d3", inCheck},      // pinned bishop
                    RefusalCase{"Ke1 Ne2 ka8 re8 pd4", WHITE, "e2d4", inCheck},  // pinned capture
                    RefusalCase{"Ke1 ka8 rd8", WHITE, "e1d1", inCheck},
                    RefusalCase{"Ke1 ka8 rd8", WHITE, "e1d2", inCheck},
                    RefusalCase{"Ke1 Pa2 ka8 re8", WHITE, "a2a3", inCheck},  // check ignored
                    RefusalCase{"Ke1 ka8 pd2 bb4", WHITE, "e1d2", inCheck},  // protected pawn
                    RefusalCase{"Ke1 ka8 pe3", WHITE, "e1f2", inCheck},      // pawn attacks f2
                    RefusalCase{"ke8 Ka1 Re1 Nd6", BLACK, "e8e7", inCheck},
                    RefusalCase{"ke8 Ka1 Bb5 pd7", BLACK, "d7d6", inCheck}));

// Castling is typed as the king's two-square step, so naming b1 or the rook's square finds
// nothing. Out of check, through or onto an attacked square it is no candidate move at all, hence
// the plain refusal and not the message about check.
INSTANTIATE_TEST_SUITE_P(
    Castling, HumanRefusal,
    testing::Values(RefusalCase{"Ke1 Ra1 Rh1 ke8", WHITE, "e1b1", refused},  // long is e1c1
                    RefusalCase{"Ke1 Ra1 Rh1 ke8", WHITE, "e1h1", refused},
                    RefusalCase{"Ke1 Ra1 Rh1 ke8", WHITE, "e1a1", refused},
                    RefusalCase{"Ke1 Ra1 Rh1 ke8 re5", WHITE, "e1g1", refused},  // in check
                    RefusalCase{"Ke1 Ra1 Rh1 ke8 re5", WHITE, "e1c1", refused},
                    RefusalCase{"Ke1 Ra1 Rh1 ke8 rf8", WHITE, "e1g1", refused},  // through f1
                    RefusalCase{"Ke1 Ra1 Rh1 ke8 pb2", WHITE, "e1c1", refused},  // onto c1
                    RefusalCase{"Ke1 ke8 ra8 rh8", BLACK, "e8b8", refused}));

TEST_F(HumanPlay, AnAnomalousTextAlsoReportsItsSquares) {
    setUp(nullptr);
    Outcome outcome = play("z1z1");
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.errors, std::string("[error] Hai richiesto una mossa anomala!\n") + notAMove);
    // A square is 8 * rank + file, ranks from 0, and a letter outside a to h counts as file -1: z1
    // gives 0 - 1 = -1.
    EXPECT_EQ(outcome.output, "da:-1   a:-1\n");

    outcome = play("e2e9");
    // The rank is not limited before this line is printed: e9 gives 8 * 8 + 4 = 68, beyond the
    // last square 63.
    EXPECT_EQ(outcome.output, "da:12   a:68\n");
}

TEST_F(HumanPlay, RefusalsAreSilentWithTheLogOff) {
    setUp("Ke1 Be2 ka8 re8");
    for (Player* player : {static_cast<Player*>(&white_), static_cast<Player*>(&black_)})
        player->setLog(SILENT);
    board_->setLog(SILENT);
    // One text for each kind of refusal: no such move, not a move, and a pinned bishop.
    for (const char* text : {"e2e5", "hello", "e2d3"}) {
        Outcome outcome = play(text);
        EXPECT_FALSE(outcome.accepted) << text;
        EXPECT_EQ(outcome.errors, "") << text;
    }
    Outcome outcome = play("i2i4");
    EXPECT_EQ(outcome.errors, "");
    // The line with the squares goes to standard output and ignores the log setting. Here i2 gives
    // 8 - 1 = 7 and i4 gives 24 - 1 = 23, numbers that also belong to real squares, so the index
    // alone does not betray a bad letter.
    EXPECT_EQ(outcome.output, "da:7   a:23\n");
}

TEST_F(HumanPlay, AMoveTheBoardRefusesIsCaught) {
    // The white player is asked to move while black is to move: the move exists for the
    // white pawn, but the board will not execute it.
    setUp(nullptr, BLACK);
    Snapshot before(*board_);
    // Names the player outright, because the shorter overload would ask black. The board's error
    // comes first, then the player's line about the exception it caught.
    Outcome outcome = play(white_, "e2e4");
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.errors,
              "[error] tentata mossa non valida: e2e4\n[info] Eccezione: mossa non valida!\n");
    EXPECT_EQ(Snapshot(*board_), before);
}

// The case of the expected letter also tells which side promotes.
struct PromotionCase {
    const char* text;
    char made;
};

void PrintTo(const PromotionCase& c, std::ostream* os) {
    *os << c.text;
}

class HumanPromotion : public HumanPlay, public testing::WithParamInterface<PromotionCase> {};

TEST_P(HumanPromotion, MakesThePieceTheTextAsksFor) {
    const PromotionCase& c = GetParam();
    bool white = c.made >= 'A' && c.made <= 'Z';
    // One position serves both sides: the white pawn can step to b8 or take on a8, the black one
    // can step to g1 or take on h1.
    setUp("Ke1 kd5 Pb7 ra8 pg2 Rh1", white ? WHITE : BLACK);
    Outcome outcome = play(c.text);
    ASSERT_TRUE(outcome.accepted) << c.text << outcome.errors;
    std::string destination(c.text + 2, 2);
    EXPECT_EQ(at(destination), c.made) << c.text;
    const Piece* made = board_->pieceOn(sq(destination));
    EXPECT_EQ(made->moveCount(), 0);
    // The new piece stands at the end of its side's list and starts with a move count of 0, not
    // with the pawn's.
    EXPECT_EQ(board_->pieces(made->color()).back(), made);
    // An accepted move sets the choice back to the queen, so an underpromotion does not carry over
    // to the next pawn.
    EXPECT_EQ(white_.promotionChoice(), QUEEN);
    EXPECT_EQ(black_.promotionChoice(), QUEEN);
}

INSTANTIATE_TEST_SUITE_P(Letters, HumanPromotion,
                         testing::Values(PromotionCase{"b7b8n", 'N'}, PromotionCase{"b7b8N", 'N'},
                                         PromotionCase{"b7b8r", 'R'}, PromotionCase{"b7b8b", 'B'},
                                         PromotionCase{"b7b8", 'Q'}, PromotionCase{"b7b8q", 'Q'},
                                         PromotionCase{"b7b8Q", 'Q'}, PromotionCase{"b7a8B", 'B'},
                                         PromotionCase{"b7a8r", 'R'},  // with a capture
                                         PromotionCase{"g2g1n", 'n'}, PromotionCase{"g2h1b", 'b'},
                                         PromotionCase{"g2g1", 'q'}));

TEST_F(HumanPlay, ARefusedPromotionKeepsItsChoiceUntilTheNextAcceptedMove) {
    // The b7 pawn is pinned along the seventh rank.
    setUp("Ka7 Pb7 rh7 kh1");
    EXPECT_EQ(play("b7b8n").errors, inCheck);
    // The choice is stored once the move is found and before the king is tested, so it survives
    // this refusal. The next text, b7b6r, finds no move and therefore does not change it to a
    // rook.
    EXPECT_EQ(white_.promotionChoice(), KNIGHT);
    std::unique_ptr<Piece> piece(white_.promotionPiece());
    EXPECT_EQ(piece->kind(), KNIGHT);
    EXPECT_EQ(piece->color(), WHITE);

    // A text that names no move leaves the choice alone too.
    EXPECT_EQ(play("b7b6r").errors, refused);
    EXPECT_EQ(white_.promotionChoice(), KNIGHT);

    EXPECT_TRUE(play("a7a6").accepted);
    EXPECT_EQ(white_.promotionChoice(), QUEEN);
}

TEST_F(HumanPlay, PromotionChoiceMapsToPieces) {
    // Reach each choice through a refused promotion, then ask for the piece.
    struct Case {
        const char* text;
        int kind;
    };
    for (const Case& c : {Case{"b7b8b", BISHOP}, Case{"b7b8n", KNIGHT}, Case{"b7b8r", ROOK},
                          Case{"b7b8q", QUEEN}, Case{"b7b8", QUEEN}}) {
        // A new board for each case, but the same player. The q after r matters: it must replace
        // the rook chosen just before.
        setUp("Ka7 Pb7 rh7 kh1");
        play(c.text);
        std::unique_ptr<Piece> piece(white_.promotionPiece());
        EXPECT_EQ(piece->kind(), c.kind) << c.text;
        EXPECT_EQ(piece->moveCount(), -1);
    }
}

// A castling with the squares where king and rook must end up.
struct CastlingCase {
    const char* placements;
    Color side;
    const char* text;
    const char* kingTo;
    const char* rookTo;
};

void PrintTo(const CastlingCase& c, std::ostream* os) {
    *os << c.placements << " " << c.text;
}

class HumanCastling : public HumanPlay, public testing::WithParamInterface<CastlingCase> {};

TEST_P(HumanCastling, IsTypedAsTheKingsMove) {
    const CastlingCase& c = GetParam();
    setUp(c.placements, c.side);
    Outcome outcome = play(c.text);
    ASSERT_TRUE(outcome.accepted) << outcome.errors;
    char king = isWhite(c.side) ? 'K' : 'k', rook = isWhite(c.side) ? 'R' : 'r';
    EXPECT_EQ(at(c.kingTo), king);
    EXPECT_EQ(at(c.rookTo), rook);
    EXPECT_EQ(at(isWhite(c.side) ? "e1" : "e8"), '-');
    EXPECT_EQ(board_->sideToMove, opposite(c.side));
    // The board records castling under the king's squares, so the text typed comes back unchanged.
    EXPECT_EQ(board_->lastMove()->toString(), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, HumanCastling,
    testing::Values(CastlingCase{"Ke1 Ra1 Rh1 ke8", WHITE, "e1g1", "g1", "f1"},
                    CastlingCase{"Ke1 Ra1 Rh1 ke8", WHITE, "e1c1", "c1", "d1"},
                    CastlingCase{"Ke1 ke8 ra8 rh8", BLACK, "e8g8", "g8", "f8"},
                    CastlingCase{"Ke1 ke8 ra8 rh8", BLACK, "e8c8", "c8", "d8"},
                    // b1 may be attacked: only the king's squares must be safe.
                    CastlingCase{"Ke1 Ra1 Rh1 ke8 rb8", WHITE, "e1c1", "c1", "d1"}));

TEST_F(HumanPlay, EnPassantRightAfterTheDoubleStepOnly) {
    setUp("Ke1 ke8 Pe5 Pa2 pd7 pa7", BLACK);
    EXPECT_TRUE(play("d7d5").accepted);
    EXPECT_TRUE(play("e5d6").accepted);
    EXPECT_EQ(at("d6"), 'P');
    EXPECT_EQ(at("d5"), '-');
    // The king and the a7 pawn are left: the captured pawn is gone from the list as well as from
    // d5.
    EXPECT_EQ(board_->pieces(BLACK).size(), 2);

    setUp("Ke1 ke8 Pe5 Pa2 pd7 pa7", BLACK);
    EXPECT_TRUE(play("d7d5").accepted);
    // One quiet move by each side lets the right lapse. The same e5d6 is then no move of the
    // position and gets the plain refusal.
    EXPECT_TRUE(play("a2a3").accepted);
    EXPECT_TRUE(play("a7a6").accepted);
    Outcome late = play("e5d6");
    EXPECT_FALSE(late.accepted);
    EXPECT_EQ(late.errors, refused);
}

TEST_F(HumanPlay, EnPassantThatUncoversTheKingIsRefused) {
    // Taking d5 en passant empties two squares of the fifth rank between a5 and h5.
    setUp("Ka5 Pe5 pd7 rh5 kh8", BLACK);
    EXPECT_TRUE(play("d7d5").accepted);
    Snapshot before(*board_);
    Outcome outcome = play("e5d6");
    EXPECT_FALSE(outcome.accepted);
    // The capture itself is found, so the message is the one about check: with d5 and e5 both
    // empty, the rook on h5 sees the king on a5.
    EXPECT_EQ(outcome.errors, inCheck);
    EXPECT_EQ(Snapshot(*board_), before);
}

TEST_F(HumanPlay, ParseMoveFindsTheGeneratedMoveWithoutPlayingIt) {
    setUp("Ke1 Ra1 Rh1 ke8 Pb7 Pe2");
    Snapshot before(*board_);
    struct Case {
        const char* text;
        bool castling;
    };
    for (const Case& c : {Case{"e2e4", false}, Case{"e1c1", true}, Case{"e1g1", true},
                          Case{"b7b8r", false}, Case{"a1a8", false}}) {
        std::string errors;
        std::unique_ptr<Move> move;
        // The move returned belongs to the caller, and unique_ptr frees it.
        errors = stderrOf([&] { move.reset(white_.parseMove(c.text)); });
        ASSERT_NE(move, nullptr) << c.text;
        EXPECT_EQ(errors, "");
        // The text of a move is its four squares without the promotion letter, so b7b8r comes back
        // as b7b8.
        EXPECT_EQ(move->toString(), std::string(c.text, 4));
        // Castling comes back as its own type, the other moves do not.
        EXPECT_EQ(dynamic_cast<RookMove*>(move.get()) != nullptr, c.castling) << c.text;
        EXPECT_EQ(Snapshot(*board_), before);
    }
    // The colour of the piece counts, not the side to move.
    std::unique_ptr<Move> black(black_.parseMove("e8d8"));
    EXPECT_NE(black, nullptr);
    EXPECT_EQ(stderrOf([&] { EXPECT_EQ(white_.parseMove("e8d8"), nullptr); }), "");
    EXPECT_EQ(stderrOf([&] { EXPECT_EQ(white_.parseMove("e1b1"), nullptr); }), "");
    EXPECT_EQ(stderrOf([&] { EXPECT_EQ(white_.parseMove("e5e6"), nullptr); }), "");
    EXPECT_EQ(stderrOf([&] { EXPECT_EQ(white_.parseMove("castle"), nullptr); }),
              "[info] la mossa specificata non e' valida\n");
    // Parsing b7b8r above left the queen as the choice: storing it is part of play, not of
    // parseMove.
    EXPECT_EQ(white_.promotionChoice(), QUEEN);
}

}  // namespace
}  // namespace korvalen::test
