// The rules the model follows beyond plain piece moves: castling, en passant, promotion
// choice, checkmate and the draws.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "logic/board.h"
#include "logic/move.h"
#include "logic/pieces.h"
#include "logic/player.h"

namespace korvalen::logic {
namespace {

// Plays moves given as text on boards built from FEN or from the initial position, and checks the
// resulting FEN, the legality of further moves and how the game ends. Moves pass through one path:
// findMoveByText gives the caller a legal move or null, execute makes it, pushMove hands it to the
// history, and popMove takes it back and returns it for deletion. A test that keeps a move out of
// the history must undo and delete it itself. Players given to the board stay owned by the test.
std::unique_ptr<Board> fromFen(const std::string& fen, Player* white = nullptr,
                               Player* black = nullptr) {
    std::string error;
    std::unique_ptr<Board> board(Board::fromFen(fen, white, black, &error));
    // An EXPECT, since the fatal ASSERT macros cannot be used in a function that returns a value.
    // On failure null is returned, which is why callers assert the board again before using it.
    EXPECT_TRUE(board) << fen << ": " << error;
    return board;
}

// Plays a legal move given as text and keeps it in the history.
void play(Board& board, const std::string& text) {
    Move* move = board.findMoveByText(text);
    ASSERT_NE(move, nullptr) << text << " in " << board.toFen();
    move->execute(board);
    // Pushed after it was executed; from here on the history holds the move, and it must not be
    // deleted unless popMove has returned it.
    board.pushMove(move);
}

// The order matters: each text is looked up in the position the previous move left.
void playAll(Board& board, const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
        play(board, text);
}

// Looks the move up without executing it, so the position stays the same and several moves can be
// asked about in a row. The lookup gives ownership, hence the delete, which accepts null as well.
bool isLegal(Board& board, const std::string& text) {
    Move* move = board.findMoveByText(text);
    delete move;
    return move != nullptr;
}

// ---- Castling

TEST(Castling, LongCastlingTakesTheKingToTheCFile) {
    auto board = fromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(board);
    // Long castling is written as the king's move to c1; b1 is not accepted as its target.
    EXPECT_FALSE(isLegal(*board, "e1b1"));
    play(*board, "e1c1");
    // White's two rights are gone while kq remain. The half-move clock rises to 1, and the move
    // number stays 1 because it grows after black's move.
    EXPECT_EQ(board->toFen(), "r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1");
    EXPECT_EQ(board->lastMove()->toString(), "e1c1");
    EXPECT_FALSE(isLegal(*board, "e8c8")) << "the rook on d1 attacks d8";
    delete board->popMove();
    // The take-back has to restore the rook, the castling rights and both counters, not just the
    // king.
    EXPECT_EQ(board->toFen(), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    play(*board, "e1g1");
    EXPECT_EQ(board->toFen(), "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1");
    EXPECT_FALSE(isLegal(*board, "e8b8"));
    // The white rooks now attack a8 and f8, but neither square is on the king's way over d8 to c8,
    // so castling is allowed.
    play(*board, "e8c8");
    EXPECT_EQ(board->toFen(), "2kr3r/8/8/8/8/8/8/R4RK1 w - - 2 2");
    EXPECT_EQ(board->lastMove()->toString(), "e8c8");
}

struct CastlingCase {
    const char* fen;
    bool shortAllowed;
    bool longAllowed;
    const char* why;
};

TEST(Castling, NeedsASafePathEmptySquaresAndUnmovedPieces) {
    // The king may not castle out of, through or into an attack: e1, f1, g1 matter on the short
    // side and e1, d1, c1 on the long side. The square b1 must be empty but may be attacked, as
    // the bishop on a2 shows, since only the rook crosses it.
    const CastlingCase cases[] = {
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
    for (const CastlingCase& c : cases) {
        auto board = fromFen(c.fen);
        ASSERT_TRUE(board);
        // Both sides can be asked on one board because isLegal makes no move.
        EXPECT_EQ(isLegal(*board, "e1g1"), c.shortAllowed) << c.why;
        EXPECT_EQ(isLegal(*board, "e1c1"), c.longAllowed) << c.why;
    }
}

TEST(Castling, AKingOrRookThatMovedAndCameBackMayNotCastle) {
    auto board = fromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(board);
    // The rooks return to h1 and h8, so the placement is the initial one again, and only the lost
    // right can forbid e1g1. The long side is untouched until the kings move.
    playAll(*board, {"h1h2", "h8h7", "h2h1", "h7h8"});
    EXPECT_FALSE(isLegal(*board, "e1g1"));
    EXPECT_TRUE(isLegal(*board, "e1c1"));
    playAll(*board, {"e1d1", "e8d8", "d1e1", "d8e8"});
    EXPECT_FALSE(isLegal(*board, "e1c1"));
    // Black made the mirrored moves, so nothing is left for either colour.
    EXPECT_EQ(board->castlingRights(), 0);
}

// ---- En passant

TEST(EnPassant, OnlyOnTheVeryNextMove) {
    Board board(nullptr, nullptr);
    playAll(board, {"e2e4", "a7a6", "e4e5", "d7d5"});
    // File and rank count from zero: (3, 5) is d6, the square the pawn passed over, not d5 where
    // it stands.
    EXPECT_EQ(board.epSquare(), squareAt(3, 5));
    EXPECT_TRUE(isLegal(board, "e5d6"));
    play(board, "e5d6");
    // The captured pawn is not on the target square of the move, so d5 has to be emptied
    // separately.
    EXPECT_EQ(board.pieceOn(static_cast<Square>(squareAt(3, 4))), nullptr);  // d5 taken
    EXPECT_EQ(board.toFen(), "rnbqkbnr/1pp1pppp/p2P4/8/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 3");
}

TEST(EnPassant, LapsesAfterAnyOtherMove) {
    Board board(nullptr, nullptr);
    playAll(board, {"e2e4", "a7a6", "e4e5", "d7d5", "a2a3", "a6a5"});
    // The single steps a2a3 and a6a5 set no new square and clear the old one.
    EXPECT_EQ(board.epSquare(), NO_SQUARE);
    EXPECT_FALSE(isLegal(board, "e5d6"));
    // Two take-backs, a6a5 and then a2a3, lead back to the position right after d7d5.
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
    // In the third case the capture removes both b5 and c5 from the fifth rank, which opens the
    // line from the rook on h5 to the king on a5. Neither pawn is pinned alone, so the check has
    // to look at the board after the whole capture. In the last case c3 is a diagonal step onto an
    // empty square other than e3.
    const Case cases[] = {
        {"4k3/8/8/3nP3/8/8/8/4K3 w - - 0 1", "e5d6", "a knight is never taken en passant"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", "no double step just made"},
        {"8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "b5c6", "capture would expose the king"},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4c3", "only onto the square passed over"},
    };
    for (const Case& c : cases) {
        auto board = fromFen(c.fen);
        ASSERT_TRUE(board);
        EXPECT_FALSE(isLegal(*board, c.move)) << c.why;
    }
    auto pinned = fromFen("8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1");
    ASSERT_TRUE(pinned);
    // The same pawns and rook with the king on a3, off the opened rank: the capture becomes legal,
    // which shows that the king's place was the reason for the refusal.
    auto open = fromFen("8/8/8/1Pp4r/8/K7/8/4k3 w - c6 0 1");
    ASSERT_TRUE(open);
    EXPECT_TRUE(isLegal(*open, "b5c6"));
}

// ---- Promotion

class KnightPromoter final : public Player {
public:
    explicit KnightPromoter(Color color) : Player(color) {}
    // Makes a new knight in the player's colour at every call, so a result other than a queen
    // proves that the player was asked.
    Piece* promotionPiece() override { return new Knight(color()); }
    // Makes no move; the test executes moves on the board directly.
    bool play(std::string) override { return false; }
};

TEST(Promotion, PieceComesFromTheMoveThenThePlayerThenAQueen) {
    const char* fen = "4k3/1P6/8/8/8/8/8/4K3 w - - 0 1";
    // Declared before the board that points to them, so they are destroyed after it.
    KnightPromoter white(WHITE);
    KnightPromoter black(BLACK);
    auto withPlayers = fromFen(fen, &white, &black);
    ASSERT_TRUE(withPlayers);
    EXPECT_EQ(white.board(), withPlayers.get());
    MoveList moves;
    withPlayers->generateLegalMoves(moves, false);
    Move* push = nullptr;
    for (Move* move : moves) {
        // toString leaves out the promotion letter, so b7b8 identifies the push whatever piece is
        // chosen later.
        if (move->toString() == "b7b8") push = move;
    }
    ASSERT_NE(push, nullptr);
    EXPECT_TRUE(push->isPromotion());
    EXPECT_EQ(push->orderHint(), 1000);
    push->execute(*withPlayers);
    // Square 57 is b8: seven full ranks of eight squares plus file 1.
    EXPECT_EQ(withPlayers->pieceOn(57)->kind(), KNIGHT);
    // Executing records the player's choice in the move, which is what puts the n into the
    // protocol text.
    EXPECT_EQ(push->promotion(), KNIGHT);
    EXPECT_EQ(push->toProtocolString(), "b7b8n");
    push->undo(*withPlayers);
    // The undo clears the recorded choice, so executing the move again would ask anew instead of
    // repeating the knight.
    EXPECT_EQ(push->promotion(), 0);
    // A piece set on the move goes before the player, who would still answer with a knight.
    push->setPromotion(ROOK);
    push->execute(*withPlayers);
    EXPECT_EQ(withPlayers->pieceOn(57)->kind(), ROOK);
    // The promoted piece starts its own count; the pawn's moves are not carried over.
    EXPECT_EQ(withPlayers->pieceOn(57)->moveCount(), 0);
    push->undo(*withPlayers);
    EXPECT_EQ(withPlayers->toFen(), fen);
    // The generated moves belong to the test, and push is one of them, so it is freed here and not
    // separately.
    for (Move* move : moves)
        delete move;

    auto alone = fromFen(fen);
    ASSERT_TRUE(alone);
    Move* plain = alone->findMoveByText("b7b8");
    ASSERT_NE(plain, nullptr);
    // Without a letter the lookup already fills in the queen, before the move is executed.
    EXPECT_EQ(plain->promotion(), QUEEN);
    delete plain;
    Move* chosen = alone->findMoveByText("b7b8n");
    ASSERT_NE(chosen, nullptr);
    // The letter at the end of the text decides the piece here, with no player on the board.
    EXPECT_EQ(chosen->promotion(), KNIGHT);
    delete chosen;
    EXPECT_EQ(alone->findMoveByText("e1e2q"), nullptr) << "letter on a move that does not promote";
}

// ---- Checkmate and draws

TEST(GameStatus, CheckmateNamesTheWinner) {
    // The pawn moves f2f3 and g2g4 open the diagonal from h4 to e1 and leave nothing to block it;
    // white is mated, so the winner is -1.
    Board foolsMate(nullptr, nullptr);
    playAll(foolsMate, {"f2f3", "e7e5", "g2g4", "d8h4"});
    EXPECT_TRUE(foolsMate.isGameOver());
    EXPECT_EQ(foolsMate.winner(), -1);
    EXPECT_EQ(foolsMate.drawKind(), DrawKind::None);

    // The queen on f7 is protected by the bishop on c4, so the king cannot take it.
    Board scholarsMate(nullptr, nullptr);
    playAll(scholarsMate, {"e2e4", "e7e5", "f1c4", "b8c6", "d1h5", "g8f6", "h5f7"});
    EXPECT_TRUE(scholarsMate.isGameOver());
    EXPECT_EQ(scholarsMate.winner(), 1);
}

TEST(GameStatus, OpeningIsNotOver) {
    Board board(nullptr, nullptr);
    EXPECT_FALSE(board.isGameOver());
    EXPECT_EQ(board.winner(), 0);
    EXPECT_EQ(board.drawKind(), DrawKind::None);
}

TEST(GameStatus, StalemateIsADraw) {
    auto board = fromFen("k7/8/1Q6/8/8/8/8/7K b - - 0 1");
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->isGameOver());
    EXPECT_EQ(board->winner(), 0);
    EXPECT_EQ(board->drawKind(), DrawKind::Stalemate);
    auto notToMove = fromFen("k7/8/1Q6/8/8/8/8/7K w - - 0 1");
    ASSERT_TRUE(notToMove);
    EXPECT_FALSE(notToMove->isGameOver()) << "only the side to move can be stalemated";
}

TEST(GameStatus, InsufficientMaterial) {
    struct Case {
        const char* fen;
        bool dead;
    };
    // Bishops are dead only when they stand on squares of one colour, as f8 and c1 do. Pawns and
    // rooks are enough to go on even when alone.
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
        auto board = fromFen(c.fen);
        ASSERT_TRUE(board);
        EXPECT_EQ(board->hasInsufficientMaterial(), c.dead) << c.fen;
        EXPECT_EQ(board->drawKind() == DrawKind::InsufficientMaterial, c.dead) << c.fen;
        // Every position that is not dead must also have a legal move and no other draw, otherwise
        // the game would count as over.
        EXPECT_EQ(board->isGameOver(), c.dead) << c.fen;
    }
}

TEST(GameStatus, FiftyMoveRule) {
    auto board = fromFen("4k3/8/8/8/8/8/4P3/R3K3 w - - 99 80");
    ASSERT_TRUE(board);
    // At 99 the game still goes on; the limit is reached by the hundredth half-move.
    EXPECT_FALSE(board->isGameOver());
    play(*board, "a1a2");
    EXPECT_EQ(board->halfmoveClock(), 100);
    EXPECT_EQ(board->drawKind(), DrawKind::FiftyMoves);
    EXPECT_EQ(board->winner(), 0);
    // The pawn move is tried from the same clock of 99, where a move that did not reset it would
    // end the game.
    delete board->popMove();
    play(*board, "e2e4");
    EXPECT_EQ(board->halfmoveClock(), 0);
    EXPECT_FALSE(board->isGameOver());
}

TEST(GameStatus, CheckmateOutranksTheFiftyMoveRule) {
    auto board = fromFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80");
    ASSERT_TRUE(board);
    play(*board, "a1a8");
    EXPECT_EQ(board->halfmoveClock(), 100);
    // The clock alone would make this a draw, so a winner of 1 and no draw kind show that mate is
    // decided first.
    EXPECT_TRUE(board->isGameOver());
    EXPECT_EQ(board->winner(), 1);
    EXPECT_EQ(board->drawKind(), DrawKind::None);
}

TEST(GameStatus, ThreefoldRepetition) {
    Board board(nullptr, nullptr);
    const std::vector<std::string> shuffle = {"g1f3", "g8f6", "f3g1", "f6g8"};
    playAll(board, shuffle);
    // The initial position itself counts as the first occurrence, although no move led to it.
    EXPECT_TRUE(board.isRepetition(1));
    EXPECT_FALSE(board.isGameOver()) << "second occurrence";
    playAll(board, shuffle);
    EXPECT_EQ(board.drawKind(), DrawKind::Repetition);
    EXPECT_TRUE(board.isGameOver());
    EXPECT_EQ(board.winner(), 0);
}

TEST(GameStatus, RepetitionNeedsTheSameRightsAndSeesTheSearchLine) {
    auto board = fromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    ASSERT_TRUE(board);
    const std::vector<std::string> shuffle = {"a1b1", "a8b8", "b1a1", "b8a8"};
    playAll(*board, shuffle);
    // Moving the rooks away and back cost both sides the long castling right, so the start does
    // not count as an earlier occurrence.
    EXPECT_FALSE(board->isRepetition(1)) << "same placement, but the rights are gone";
    playAll(*board, shuffle);
    EXPECT_TRUE(board->isRepetition(1));
    EXPECT_FALSE(board->isRepetition(2));
    // A third time on moves that are executed but not pushed, as the search plays them.
    std::vector<Move*> line;
    for (const std::string& text : shuffle) {
        line.push_back(board->findMoveByText(text));
        ASSERT_NE(line.back(), nullptr);
        line.back()->execute(*board);
    }
    // The position is now there for the third time, and the last occurrence is found although its
    // moves are not in the history.
    EXPECT_TRUE(board->isRepetition(2));
    // Walks backwards, since the moves must be undone in the reverse of the order in which they
    // were made.
    for (auto it = line.rbegin(); it != line.rend(); ++it) {
        (*it)->undo(*board);
        delete *it;
    }
    EXPECT_FALSE(board->isRepetition(2));
}

TEST(GameStatus, ACaptureOrPawnMoveStartsTheCountAgain) {
    Board board(nullptr, nullptr);
    playAll(board, {"g1f3", "g8f6", "f3g1", "f6g8", "e2e4", "e7e5"});
    // The pawn moves cannot be reversed, so the count runs from the position after e7e5: this
    // shuffle gives it a second occurrence, not a third or fourth.
    playAll(board, {"g1f3", "g8f6", "f3g1", "f6g8"});
    EXPECT_TRUE(board.isRepetition(1));
    EXPECT_FALSE(board.isRepetition(2));
}

}  // namespace
}  // namespace korvalen::logic
