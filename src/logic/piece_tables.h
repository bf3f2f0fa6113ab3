#pragma once
// Piece values and the piece-square tables of the knight, the king and the pawn. Each table
// holds 64 entries for white (rank 1 first, files a..h) and then 64 for black, the black half
// being the white half mirrored top to bottom.
#include <array>
#include <cstdint>

#include "logic/types.h"

namespace korvalen::logic {

inline constexpr int PAWN_VALUE = 16;
inline constexpr int KNIGHT_VALUE = 50;
inline constexpr int BISHOP_VALUE = 50;
inline constexpr int ROOK_VALUE = 75;
inline constexpr int QUEEN_VALUE = 250;
inline constexpr int KING_VALUE = 10000000;

using PieceSquareTable = std::array<std::int8_t, 128>;

namespace detail {

constexpr PieceSquareTable withMirroredBlackHalf(const std::array<std::int8_t, 64>& white) {
    PieceSquareTable table{};
    for (int square = 0; square < 64; ++square) {
        table[square] = white[square];
        table[64 + square] = white[squareAt(fileOf(square), 7 - rankOf(square))];
    }
    return table;
}

}  // namespace detail

// clang-format off
inline constexpr PieceSquareTable KNIGHT_TABLE = detail::withMirroredBlackHalf({
    0, 8, 0, 0, 0, 0, 8, 0,
    0, 0, 0, 8, 8, 0, 0, 0,
    0, 0, 0, 8, 8, 0, 0, 0,
    0, 0, 8, 8, 8, 8, 0, 0,
    0, 0, 8, 8, 8, 8, 0, 0,
    0, 0, 0, 8, 8, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
});

inline constexpr PieceSquareTable KING_TABLE = detail::withMirroredBlackHalf({
    0, 15, 0, 0, 0, 0, 15, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
});

inline constexpr PieceSquareTable PAWN_TABLE = detail::withMirroredBlackHalf({
     0,  0,  0,  0,  0,  0,  0,  0,
     1,  1,  1,  1,  1,  1,  1,  1,
     0,  2,  2,  2,  2,  2,  2,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     0,  0,  0,  0,  0,  0,  0,  0,
     1,  1,  1,  1,  1,  1,  1,  1,
    95, 95, 95, 95, 95, 95, 95, 95,
});
// clang-format on

// The table entry for a piece of colour `color` on `square`.
constexpr int tableBonus(const PieceSquareTable& table, Color color, int square) {
    return table[isWhite(color) ? square : 64 + square];
}

}  // namespace korvalen::logic
