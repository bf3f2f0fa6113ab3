#pragma once
// The full engine's static evaluation, in centipawns from the side to move's view: material
// and piece-square values, mobility, pawn structure, king safety, bishop pair, rooks on open
// files and a bonus for the move, each with a middlegame and an endgame value, blended by the
// material phase. The mirrored position with colours and side to move swapped scores the same.
#include "engine/full/position.h"

namespace korvalen::engine::full {

int evaluatePosition(const Position& position);

}  // namespace korvalen::engine::full
