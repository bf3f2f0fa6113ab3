#pragma once
// Material and piece-square values of the engine's evaluation, in centipawns, for the
// middlegame and the endgame: for each coloured piece and square, what it adds to the score
// from white's view (black pieces count negative). The evaluation sums them over the pieces on
// the board. They are made from the evaluation's weights (evaluation_weights.h), which the tuner
// writes: the search decides by values of its own (search/exchange.h), which tuning leaves alone.
#include <array>

#include "engine/full/board/bitboard.h"
#include "engine/full/eval/evaluation_weights.h"

namespace korvalen::engine::full {

using SquareTable = std::array<std::array<int, 64>, 12>;

struct PieceSquareTables {
    SquareTable middlegame;
    SquareTable endgame;
};

// Filled at compile time.
extern const PieceSquareTables PIECE_SQUARE_TABLES;

// How much each type counts toward the middlegame: 24 with all pieces on the board.
inline constexpr int PHASE_WEIGHT[PIECE_TYPES] = {0, 1, 1, 2, 4, 0};
inline constexpr int FULL_PHASE = 24;

}  // namespace korvalen::engine::full
