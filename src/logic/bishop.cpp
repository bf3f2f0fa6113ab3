/*
 * Supplies the bishop's own numbers and hands its movement to shared code: the attack test goes to
 * the diagonal check, and move generation to the slider walk along four diagonal steps.
 */
#include "logic/pieces.h"

#include "logic/piece_tables.h"
#include "logic/slider.h"

namespace korvalen::logic {

int Bishop::value() const {
    return BISHOP_VALUE;
}

std::int8_t Bishop::code() const {
    return static_cast<std::int8_t>(7 + color() * 3);
}

bool Bishop::attacks(Square target, const Board& board) const {
    return attacksDiagonally(target, board);
}

void Bishop::generateMoves(const Board& board, MoveList& moves) const {
    static constexpr RayStep RAYS[4] = {{1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    generateSlidingMoves(*this, board, RAYS, 4, 50, moves);
}

}  // namespace korvalen::logic
