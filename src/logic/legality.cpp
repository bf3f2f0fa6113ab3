/*
 * Splits the legality question into one look at the position and a cheap test per move. The
 * constructor stores whether the king is attacked and a 64-bit mask of pinned pieces; isLegal
 * reads both and plays the move only when they cannot settle it. Without a king, every move
 * passes.
 */
#include "logic/legality.h"

#include "logic/board.h"
#include "logic/geometry.h"
#include "logic/move.h"
#include "logic/pieces.h"

namespace korvalen::logic {

namespace {

// The side's pieces that stand between its king and an enemy slider on one line.
std::uint64_t findPinned(const Board& board, Square kingSquare, Color side) {
    std::uint64_t pinned = 0;
    const SquareGeometry& g = GEOMETRY[kingSquare];
    for (int d = 0; d < 8; ++d) {
        const int sliders = d < FIRST_STRAIGHT_DIRECTION ? (BISHOP | QUEEN) : (ROOK | QUEEN);
        const Piece* shield = nullptr;
        for (int i = 0; i < g.rayLength[d]; ++i) {
            const Piece* piece = board.pieceOn(g.ray[d][i]);
            if (piece == nullptr) continue;
            if (shield == nullptr) {
                if (piece->color() != side) break;
                shield = piece;
                continue;
            }
            // With the king on 4, its rook on 12 and an enemy rook on 60, bit 12 is set.
            if (piece->color() != side && (piece->kindFlag() & sliders) != 0)
                pinned |= std::uint64_t{1} << shield->square();
            break;
        }
    }
    return pinned;
}

}  // namespace

LegalityTest::LegalityTest(Board& board) : board_(board), side_(board.sideToMove) {
    const King* own = board.king(side_);
    if (own == nullptr) return;
    hasKing_ = true;
    inCheck_ = board.isAttacked(own->square(), side_);
    pinned_ = findPinned(board, own->square(), side_);
}

bool LegalityTest::isLegalByPlaying(Board& board, Move& move) {
    // Remembered first, because execute hands the turn to the other side.
    const Color side = board.sideToMove;
    move.execute(board);
    const King* own = board.king(side);
    const bool legal = own == nullptr || !board.isAttacked(own->square(), side);
    move.undo(board);
    return legal;
}

bool LegalityTest::isLegal(Move& move) {
    if (!hasKing_) return true;
    const Piece* mover = board_.pieceOn(move.from());
    // En passant empties two squares at once, which a search for a single shield cannot foresee.
    const bool quiet = !inCheck_ && ((pinned_ >> move.from()) & 1) == 0 && !move.isEnPassant() &&
                       mover != nullptr && mover->kindFlag() != KING;
    return quiet || isLegalByPlaying(board_, move);
}

}  // namespace korvalen::logic
