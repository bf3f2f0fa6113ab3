#pragma once
// The ray walk shared by the bishop, the rook and the queen.
#include <cstdint>

#include "logic/piece.h"

namespace korvalen::logic {

struct RayStep {
    std::int8_t file;
    std::int8_t rank;
};

// Walks the rays in the given order, nearest square first: a move to every empty square, a
// capture (with `captureHint`) of the first enemy piece, nothing past the first piece.
void generateSlidingMoves(const Piece& piece, const Board& board, const RayStep* rays, int rayCount,
                          int captureHint, MoveList& moves);

}  // namespace korvalen::logic
