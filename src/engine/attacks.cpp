/*
 * Fills, once per process, the tables that tell which squares a piece attacks, and looks them up
 * by piece type. Knight, king and pawn sets are stored directly per square. Bishop and rook sets
 * also depend on the blockers, so a search finds for each square a multiplier that turns blockers
 * into a table index. The between and line tables are derived from those sliding attacks and must
 * be built after them. initAttacks must finish before a table is read.
 */
#include "engine/attacks.h"

#include <mutex>

namespace korvalen::engine {

namespace detail {

MagicEntry bishopMagics[64];
MagicEntry rookMagics[64];
Bitboard pawnAttackTable[2][64];
Bitboard knightAttackTable[64];
Bitboard kingAttackTable[64];
Bitboard betweenTable[64][64];
Bitboard lineTable[64][64];

}  // namespace detail

namespace {

using detail::MagicEntry;

// Room for every rook and bishop attack set under the masks' occupancies.
constexpr int ROOK_TABLE_SIZE = 102400;
constexpr int BISHOP_TABLE_SIZE = 5248;
Bitboard rookTable[ROOK_TABLE_SIZE];
Bitboard bishopTable[BISHOP_TABLE_SIZE];

constexpr int BISHOP_STEPS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int ROOK_STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// File and rank are checked apart because a square number alone would wrap: one step right of h1
// (7) is 8, which is a2.
bool onBoard(int file, int rank) {
    return file >= 0 && file < 8 && rank >= 0 && rank < 8;
}

// The attack set found by walking each ray until a blocker, for building the tables.
Bitboard slowSliderAttacks(const int (&steps)[4][2], int square, Bitboard occupied) {
    Bitboard attacks = 0;
    for (const auto& step : steps) {
        int file = fileOfSquare(square) + step[0];
        int rank = rankOfSquare(square) + step[1];
        while (onBoard(file, rank)) {
            const Bitboard target = squareBit(rank * 8 + file);
            attacks |= target;
            if ((occupied & target) != 0) break;
            file += step[0];
            rank += step[1];
        }
    }
    return attacks;
}

Bitboard leaperAttacks(int square, const int (*steps)[2], int count) {
    Bitboard attacks = 0;
    for (int i = 0; i < count; ++i) {
        const int file = fileOfSquare(square) + steps[i][0];
        const int rank = rankOfSquare(square) + steps[i][1];
        if (onBoard(file, rank)) attacks |= squareBit(rank * 8 + file);
    }
    return attacks;
}

// A small xorshift generator: the magics are found the same way on every run.
class MagicRandom {
public:
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ULL;
    }
    // Few bits set: such numbers make good magics far more often.
    std::uint64_t sparse() { return next() & next() & next(); }

private:
    // Must not start at zero: shifts and xors keep a zero state zero, and the search for a magic
    // would never end.
    std::uint64_t state_ = 0x9e3779b97f4a7c15ULL;
};

// Finds a magic for every square by trial, so that the multiplication maps each occupancy of
// the mask to a slot holding its attack set without a harmful collision.
void initMagics(const int (&steps)[4][2], MagicEntry* magics, Bitboard* table) {
    MagicRandom random;
    Bitboard occupancies[4096];
    Bitboard references[4096];
    int epochOf[4096] = {};
    int epoch = 0;
    Bitboard* slot = table;
    for (int square = 0; square < 64; ++square) {
        // The last square of a ray is attacked whether occupied or not, so the mask leaves it out.
        // An edge the piece stands on stays: a rook on a1 drops a8 and h1 but keeps a2 to a7 and
        // b1 to g1, 12 bits, so the shift is 52 and there are 4096 occupancies.
        const Bitboard edges = ((RANK_1_BB | RANK_8_BB) & ~rankBits(rankOfSquare(square))) |
                               ((FILE_A_BB | FILE_H_BB) & ~fileBits(fileOfSquare(square)));
        MagicEntry& entry = magics[square];
        entry.mask = slowSliderAttacks(steps, square, 0) & ~edges;
        entry.shift = static_cast<unsigned>(64 - countBits(entry.mask));
        entry.attacks = slot;
        int size = 0;
        Bitboard subset = 0;
        do {
            occupancies[size] = subset;
            references[size] = slowSliderAttacks(steps, square, subset);
            ++size;
            // Steps through every subset of the mask and comes back to 0 after the last: mask 101
            // in binary gives 000, 001, 100, 101.
            subset = (subset - entry.mask) & entry.mask;
        } while (subset != 0);

        for (bool found = false; !found;) {
            // A zero magic forces at least one draw; candidates that leave fewer than 6 bits in
            // the product's top byte are dropped before the longer trial.
            entry.magic = 0;
            while (countBits((entry.mask * entry.magic) >> 56) < 6)
                entry.magic = random.sparse();
            ++epoch;
            found = true;
            for (int i = 0; i < size; ++i) {
                const unsigned index = entry.index(occupancies[i]);
                // A slot stamped with an older epoch counts as empty, so neither a failed trial
                // nor an earlier square needs clearing. Occupancies may share a slot when their
                // attack sets are equal.
                if (epochOf[index] < epoch) {
                    epochOf[index] = epoch;
                    slot[index] = references[i];
                } else if (slot[index] != references[i]) {
                    found = false;
                    break;
                }
            }
        }
        slot += size;
    }
}

void initLeapers() {
    constexpr int KNIGHT_STEPS[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                        {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    constexpr int KING_STEPS[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                      {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    constexpr int WHITE_PAWN_STEPS[2][2] = {{-1, 1}, {1, 1}};
    constexpr int BLACK_PAWN_STEPS[2][2] = {{-1, -1}, {1, -1}};
    for (int square = 0; square < 64; ++square) {
        detail::knightAttackTable[square] = leaperAttacks(square, KNIGHT_STEPS, 8);
        detail::kingAttackTable[square] = leaperAttacks(square, KING_STEPS, 8);
        detail::pawnAttackTable[WHITE_SIDE][square] = leaperAttacks(square, WHITE_PAWN_STEPS, 2);
        detail::pawnAttackTable[BLACK_SIDE][square] = leaperAttacks(square, BLACK_PAWN_STEPS, 2);
    }
}

void initLines() {
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            if (a == b) continue;
            for (const PieceType type : {BISHOP, ROOK}) {
                // Only pairs on a common diagonal, file or rank pass; the others keep zero. For a1
                // and c3 the line is the whole long diagonal, and between is b2 alone, since each
                // square blocks the other's ray.
                if ((pieceAttacks(type, a, 0) & squareBit(b)) == 0) continue;
                detail::lineTable[a][b] = (pieceAttacks(type, a, 0) & pieceAttacks(type, b, 0)) |
                                          squareBit(a) | squareBit(b);
                detail::betweenTable[a][b] =
                    pieceAttacks(type, a, squareBit(b)) & pieceAttacks(type, b, squareBit(a));
            }
        }
    }
}

void initAll() {
    initLeapers();
    initMagics(BISHOP_STEPS, detail::bishopMagics, bishopTable);
    initMagics(ROOK_STEPS, detail::rookMagics, rookTable);
    initLines();
}

}  // namespace

void initAttacks() {
    static std::once_flag once;
    std::call_once(once, initAll);
}

// Knight and king ignore the occupancy. A pawn gets the empty set, because its attacks depend on
// the side, which is not passed here.
Bitboard pieceAttacks(PieceType type, int square, Bitboard occupied) {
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

}  // namespace korvalen::engine
