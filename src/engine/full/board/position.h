#pragma once
// The engine's own position: bitboards per side and piece type, a square-to-piece table, the
// Polyglot key, castling rights, the en-passant square and the half-move clock, with make and
// unmake on a fixed stack (no heap traffic per node). A position is set up from the game's board
// once per search, together with the keys of the game's earlier positions for repetitions.
#include <array>
#include <cstdint>
#include <string>

#include "engine/full/board/attacks.h"
#include "engine/full/board/bitboard.h"
#include "engine/full/board/compact_move.h"

namespace korvalen::logic {
class Board;
}

namespace korvalen::engine::full {

// Castling rights as bits, in the order of the Polyglot key.
enum CastlingBit : int { WHITE_OO = 1, WHITE_OOO = 2, BLACK_OO = 4, BLACK_OOO = 8 };

// A piece that a move took off a square (to is NO_SQ), put on one (from is NO_SQ) or moved.
struct PieceChange {
    Piece piece;
    std::uint8_t from;
    std::uint8_t to;
};
// What the last move changed on the board, for the network's accumulators, which follow the
// position move by move: the mover, a captured piece, a promoted pawn's new piece, the
// castling rook. None for a null move.
struct PieceChanges {
    int count = 0;
    std::array<PieceChange, 3> list{};
    void add(Piece piece, int from, int to) {
        list[count++] = {piece, static_cast<std::uint8_t>(from), static_cast<std::uint8_t>(to)};
    }
};

// The index of a right (its bit is 1 << index).
constexpr int castlingIndex(Side side, bool longSide) {
    return (side == WHITE_SIDE ? 0 : 2) + (longSide ? 1 : 0);
}

class Position {
public:
    // Game plies before the root plus search plies: room for any game since its last
    // irreversible move and the deepest line.
    static constexpr int MAX_LINE = 1024;

    Position();
    // The board's position: placement, side to move, castling rights, en-passant square,
    // half-move clock, and the keys of the positions since the last capture or pawn move.
    void setFromBoard(const logic::Board& board);

    Piece pieceOn(int square) const { return board_[square]; }
    Bitboard pieces(Side side, PieceType type) const { return byType_[type] & bySide_[side]; }
    Bitboard pieces(PieceType type) const { return byType_[type]; }
    Bitboard pieces(Side side) const { return bySide_[side]; }
    Bitboard occupied() const { return bySide_[WHITE_SIDE] | bySide_[BLACK_SIDE]; }
    // Every position has both kings; the mask tells the compiler that the square is a board's.
    int kingSquare(Side side) const { return lowestSquare(pieces(side, KING)) & 63; }

    Side sideToMove() const { return side_; }
    int castlingRights() const { return state().castling; }
    // Whether the side to move may castle on that wing now (castlingIndex): the right held,
    // the squares king and rook cross or reach empty but for the two of them, and none the
    // king crosses or reaches attacked once the rook has left its square. Not in check.
    bool canCastle(int index) const;
    // Castling as a move: the king's move to the g- or c-file (from and to alike when the king
    // stays), CASTLING kind.
    CompactMove castlingMove(int index) const;
    // Coordinate text, castling as the king's move when king and rook start where standard
    // chess has them, else as the king taking its own rook (b1a1): never mistaken for a
    // plain king move.
    std::string moveText(CompactMove move) const;
    // The square a pawn may take en passant on, kept only when a pawn of the side to move
    // stands beside the one that made the double step (as the Polyglot key counts it).
    int epSquare() const { return state().epSquare; }
    int halfmoveClock() const { return state().halfmoveClock; }
    std::uint64_t key() const { return state().key; }
    // The pieces of the other side that give check.
    Bitboard checkers() const { return state().checkers; }
    bool inCheck() const { return state().checkers != 0; }
    // What the move that led here changed on the board.
    const PieceChanges& lastChanges() const { return state().changes; }

    Bitboard attackersTo(int square, Bitboard occupied) const;
    bool isAttacked(int square, Side by) const;
    // Pieces of the side that stand alone between their king and an enemy slider.
    Bitboard pinnedPieces(Side side) const;

    void makeMove(CompactMove move);
    void unmakeMove(CompactMove move);
    // Passes the turn without a move (null-move pruning); never while in check.
    void makeNullMove();
    void unmakeNullMove();

    // Whether the move is legal here: for moves from the table or the killer slots, which
    // may belong to another position.
    bool isLegal(CompactMove move) const;
    // Whether the legal move checks the enemy king, directly or by discovery.
    bool givesCheck(CompactMove move) const;
    // The piece a move captures (en passant a pawn); NO_PIECE for none.
    Piece capturedBy(CompactMove move) const;
    bool isCapture(CompactMove move) const { return capturedBy(move) != NO_PIECE; }

    // Whether the position occurred before since the last irreversible move, in the game or
    // on the search line.
    bool isRepetition() const;
    // Whether any position since the last irreversible move, this one included, occurred
    // before since then.
    bool repeatedSinceZeroing() const;
    // Neither side can mate: kings alone, or with a single minor piece.
    bool isInsufficientMaterial() const;

private:
    struct State {
        std::uint64_t key;
        Bitboard checkers;
        int castling;
        int epSquare;
        int halfmoveClock;
        // How many earlier positions may repeat this one: none across a null move.
        int reach;
        Piece captured;
        PieceChanges changes;
    };

    // King and rook squares of a castling move, before and after.
    struct CastlingSquares {
        int kingFrom;
        int kingTo;
        int rookFrom;
        int rookTo;
    };
    CastlingSquares castlingSquares(CompactMove move) const;
    // The rook squares, the rights each move keeps and the squares castling needs empty and
    // safe, from the board's rights and rooks.
    void setUpCastling(const logic::Board& board);

    const State& state() const { return states_[line_]; }
    State& state() { return states_[line_]; }
    void clear();
    void put(Piece piece, int square);
    void remove(int square);
    void relocate(int from, int to);
    void setEpSquareIfTakeable(int square);
    Bitboard computeCheckers() const;
    bool isPseudoLegal(CompactMove move) const;
    bool leavesKingSafe(CompactMove move) const;

    std::array<Bitboard, PIECE_TYPES> byType_{};
    std::array<Bitboard, 2> bySide_{};
    std::array<Piece, 64> board_{};
    Side side_ = WHITE_SIDE;
    // Per right (castlingIndex): where its rook starts, the squares castling needs empty,
    // those the king crosses or reaches; per square, the rights a move from or to it keeps.
    std::array<int, 4> castlingRooks_{};
    std::array<Bitboard, 4> castlingEmpty_{};
    std::array<Bitboard, 4> castlingKingPath_{};
    std::array<int, 64> castlingKept_{};
    // states_[0 .. line_]: the game's earlier positions (keys only) and the search line.
    std::array<State, MAX_LINE> states_{};
    int line_ = 0;
};

}  // namespace korvalen::engine::full
