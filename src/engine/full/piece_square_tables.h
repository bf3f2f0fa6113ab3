#pragma once
// Material and piece-square values of the engine's evaluation, in centipawns, for the
// middlegame and the endgame: for each coloured piece and square, what it adds to the score
// from white's view (black pieces count negative). The position sums them move by move.
#include <array>

#include "engine/full/bitboard.h"

namespace korvalen::engine::full {

using SquareTable = std::array<std::array<int, 64>, 12>;

struct PieceSquareTables {
    SquareTable middlegame;
    SquareTable endgame;
};

// Filled at compile time.
extern const PieceSquareTables PIECE_SQUARE_TABLES;

// The material value of a type, middlegame and endgame, as the tables count it.
inline constexpr int MIDDLEGAME_VALUE[PIECE_TYPES] = {82, 337, 365, 477, 1025, 0};
inline constexpr int ENDGAME_VALUE[PIECE_TYPES] = {94, 281, 297, 512, 936, 0};

// How much each type counts toward the middlegame: 24 with all pieces on the board.
inline constexpr int PHASE_WEIGHT[PIECE_TYPES] = {0, 1, 1, 2, 4, 0};
inline constexpr int FULL_PHASE = 24;

}  // namespace korvalen::engine::full
