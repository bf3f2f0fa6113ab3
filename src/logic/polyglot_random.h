#pragma once
// The 781 constants of the Polyglot position key, in index order: 768 for the pieces
// (64 * kind + square, kind 0 black pawn .. 11 white king), 4 for the castling rights, 8 for the
// en-passant file and 1 for white to move.
#include <cstdint>

namespace korvalen::logic {

extern const std::uint64_t POLYGLOT_RANDOM[781];

inline constexpr int POLYGLOT_CASTLING = 768;
inline constexpr int POLYGLOT_EN_PASSANT = 772;
inline constexpr int POLYGLOT_WHITE_TO_MOVE = 780;

inline std::uint64_t polyglotPieceKey(int tableIndex, int square) {
    return POLYGLOT_RANDOM[64 * tableIndex + square];
}

}  // namespace korvalen::logic
