/*
 * Gives the rook its value, code and attack test, and leaves its moves to the shared ray walk.
 */
#include "logic/pieces.h"

#include "logic/piece_tables.h"
#include "logic/slider.h"

namespace korvalen::logic {

int Rook::value() const {
    return ROOK_VALUE;
}

std::int8_t Rook::code() const {
    // White gives 7 + 4 = 11, black 7 - 4 = 3.
    return static_cast<std::int8_t>(7 + color() * 4);
}

bool Rook::attacks(Square target, const Board& board) const {
    return attacksStraight(target, board);
}

void Rook::generateMoves(const Board& board, MoveList& moves) const {
    // The ray order fixes the order in which the moves are appended.
    static constexpr RayStep RAYS[4] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
    generateSlidingMoves(*this, board, RAYS, 4, 15, moves);
}

}  // namespace korvalen::logic
