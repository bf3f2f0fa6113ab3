// Setting up from FEN, writing FEN back, and refusing descriptions that are not positions.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "logic/board.h"
#include "logic/move.h"
#include "logic/piece.h"
#include "support/model_fixture.h"

namespace korvalen::test {
namespace {

// The whole text is compared, so placement, side, rights, en-passant square and both counters must
// all survive. The last position gives the counters values far from their defaults and leaves each
// side a single right.
TEST(Fen, RoundTrips) {
    for (const char* fen : {
             "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
             "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
             "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
             "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
             "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
             "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
             "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
             "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 57 120",
         }) {
        auto board = boardFromFen(fen);
        // A refused text gives no board, so the test has to stop here before using it.
        ASSERT_TRUE(board) << fen;
        EXPECT_EQ(board->toFen(), fen);
    }
}

TEST(Fen, ShortFormsTakeDefaultClocks) {
    // Only the first four fields are given. The half-move clock becomes 0 and the move number 1,
    // and both are written out again.
    auto board = boardFromFen("4k3/8/8/8/8/8/8/4K3 b - -");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->toFen(), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
    EXPECT_EQ(board->sideToMove, BLACK);
}

TEST(Fen, MoveCountsReproduceTheRights) {
    // Rights are kept as move counts: a king or rook that has moved cannot castle. Reading "Kq"
    // therefore has to give a count of 1 to the rooks on a1 and h8, whose rights are missing.
    auto board = boardFromFen("r3k2r/pppppppp/8/8/4P3/8/PPPP1PPP/R3K2R w Kq - 0 1");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->pieceOn(4)->moveCount(), 0);        // white king keeps a right
    EXPECT_EQ(board->pieceOn(7)->moveCount(), 0);        // h1 rook: K
    EXPECT_EQ(board->pieceOn(0)->moveCount(), 1);        // a1 rook: no Q
    EXPECT_EQ(board->pieceOn(63)->moveCount(), 1);       // h8 rook: no k
    EXPECT_EQ(board->pieceOn(56)->moveCount(), 0);       // a8 rook: q
    // 12 is e2, and two ranks of 8 further is 28, e4. A count of 1 marks the pawn as having left
    // its first square.
    EXPECT_EQ(board->pieceOn(12 + 16)->moveCount(), 1);  // pawn on e4 has moved
    EXPECT_EQ(board->pieceOn(11)->moveCount(), 0);       // pawn on d2 has not
    EXPECT_EQ(board->castlingRights(), WHITE_SHORT | BLACK_LONG);
    auto bare = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    ASSERT_TRUE(bare);
    // With no right left the king itself counts as moved, while above a single right was enough to
    // keep it at 0.
    EXPECT_EQ(bare->pieceOn(4)->moveCount(), 1);
    EXPECT_EQ(bare->castlingRights(), 0);
}

TEST(Fen, FullmoveNumberAdvancesAfterBlack) {
    Board board(nullptr, nullptr);
    EXPECT_EQ(board.fullmoveNumber(), 1);
    for (const char* text : {"e2e4", "e7e5", "g1f3"}) {
        // The text is looked up for the side to move, so each move must be executed before the
        // next one is searched for.
        Move* move = board.findMoveByText(text);
        ASSERT_NE(move, nullptr);
        move->execute(board);
        board.pushMove(move);
    }
    // The move number rises to 2 after black's e7e5 and stays there after g1f3. The half-move
    // clock is 1, since the pawn moves set it to 0 and the knight move adds one.
    EXPECT_EQ(board.toFen(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2");
}

struct Refusal {
    const char* fen;
    // Only a fragment is compared, so the rest of a message can be reworded without breaking the
    // test.
    const char* words;  // a piece of the expected error message
};

TEST(Fen, RefusesMalformedOrImpossiblePositions) {
    // The expected words also fix which check speaks. Square e6 is refused because no black pawn
    // stands on e5. Square e3 is refused although a white pawn stands on e4: white is to move, so
    // the last step must have been black's. The queens' row has 17 queens and a king for white, 18
    // pieces. In the last row black is to move while its rook on h1 already attacks the king on
    // e1.
    const Refusal refusals[] = {
        {"", "fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra", "fields"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", "8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than 8 ranks"},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "8 squares"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "letter '9'"},
        {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than 8 squares"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "letter 'X'"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "w or b"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1", "castling right 'x'"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK - 0 1", "twice"},
        {"rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rook on h8"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w KQkq - 0 1", "king"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1", "en-passant"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1", "double pawn step"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", "double pawn step"},
        {"rnbqkbnr/pppp1ppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1", "half-move"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 x", "move number"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "one king"},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "one king"},
        {"4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "pawn stands on a1"},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "pawn stands on a8"},
        {"QQQQkQQQ/QQQQQQQQ/QQ6/8/8/8/8/4K3 w - - 0 1", "more than 16"},
        {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "not to move is in check"},
    };
    for (const Refusal& refusal : refusals) {
        std::string error;
        // fromFen returns a board that the caller owns, or null with the reason in error. The two
        // nulls stand for the players, which reading a position does not need. The smart pointer
        // frees the board even if a bad text is accepted by mistake.
        std::unique_ptr<Board> board(Board::fromFen(refusal.fen, nullptr, nullptr, &error));
        EXPECT_FALSE(board) << refusal.fen;
        EXPECT_NE(error.find(refusal.words), std::string::npos)
            << refusal.fen << " gave: " << error;
    }
}

// Fischer random castling fields: which rook each right takes, and the field written back.
struct Chess960Field {
    const char* fen;
    // One bit for each right, in the order white short, white long, black short, black long; 15
    // means all four.
    int rights;
    const char* rooks;  // the rook squares of the rights held, white short, long, black ...
    // This may differ from what was read: "GBgb" comes back as "KQkq", because those rooks are the
    // outermost ones.
    const char* written;
};

TEST(Fen, ReadsFischerRandomCastlingInShredderAndXFen) {
    // In the row with "BF" white has rooks on a1, b1, f1 and h1 and its king on d1. F and B name
    // the inner rooks, so K and Q would point to h1 and a1 instead, and the letters must be kept.
    // "HA" names the outer rooks and is written as "KQ". The order of the letters read does not
    // matter: short comes before long when written.
    const Chess960Field fields[] = {
        {"1r1k2r1/8/8/8/8/8/8/1R1K2R1 w GBgb - 0 1", 15, "g1 b1 g8 b8", "KQkq"},
        {"1r1k2r1/8/8/8/8/8/8/1R1K2R1 w KQkq - 0 1", 15, "g1 b1 g8 b8", "KQkq"},
        // An inner rook needs its file; the outer one takes K or Q.
        {"4k3/8/8/8/8/8/8/RR1K1R1R w BF - 0 1", WHITE_SHORT | WHITE_LONG, "f1 b1", "FB"},
        {"4k3/8/8/8/8/8/8/RR1K1R1R w HA - 0 1", WHITE_SHORT | WHITE_LONG, "h1 a1", "KQ"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", 15, "h1 a1 h8 a8", "KQkq"},
        {"rk5r/8/8/8/8/8/8/RK5R b Ha - 0 1", WHITE_SHORT | BLACK_LONG, "h1 a8", "Kq"},
    };
    for (const Chess960Field& field : fields) {
        std::string error;
        // The last argument turns on the reading of Fischer random castling fields.
        std::unique_ptr<Board> board(Board::fromFen(field.fen, nullptr, nullptr, &error, true));
        ASSERT_TRUE(board) << field.fen << ": " << error;
        EXPECT_EQ(board->castlingRights(), field.rights) << field.fen;
        std::string rooks;
        for (int index = 0; index < 4; ++index) {
            // Rights that are not held are skipped, so the text lists rooks only for set bits.
            // With white short and black long it becomes "h1 a8".
            if ((field.rights & (1 << index)) == 0) continue;
            if (!rooks.empty()) rooks += ' ';
            rooks += squareName(board->castlingRookSquare(index));
        }
        EXPECT_EQ(rooks, field.rooks) << field.fen;
        // Fields are separated by spaces, so reading three words reaches the castling field; the
        // rest is not compared here.
        std::istringstream written(board->toFen());
        std::string placement, side, castling;
        written >> placement >> side >> castling;
        EXPECT_EQ(castling, field.written) << field.fen;
    }
}

TEST(Fen, RefusesFischerRandomCastlingWithoutItsPieces) {
    // A file letter needs a rook of that side on its first rank: c1 is empty, and the king stands
    // on d1. "GK" is a repeat because K finds the same rook on g1. With the king on d2 even a
    // fitting rook gives no right. The small g asks for a black rook on g8, where there is none.
    const Refusal refusals[] = {
        {"1r1k2r1/8/8/8/8/8/8/1R1K2R1 w C - 0 1", "rook"},
        {"1r1k2r1/8/8/8/8/8/8/1R1K2R1 w D - 0 1", "rook"},
        {"1r1k2r1/8/8/8/8/8/8/1R1K2R1 w GK - 0 1", "twice"},
        {"1r1k2r1/8/8/8/8/8/8/3K4 w Q - 0 1", "rook"},
        {"1r1k2r1/8/8/8/8/8/3K4/1R4R1 w G - 0 1", "king on its first rank"},
        {"1r1k2r1/8/8/8/8/8/8/1R1K2R1 w X - 0 1", "unknown castling right"},
        {"1r1k4/8/8/8/8/8/8/1R1K2R1 w g - 0 1", "rook"},
    };
    for (const Refusal& refusal : refusals) {
        std::string error;
        std::unique_ptr<Board> board(Board::fromFen(refusal.fen, nullptr, nullptr, &error, true));
        EXPECT_FALSE(board) << refusal.fen;
        EXPECT_NE(error.find(refusal.words), std::string::npos)
            << refusal.fen << " gave: " << error;
    }
    // Without Fischer random chess the file letters stay unknown.
    std::string error;
    // Without the last argument the standard reading applies, although these rooks and kings stand
    // on their usual squares and "KQkq" would be accepted. The result is null when refused, so
    // nothing needs freeing.
    EXPECT_FALSE(Board::fromFen("r3k2r/8/8/8/8/8/8/R3K2R w HAha - 0 1", nullptr, nullptr, &error));
    EXPECT_NE(error.find("unknown castling right 'H'"), std::string::npos) << error;
}

}  // namespace
}  // namespace korvalen::test
