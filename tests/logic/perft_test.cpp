// Perft on the six standard positions with the published counts and on Fischer random positions
// with Stockfish's, and a walk of the tree that checks every execute/undo pair restores the
// board exactly and that the board's kept-up figures (key, codes, score, attacks, legality)
// agree with a fresh computation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "logic/board.h"
#include "logic/legality.h"
#include "logic/move.h"
#include "logic/perft.h"
#include "logic/piece.h"
#include "logic/polyglot_random.h"
#include "support/chess960_positions.h"
#include "support/perft_lines.h"

namespace korvalen::logic {
namespace {

struct Position {
    const char* name;
    const char* fen;
    // The length sets how deep the count goes, entry 0 being depth 1: the start position's five
    // entries are searched to depth 5, where 4865609 is expected.
    std::vector<std::uint64_t> counts;  // depth 1, 2, ...
};

const Position START{"start",
                     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                     {20, 400, 8902, 197281, 4865609}};
const Position KIWIPETE{"kiwipete",
                        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                        {48, 2039, 97862, 4085603}};
const Position ENDGAME{
    "endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}};
const Position PROMOTIONS{"promotions",
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          {6, 264, 9467, 422333}};
const Position BUGGY{"buggy",
                     "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                     {44, 1486, 62379, 2103487}};
const Position MIDDLEGAME{
    "middlegame",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    {46, 2079, 89890, 3894594}};

// Only the tree walk reads this list, so a position added above needs an entry here to be walked
// and a test of its own to be counted.
const Position* const ALL_POSITIONS[] = {&START,      &KIWIPETE, &ENDGAME,
                                         &PROMOTIONS, &BUGGY,    &MIDDLEGAME};

// An ASSERT cannot be used in a function that returns a value, so a failed parse is only recorded
// here and the caller must test the pointer before using it.
std::unique_ptr<Board> boardOf(const Position& position) {
    std::string error;
    std::unique_ptr<Board> board(Board::fromFen(position.fen, nullptr, nullptr, &error));
    EXPECT_TRUE(board) << error;
    return board;
}

void expectPublishedCounts(const Position& position) {
    auto board = boardOf(position);
    ASSERT_TRUE(board);
    // The depths share one board, so a move not taken back at one depth would spoil the next.
    // Comparing the FEN at the end catches that even when the counts happen to agree.
    const std::string before = board->toFen();
    for (std::size_t depth = 1; depth <= position.counts.size(); ++depth)
        EXPECT_EQ(perft(*board, static_cast<int>(depth)), position.counts[depth - 1])
            << position.name << " depth " << depth;
    EXPECT_EQ(board->toFen(), before);
}

TEST(Perft, StartPosition) {
    expectPublishedCounts(START);
}
TEST(Perft, Kiwipete) {
    expectPublishedCounts(KIWIPETE);
}
TEST(Perft, RookEndgame) {
    expectPublishedCounts(ENDGAME);
}
TEST(Perft, PromotionsAndCastling) {
    expectPublishedCounts(PROMOTIONS);
}
TEST(Perft, DiscoveredChecksAndPromotion) {
    expectPublishedCounts(BUGGY);
}
TEST(Perft, Middlegame) {
    expectPublishedCounts(MIDDLEGAME);
}

std::unique_ptr<Board> chess960Board(const char* fen) {
    std::string error;
    std::unique_ptr<Board> board(Board::fromFen(fen, nullptr, nullptr, &error, true));
    EXPECT_TRUE(board) << fen << ": " << error;
    return board;
}

// To depth 4: the model's generator is the referee of the protocols' moves and counts go perft.
TEST(Perft, FischerRandomPositions) {
    for (const test::Chess960Perft& position : test::CHESS960_PERFT) {
        auto board = chess960Board(position.fen);
        ASSERT_TRUE(board);
        const std::string before = board->toFen();
        // Reads counts[0] to counts[3], so each entry of the table needs at least four counts.
        for (int depth = 1; depth <= 4; ++depth)
            EXPECT_EQ(perft(*board, depth), position.counts[depth - 1])
                << position.fen << " depth " << depth;
        EXPECT_EQ(board->toFen(), before);
    }
}

TEST(Perft, ConstructedStartBoardMatchesFen) {
    Board board(nullptr, nullptr);
    EXPECT_EQ(perft(board, 4), 197281u);
    // At depth 0 the position itself is the single leaf, hence 1 and not 0.
    EXPECT_EQ(perft(board, 0), 1u);
}

TEST(Perft, DivideAddsUpAndNamesEachPromotionPiece) {
    std::string error;
    std::unique_ptr<Board> board(
        Board::fromFen("n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", nullptr, nullptr, &error));
    ASSERT_TRUE(board) << error;
    EXPECT_EQ(perft(*board, 3), 9483u);
    // One entry per root move, each promotion piece being a move of its own. Black's g2 pawn can
    // push to g1 or take on f1 or h1, which with four pieces each makes 12 of the 24 entries. The
    // node counts below them must add up to the plain depth 2 count, 496.
    const auto divisions = test::dividedPerft(*board, 2);
    std::uint64_t total = 0;
    std::vector<std::string> moves;
    for (const auto& division : divisions) {
        total += division.nodes;
        moves.push_back(division.move);
    }
    EXPECT_EQ(total, 496u);
    EXPECT_EQ(divisions.size(), 24u);
    for (const char* expected : {"g2h1q", "g2h1r", "g2h1b", "g2h1n", "g2g1n", "g2f1q", "d7e8"})
        EXPECT_NE(std::find(moves.begin(), moves.end(), expected), moves.end()) << expected;
}

TEST(Perft, PrintedLinesEndWithNodesSearched) {
    Board board(nullptr, nullptr);
    std::ostringstream out;
    // With the flag set there is a line per root move before the total: e2e4 leaves Black 20
    // replies, and 20 first moves with 20 replies each give 400. Without it the total must be the
    // whole output, which is why the second text is compared in full.
    EXPECT_EQ(printPerft(board, 2, true, out), 400u);
    const std::string text = out.str();
    EXPECT_NE(text.find("e2e4: 20\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("\nNodes searched: 400\n"));
    std::ostringstream plain;
    printPerft(board, 3, false, plain);
    EXPECT_EQ(plain.str(), "Nodes searched: 8902\n");
}

// ---- The tree walk

struct PieceState {
    const Piece* piece;
    Square square;
    int moveCount;
    bool operator==(const PieceState&) const = default;
    // Sorting needs only some fixed order, and the address gives one because a piece stands in its
    // list once. Equality still compares square and move count too.
    bool operator<(const PieceState& other) const { return piece < other.piece; }
};

// Pieces are held by address and not owned, so two snapshots are equal only if the very same
// objects are back on their squares; an equal copy would not pass. The pointers are good only as
// long as the board's pieces live.
struct Snapshot {
    std::array<const Piece*, 64> squares{};
    std::array<std::int8_t, 64> codes{};
    std::vector<PieceState> white;
    std::vector<PieceState> black;
    const Piece* whiteKing = nullptr;
    const Piece* blackKing = nullptr;
    Color side = WHITE;
    Square ep = NO_SQUARE;
    int halfmoveClock = 0;
    std::uint64_t key = 0;
    int score = 0;
    // A field added here joins the comparison by itself, but snapshotOf must fill it, or both
    // sides hold the default and the check proves nothing.
    bool operator==(const Snapshot&) const = default;
};

// List members as a set: a piece put back by a take-back goes to the end of its list.
std::vector<PieceState> membersOf(const PieceList& list) {
    std::vector<PieceState> members;
    for (const Piece* piece : list)
        members.push_back({piece, piece->square(), piece->moveCount()});
    std::sort(members.begin(), members.end());
    return members;
}

Snapshot snapshotOf(const Board& board) {
    Snapshot s;
    for (int i = 0; i < 64; ++i) {
        s.squares[i] = board.pieceOn(static_cast<Square>(i));
        s.codes[i] = board.codes()[i];
    }
    s.white = membersOf(board.pieces(WHITE));
    s.black = membersOf(board.pieces(BLACK));
    // The king pointers are used for identity only; nothing here reads through them.
    s.whiteKing = reinterpret_cast<const Piece*>(board.king(WHITE));
    s.blackKing = reinterpret_cast<const Piece*>(board.king(BLACK));
    s.side = board.sideToMove;
    s.ep = board.epSquare();
    s.halfmoveClock = board.halfmoveClock();
    s.key = board.key();
    s.score = board.evaluate();
    return s;
}

// The Polyglot key summed afresh from the squares.
std::uint64_t freshKey(const Board& board) {
    std::uint64_t key = 0;
    for (int s = 0; s < 64; ++s) {
        // Each kind and colour has a block of 64 numbers, Black's at twice the type index and
        // White's right after it. A white piece of type index 0 on square 28 (e4) takes entry 64 *
        // 1 + 28 = 92.
        if (const Piece* piece = board.pieceOn(static_cast<Square>(s)))
            key ^= POLYGLOT_RANDOM[64 * (2 * typeIndexOf(piece->kind()) +
                                         (piece->color() == WHITE ? 1 : 0)) +
                                   s];
    }
    for (int bit = 0; bit < 4; ++bit) {
        if ((board.castlingRights() >> bit) & 1) key ^= POLYGLOT_RANDOM[POLYGLOT_CASTLING + bit];
    }
    // The en passant file counts only if a pawn of the side to move stands beside the pawn that
    // made the double step. After e2e4 the square is e3, 20: file 4, rank 2 + 1 = 3, so d4 and f4
    // are looked at for a black pawn. On an edge file one neighbour is -1 or 8, and the loop
    // relies on pieceAt giving null for it.
    if (board.epSquare() != NO_SQUARE) {
        const int file = board.epSquare() % 8;
        const int rank = board.epSquare() / 8 + (board.sideToMove == WHITE ? -1 : 1);
        for (const int side : {file - 1, file + 1}) {
            const Piece* piece = board.pieceAt(side, rank);
            if (piece != nullptr && piece->kind() == PAWN && piece->color() == board.sideToMove) {
                key ^= POLYGLOT_RANDOM[POLYGLOT_EN_PASSANT + file];
                // With capturing pawns on both sides a second XOR of the same number would cancel
                // the first.
                break;
            }
        }
    }
    if (board.sideToMove == WHITE) key ^= POLYGLOT_RANDOM[POLYGLOT_WHITE_TO_MOVE];
    return key;
}

// The evaluation as the plain walk over the squares computes it.
int freshScore(const Board& board) {
    int score = 0;
    for (int s = 0; s < 64; ++s) {
        if (const Piece* piece = board.pieceOn(static_cast<Square>(s)))
            score += piece->value() * piece->color() + piece->positionalBonus() * piece->color();
    }
    return score;
}

class TreeWalk {
public:
    explicit TreeWalk(Board& board) : board_(board) {}

    void walk(int depth, int attackDepth) {
        // The depth counts down from the root, so walk(3, 2) compares attacks at the root and
        // after each first move, and skips that slower check at the far more numerous nodes below.
        checkFigures(depth >= attackDepth);
        // A failed ASSERT leaves only the function it stands in. Asking for failures here keeps
        // the recursion from going on with a board already known to be wrong.
        if (depth == 0 || ::testing::Test::HasFailure()) return;
        MoveList moves;
        board_.generatePseudoLegalMoves(board_.sideToMove, moves);
        // Built once for this node and asked again after moves have been played and taken back, so
        // it depends on each undo restoring the position.
        LegalityTest legality(board_);
        for (Move* move : moves) {
            const Snapshot before = snapshotOf(board_);
            const bool legal = LegalityTest::isLegalByPlaying(board_, *move);
            ASSERT_EQ(legality.isLegal(*move), legal) << board_.toFen() << " " << move->toString();
            ASSERT_EQ(snapshotOf(board_), before) << "legality test changed " << board_.toFen();
            if (!legal) continue;
            // The generator lists a promotion once with the piece still open, so the same move
            // object is played four times, once per piece.
            const int pieces = move->isPromotion() ? 4 : 1;
            for (int i = 0; i < pieces; ++i) {
                static constexpr int PROMOTIONS[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
                if (move->isPromotion()) move->setPromotion(PROMOTIONS[i]);
                const std::string fen = board_.toFen();
                move->execute(board_);
                walk(depth - 1, attackDepth);
                move->undo(board_);
                ASSERT_EQ(snapshotOf(board_), before)
                    << "not restored after " << move->toProtocolString() << " in " << fen;
                // After the take-back both pieces belong to the board again. The move must have
                // let go of them, as it may be executed again for the next promotion piece and is
                // deleted below.
                ASSERT_EQ(move->captured(), nullptr);
                ASSERT_EQ(move->promotedPawn(), nullptr);
            }
        }
        // The list holds plain pointers, so the walk frees the moves itself, after their last use.
        for (Move* move : moves)
            delete move;
    }

private:
    void checkFigures(bool withAttacks) {
        ASSERT_EQ(board_.key(), freshKey(board_)) << board_.toFen();
        ASSERT_EQ(board_.evaluate(), freshScore(board_)) << board_.toFen();
        for (int s = 0; s < 64; ++s) {
            const Piece* piece = board_.pieceOn(static_cast<Square>(s));
            ASSERT_EQ(board_.codes()[s], piece != nullptr ? piece->code() : 0);
            if (piece != nullptr) {
                ASSERT_EQ(piece->square(), s);
            }
        }
        if (!withAttacks) return;
        for (int s = 0; s < 64; ++s) {
            for (const Color side : {WHITE, BLACK}) {
                // Two separate routes to one answer: the yes-or-no test must agree with whether
                // the count of attackers is above zero, also for empty squares and for a side's
                // own pieces.
                const bool byList = board_.countAttackers(static_cast<Square>(s), side, true) > 0;
                ASSERT_EQ(board_.isAttacked(static_cast<Square>(s), side), byList)
                    << board_.toFen() << " square " << s << " side " << int(side);
            }
        }
    }

    Board& board_;
};

TEST(PerftWalk, ExecuteUndoRestoresTheBoardAndKeptFiguresAgree) {
    for (const Position* position : ALL_POSITIONS) {
        auto board = boardOf(*position);
        ASSERT_TRUE(board);
        TreeWalk(*board).walk(3, 2);
        // Stops at the first position that fails, so the message names the one to look at.
        ASSERT_FALSE(::testing::Test::HasFailure()) << position->name;
    }
}

// Fischer random castling moves king and rook onto each other's squares, or the rook alone.
TEST(PerftWalk, FischerRandomCastlingRestoresTheBoard) {
    for (const test::Chess960Perft& position : test::CHESS960_PERFT) {
        auto board = chess960Board(position.fen);
        ASSERT_TRUE(board);
        // Attacks are compared at the root and after the first move, which includes positions just
        // after castling where a root move castles.
        TreeWalk(*board).walk(2, 1);
        ASSERT_FALSE(::testing::Test::HasFailure()) << position.fen;
    }
}

}  // namespace
}  // namespace korvalen::logic
