#pragma once
// Material and piece-square values of the engine's evaluation, in centipawns, for the
// middlegame and the endgame: for each coloured piece and square, what it adds to the score
// from white's view (black pieces count negative). The position sums them move by move. They
// are made from the evaluation's weights (evaluation_weights.h).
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

// The material value of a type, middlegame and endgame, as the tables count it.
inline constexpr std::array<int, PIECE_TYPES> MIDDLEGAME_VALUE = [] {
    std::array<int, PIECE_TYPES> values{};
    for (int type = 0; type < PIECE_TYPES; ++type)
        values[type] = EVAL_WEIGHTS[MATERIAL_WEIGHTS + type].mg;
    return values;
}();
inline constexpr std::array<int, PIECE_TYPES> ENDGAME_VALUE = [] {
    std::array<int, PIECE_TYPES> values{};
    for (int type = 0; type < PIECE_TYPES; ++type)
        values[type] = EVAL_WEIGHTS[MATERIAL_WEIGHTS + type].eg;
    return values;
}();

// How much each type counts toward the middlegame: 24 with all pieces on the board.
inline constexpr int PHASE_WEIGHT[PIECE_TYPES] = {0, 1, 1, 2, 4, 0};
inline constexpr int FULL_PHASE = 24;

}  // namespace korvalen::engine::full
