#include "logic/pieces.h"

#include "logic/piece_tables.h"
#include "logic/slider.h"

namespace korvalen::logic {

int Queen::value() const {
    return QUEEN_VALUE;
}

std::int8_t Queen::code() const {
    return static_cast<std::int8_t>(7 + color() * 5);
}

bool Queen::attacks(Square target, const Board& board) const {
    return attacksDiagonally(target, board) || attacksStraight(target, board);
}

// The queen's ray order is its own, not the bishop's rays followed by the rook's.
void Queen::generateMoves(const Board& board, MoveList& moves) const {
    static constexpr RayStep RAYS[8] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1},
                                        {0, 1}, {0, -1},  {1, 0},  {-1, 0}};
    generateSlidingMoves(*this, board, RAYS, 8, 5, moves);
}

}  // namespace korvalen::logic
