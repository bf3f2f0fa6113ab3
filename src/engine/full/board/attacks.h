#pragma once
// Attack sets of every piece from every square. Leapers read a table; sliders read a table
// picked by a magic multiplication of the blocking pieces. The tables are filled once by
// initAttacks(), which the engine's position calls before its first use.
#include "engine/full/board/bitboard.h"

namespace korvalen::engine::full {

// Fills the tables on the first call; later calls return at once.
void initAttacks();

namespace detail {

struct MagicEntry {
    Bitboard mask;  // the squares whose occupancy changes the attack set, edges excluded
    Bitboard magic;
    const Bitboard* attacks;
    unsigned shift;

    unsigned index(Bitboard occupied) const {
        return static_cast<unsigned>(((occupied & mask) * magic) >> shift);
    }
};

extern MagicEntry bishopMagics[64];
extern MagicEntry rookMagics[64];
extern Bitboard pawnAttackTable[2][64];
extern Bitboard knightAttackTable[64];
extern Bitboard kingAttackTable[64];
extern Bitboard betweenTable[64][64];
extern Bitboard lineTable[64][64];

}  // namespace detail

inline Bitboard pawnAttacks(Side side, int square) {
    return detail::pawnAttackTable[side][square];
}
inline Bitboard knightAttacks(int square) {
    return detail::knightAttackTable[square];
}
inline Bitboard kingAttacks(int square) {
    return detail::kingAttackTable[square];
}
inline Bitboard bishopAttacks(int square, Bitboard occupied) {
    const detail::MagicEntry& entry = detail::bishopMagics[square];
    return entry.attacks[entry.index(occupied)];
}
inline Bitboard rookAttacks(int square, Bitboard occupied) {
    const detail::MagicEntry& entry = detail::rookMagics[square];
    return entry.attacks[entry.index(occupied)];
}
inline Bitboard queenAttacks(int square, Bitboard occupied) {
    return bishopAttacks(square, occupied) | rookAttacks(square, occupied);
}
// The attack set of a piece type other than the pawn.
inline Bitboard pieceAttacks(PieceType type, int square, Bitboard occupied) {
    switch (type) {
        case KNIGHT:
            return knightAttacks(square);
        case BISHOP:
            return bishopAttacks(square, occupied);
        case ROOK:
            return rookAttacks(square, occupied);
        case QUEEN:
            return queenAttacks(square, occupied);
        case KING:
            return kingAttacks(square);
        default:
            return 0;
    }
}

// The squares strictly between two squares on one line; empty when they share none.
inline Bitboard between(int from, int to) {
    return detail::betweenTable[from][to];
}
// The whole line through both squares, edge to edge; empty when they share none.
inline Bitboard lineThrough(int a, int b) {
    return detail::lineTable[a][b];
}

}  // namespace korvalen::engine::full
