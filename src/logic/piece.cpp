/*
 * Holds what the piece kinds share: the numbers fixed at construction, the line tests for sliding
 * attacks and the factory from kind flag to class. Both line tests reject a target off the board
 * or off the line, walk the squares between for a blocker, then let the target's occupant decide.
 * They start from the piece's own file and rank, so it must be placed first.
 */
#include "logic/piece.h"

#include <cstdlib>

#include "logic/board.h"
#include "logic/pieces.h"

namespace korvalen::logic {

// A white knight has type index 1, so its code is 7 + 2 = 9 and its table index 3; a black one has
// 5 and 2.
Piece::Piece(Color color, int kind)
    : color_(color),
      kind_(static_cast<std::int8_t>(kind)),
      code_(static_cast<std::int8_t>(7 + color * (typeIndexOf(kind) + 1))),
      tableIndex_(static_cast<std::int8_t>(2 * typeIndexOf(kind) + (isWhite(color) ? 1 : 0))) {}

char Piece::letter() const {
    return pieceLetter(kind());
}

namespace {

// Squares as unsigned bytes: negative values read as large ones, so one test covers both ends.
bool outOfRange(Square target) {
    return static_cast<std::uint8_t>(target) > 63;
}

// The verdict on a reached target: empty or enemy is attacked, a piece of the attacker's own
// colour is not.
bool reachable(const Piece& attacker, const Piece* occupant) {
    return occupant == nullptr || attacker.isEnemy(*occupant);
}

}  // namespace

bool Piece::attacksDiagonally(Square target, const Board& board) const {
    // The piece's own square would pass the diagonal test below with distance 0, and the walk
    // would then start beyond it.
    if (outOfRange(target) || target == square_) return false;
    const int tf = fileOf(target);
    const int tr = rankOf(target);
    if (std::abs(rank_ - tr) != std::abs(file_ - tf)) return false;
    const int fileStep = file_ <= tf ? 1 : -1;
    const int rankStep = rank_ <= tr ? 1 : -1;
    // File and rank distances are equal here, so both reach the target together; from c1 to f4
    // only d2 and e3 are tested.
    for (int f = file_ + fileStep, r = rank_ + rankStep; f != tf && r != tr;
         f += fileStep, r += rankStep) {
        if (board.pieceAt(f, r) != nullptr) return false;
    }
    return reachable(*this, board.pieceOn(target));
}

bool Piece::attacksStraight(Square target, const Board& board) const {
    if (outOfRange(target) || target == square_) return false;
    const int tf = fileOf(target);
    const int tr = rankOf(target);
    if (tf == file_) {
        const int step = rank_ <= tr ? 1 : -1;
        for (int r = rank_ + step; r != tr; r += step) {
            if (board.pieceAt(tf, r) != nullptr) return false;
        }
    } else if (tr == rank_) {
        const int step = file_ <= tf ? 1 : -1;
        for (int f = file_ + step; f != tf; f += step) {
            if (board.pieceAt(f, tr) != nullptr) return false;
        }
    } else {
        return false;
    }
    return reachable(*this, board.pieceAt(tf, tr));
}

Piece* makePiece(int kind, Color color) {
    switch (kind) {
        case PAWN:
            return new Pawn(color);
        case KNIGHT:
            return new Knight(color);
        case BISHOP:
            return new Bishop(color);
        case ROOK:
            return new Rook(color);
        case KING:
            return new King(color);
        default:
            return new Queen(color);
    }
}

}  // namespace korvalen::logic
