/*
 * Turns ray steps into heap-allocated moves appended to the list, whose holder must delete them.
 * Whether a move leaves its own king in check is not tested here.
 */
#include "logic/slider.h"

#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::logic {

void generateSlidingMoves(const Piece& piece, const Board& board, const RayStep* rays, int rayCount,
                          int captureHint, MoveList& moves) {
    for (int ray = 0; ray < rayCount; ++ray) {
        // Starts one step out, since the piece's own square would block the ray at once.
        int f = piece.file() + rays[ray].file;
        int r = piece.rank() + rays[ray].rank;
        while (onBoard(f, r)) {
            const Piece* target = board.pieceAt(f, r);
            if (target == nullptr) {
                moves.push_back(new Move(squareAt(f, r), piece.square(), 0, board.log()));
            } else {
                if (piece.isEnemy(*target))
                    moves.push_back(
                        new Move(squareAt(f, r), piece.square(), captureHint, board.log()));
                // Applies to a friend as well as an enemy. A rook on a1 facing an enemy on a4 gets
                // a2, a3 and the capture on a4.
                break;
            }
            f += rays[ray].file;
            r += rays[ray].rank;
        }
    }
}

}  // namespace korvalen::logic
