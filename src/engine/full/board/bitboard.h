#pragma once
// The vocabulary of the engine's own position: sides, piece types, coloured pieces, squares
// and 64-bit sets of squares (bit i is square i, a1 = 0, h8 = 63).
#include <bit>
#include <cstdint>

namespace korvalen::engine::full {

using Bitboard = std::uint64_t;

enum Side : int { WHITE_SIDE = 0, BLACK_SIDE = 1 };
inline constexpr Side operator~(Side side) {
    return static_cast<Side>(side ^ 1);
}

enum PieceType : int { PAWN = 0, KNIGHT = 1, BISHOP = 2, ROOK = 3, QUEEN = 4, KING = 5 };
inline constexpr int PIECE_TYPES = 6;

// A coloured piece: side * 6 + type; NO_PIECE marks an empty square.
using Piece = std::uint8_t;
inline constexpr Piece NO_PIECE = 12;
inline constexpr Piece makePiece(Side side, PieceType type) {
    return static_cast<Piece>(side * PIECE_TYPES + type);
}
inline constexpr PieceType typeOf(Piece piece) {
    return static_cast<PieceType>(piece % PIECE_TYPES);
}
inline constexpr Side sideOf(Piece piece) {
    return static_cast<Side>(piece / PIECE_TYPES);
}

inline constexpr int NO_SQ = 64;
inline constexpr int fileOfSquare(int square) {
    return square & 7;
}
inline constexpr int rankOfSquare(int square) {
    return square >> 3;
}
// The same square seen from the other side of the board (a1 <-> a8).
inline constexpr int flipRank(int square) {
    return square ^ 56;
}
// The rank as the side sees it: 0 is its own first rank.
inline constexpr int relativeRank(Side side, int square) {
    return side == WHITE_SIDE ? rankOfSquare(square) : 7 - rankOfSquare(square);
}

inline constexpr Bitboard FILE_A_BB = 0x0101010101010101ULL;
inline constexpr Bitboard FILE_H_BB = FILE_A_BB << 7;
inline constexpr Bitboard RANK_1_BB = 0xffULL;
inline constexpr Bitboard RANK_8_BB = RANK_1_BB << 56;

inline constexpr Bitboard squareBit(int square) {
    return Bitboard{1} << square;
}
inline constexpr Bitboard fileBits(int file) {
    return FILE_A_BB << file;
}
inline constexpr Bitboard rankBits(int rank) {
    return RANK_1_BB << (8 * rank);
}
inline int lowestSquare(Bitboard set) {
    return std::countr_zero(set);
}
inline int popLowest(Bitboard& set) {
    const int square = std::countr_zero(set);
    set &= set - 1;
    return square;
}
// By halves, quarters and bytes, in a few instructions on any processor: the build asks for no
// processor beyond the baseline, where std::popcount would be a library call.
inline constexpr int countBits(Bitboard set) {
    set -= (set >> 1) & 0x5555555555555555ULL;
    set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
    set = (set + (set >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
    return static_cast<int>((set * 0x0101010101010101ULL) >> 56);
}
inline constexpr bool moreThanOne(Bitboard set) {
    return (set & (set - 1)) != 0;
}

// Every square of the set moved one step; steps off the board are dropped.
inline constexpr Bitboard northOf(Bitboard set) {
    return set << 8;
}
inline constexpr Bitboard southOf(Bitboard set) {
    return set >> 8;
}
inline constexpr Bitboard eastOf(Bitboard set) {
    return (set & ~FILE_H_BB) << 1;
}
inline constexpr Bitboard westOf(Bitboard set) {
    return (set & ~FILE_A_BB) >> 1;
}
inline constexpr Bitboard forwardOf(Side side, Bitboard set) {
    return side == WHITE_SIDE ? northOf(set) : southOf(set);
}
// The squares that the side's pawns on the set attack.
inline constexpr Bitboard pawnAttackSpan(Side side, Bitboard pawns) {
    const Bitboard ahead = forwardOf(side, pawns);
    return eastOf(ahead) | westOf(ahead);
}

}  // namespace korvalen::engine::full
