/*
 * Builds the lookup tables behind the inline attack functions, once per process. Slow ray walks
 * give the true slider attack sets, and initMagics() spreads them over two shared arrays, in which
 * every square owns a consecutive run of slots reached through its MagicEntry. Leaper tables come
 * from plain step lists. The line and between tables are derived last, through the finished slider
 * lookups, so the order inside initAll() matters. Until initAttacks() has returned, the tables are
 * zero or half filled and the lookups must not be used.
 */
#include "engine/full/board/attacks.h"

#include <mutex>

namespace korvalen::engine::full {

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
// The sum over all squares of 2 to the number of mask bits. For the bishop that is 4 squares of 9
// bits, 12 of 7, 4 of 6 and 44 of 5: 2048 + 1536 + 256 + 1408 = 5248. The rook has 4 corners of 12
// bits, 24 other edge squares of 11 and 36 inner squares of 10, which makes 102400.
constexpr int BISHOP_TABLE_SIZE = 5248;
Bitboard rookTable[ROOK_TABLE_SIZE];
Bitboard bishopTable[BISHOP_TABLE_SIZE];

// Magics found once by the trial below, so that the tables fill without a search at start-up.
constexpr Bitboard BISHOP_MAGIC[64] = {
    0x10102002004a1420ULL, 0x8020040400584008ULL, 0x10510800811201c8ULL, 0x5204042080000088ULL,
    0x2204106880000002ULL, 0x1401042004000000ULL, 0x0400880410042004ULL, 0x0028208200a02020ULL,
    0x1500241990010e00ULL, 0x8001200182020a40ULL, 0x40004101030b0000ULL, 0x8002041042000100ULL,
    0x4010011041020038ULL, 0x0000010421044000ULL, 0x1500210808020a00ULL, 0x8000088400880520ULL,
    0x0405004010040100ULL, 0x1005823210040108ULL, 0x2708008102040011ULL, 0x4048200404009100ULL,
    0x0018104101400024ULL, 0x0003000601190101ULL, 0x8004803108491000ULL, 0x8014241200820800ULL,
    0x0006e080100c3040ULL, 0x0501044a11041800ULL, 0x9020300008004045ULL, 0x0894080000220040ULL,
    0x1001010083104000ULL, 0x5004030040900080ULL, 0x000400422c012400ULL, 0x0002128698404812ULL,
    0x1010108404900440ULL, 0x0928021182084100ULL, 0x2006080409020024ULL, 0x1010202020180080ULL,
    0xa010008200202200ULL, 0x2098015100019004ULL, 0x0002041440810811ULL, 0x802a02020000b098ULL,
    0x0009015090004060ULL, 0x4000821082081001ULL, 0x0100210040420800ULL, 0x0800004010488a00ULL,
    0x2000081104004040ULL, 0x4c8e029015000082ULL, 0x0420340322224842ULL, 0x1298260043400210ULL,
    0x0000822802400008ULL, 0x00008a0101600000ULL, 0x3040003412080021ULL, 0x3040290220884800ULL,
    0x4a1500401041004aULL, 0x8010200282020781ULL, 0x0020203142209091ULL, 0x0070300600902110ULL,
    0x0040808800b62048ULL, 0x0000810400c44420ULL, 0x00080400440c0441ULL, 0x8340080020840411ULL,
    0x0000000104208200ULL, 0x0000800810d00080ULL, 0x0400530411080200ULL, 0x4040702400932244ULL,
};
constexpr Bitboard ROOK_MAGIC[64] = {
    0x1080004008801020ULL, 0x0840092002c03000ULL, 0x1900200010400900ULL, 0x0880100008000480ULL,
    0x4200100420080200ULL, 0x8100020100080400ULL, 0x0200040110886200ULL, 0x0200008040220411ULL,
    0x0404800084400220ULL, 0x0000401000402000ULL, 0x0086001081220440ULL, 0x0408800800100280ULL,
    0x000a001201040820ULL, 0x8848800200840080ULL, 0x4001000100040200ULL, 0x0442000102105084ULL,
    0x9080010020804100ULL, 0x0040404000201009ULL, 0x0000808010002009ULL, 0x2200090021d00100ULL,
    0x0008008008040080ULL, 0x0004004002010040ULL, 0x0011040008015042ULL, 0x00000a0001768104ULL,
    0x0000800080204009ULL, 0x2010004140002001ULL, 0x9800200280100080ULL, 0x1000100080080080ULL,
    0x0442000a00049020ULL, 0x2100040080020080ULL, 0x0800120400900148ULL, 0x0010040a00128541ULL,
    0x2800804000800030ULL, 0x1010002000400041ULL, 0x4000200011004100ULL, 0x0610008410800800ULL,
    0x0400802402800800ULL, 0xc100020080800400ULL, 0x0002000802000401ULL, 0x0182085882000401ULL,
    0x0220204000808000ULL, 0x2860100040024022ULL, 0x0001002004110040ULL, 0x99101042000a0020ULL,
    0x0004080004008080ULL, 0x0010040002008080ULL, 0x2012004881020004ULL, 0x8300842444820011ULL,
    0x0088403882010200ULL, 0x0820400080210100ULL, 0x0110910040a00300ULL, 0x0801100280080480ULL,
    0x0242009008200600ULL, 0x1002000489500200ULL, 0x0040800200010080ULL, 0x0091800041000080ULL,
    0x0000209300488001ULL, 0x04c1002414824001ULL, 0x020020000b001041ULL, 0x7000100004200901ULL,
    0x8002002004100802ULL, 0x30010002084c0007ULL, 0x0888221800813004ULL, 0x4000002840840112ULL,
};

// Each step is a file change followed by a rank change.
constexpr int BISHOP_STEPS[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
constexpr int ROOK_STEPS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// File and rank are tested apart because a bare square number would wrap: one step east of h1 (7)
// is 8, which is a2.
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
            // Added before the blocker test, so the first blocker itself belongs to the set,
            // whichever side it is on. Callers mask out their own pieces.
            attacks |= target;
            if ((occupied & target) != 0) break;
            file += step[0];
            rank += step[1];
        }
    }
    return attacks;
}

// Steps that leave the board are dropped: a knight on a1 keeps only b3 and c2 of its eight.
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
    // The state must never be zero, since the shifts and xors would then keep it at zero for good.
    // The multiplication only scrambles the returned value and does not feed back into the state.
    std::uint64_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ULL;
    }
    // Few bits set: such numbers make good magics far more often.
    std::uint64_t sparse() { return next() & next() & next(); }

private:
    std::uint64_t state_ = 0x9e3779b97f4a7c15ULL;
};

// Fills the slots of every square, checking that its magic maps each occupancy of the mask to
// a slot holding its attack set without a harmful collision; should one not, another is found
// by trial.
void initMagics(const int (&steps)[4][2], const Bitboard* knownMagics, MagicEntry* magics,
                Bitboard* table) {
    MagicRandom random;
    Bitboard occupancies[4096];
    Bitboard references[4096];
    // The attempt that last wrote each slot. A slot with an older number counts as empty, so
    // nothing has to be cleared between attempts or squares. Attempts are numbered from 1, which
    // makes the initial zeros stale.
    int epochOf[4096] = {};
    int epoch = 0;
    Bitboard* slot = table;
    for (int square = 0; square < 64; ++square) {
        // A piece on the last square of a ray blocks nothing beyond it, so board edges are left
        // out of the mask, except an edge the slider itself stands on. A rook on a1 keeps a2-a7
        // and b1-g1, 12 bits, where b1-g1 would be lost if rank 1 were removed too.
        const Bitboard edges = ((RANK_1_BB | RANK_8_BB) & ~rankBits(rankOfSquare(square))) |
                               ((FILE_A_BB | FILE_H_BB) & ~fileBits(fileOfSquare(square)));
        MagicEntry& entry = magics[square];
        entry.mask = slowSliderAttacks(steps, square, 0) & ~edges;
        // Leaves as many index bits as the mask has squares, so an index is always below the
        // number of occupancies: 12 mask bits give a shift of 52 and indices 0 to 4095, the most
        // the local arrays hold.
        entry.shift = static_cast<unsigned>(64 - countBits(entry.mask));
        entry.attacks = slot;
        int size = 0;
        Bitboard subset = 0;
        // Visits every subset of the mask once, the empty one first, because the subtraction
        // carries through the bits outside the mask. For the mask 101 the subsets run 000, 001,
        // 100, 101, and then 000 again ends the loop.
        do {
            occupancies[size] = subset;
            references[size] = slowSliderAttacks(steps, square, subset);
            ++size;
            subset = (subset - entry.mask) & entry.mask;
        } while (subset != 0);

        entry.magic = knownMagics[square];
        for (bool found = false; !found;) {
            // A cheap filter before the full trial: a magic that brings few bits into the top byte
            // of the product is unlikely to spread the indices. The known magic has to pass it
            // too. A magic of zero always fails, so a rejected one is replaced here.
            while (countBits((entry.mask * entry.magic) >> 56) < 6)
                entry.magic = random.sparse();
            ++epoch;
            found = true;
            for (int i = 0; i < size; ++i) {
                const unsigned index = entry.index(occupancies[i]);
                if (epochOf[index] < epoch) {
                    epochOf[index] = epoch;
                    slot[index] = references[i];
                } else if (slot[index] != references[i]) {
                    found = false;
                    // Zero makes the filter above draw a new candidate; with the old value kept,
                    // the same magic would be tried forever.
                    entry.magic = 0;
                    break;
                }
            }
        }
        // The next square's run starts right behind this one, whose slots are now final.
        slot += size;
    }
}

void initLeapers() {
    constexpr int KNIGHT_STEPS[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                        {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    constexpr int KING_STEPS[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                      {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // Pawn steps are captures only, towards higher ranks for White and lower ones for Black. A
    // pawn on its side's last rank gets an empty set.
    constexpr int WHITE_PAWN_STEPS[2][2] = {{-1, 1}, {1, 1}};
    constexpr int BLACK_PAWN_STEPS[2][2] = {{-1, -1}, {1, -1}};
    for (int square = 0; square < 64; ++square) {
        detail::knightAttackTable[square] = leaperAttacks(square, KNIGHT_STEPS, 8);
        detail::kingAttackTable[square] = leaperAttacks(square, KING_STEPS, 8);
        detail::pawnAttackTable[WHITE_SIDE][square] = leaperAttacks(square, WHITE_PAWN_STEPS, 2);
        detail::pawnAttackTable[BLACK_SIDE][square] = leaperAttacks(square, BLACK_PAWN_STEPS, 2);
    }
}

// Pairs that share no line keep the zero of static storage, which is what between() and
// lineThrough() return for them.
void initLines() {
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            if (a == b) continue;
            for (const PieceType type : {BISHOP, ROOK}) {
                if ((pieceAttacks(type, a, 0) & squareBit(b)) == 0) continue;
                // On an empty board the attacks from both squares meet only on their common line,
                // but neither set holds its own square, so both are added. For a1 and c3 this
                // gives the whole diagonal from a1 to h8.
                detail::lineTable[a][b] = (pieceAttacks(type, a, 0) & pieceAttacks(type, b, 0)) |
                                          squareBit(a) | squareBit(b);
                // With each square blocking the other's ray, only the squares between remain: b2
                // for a1 and c3, none for neighbours.
                detail::betweenTable[a][b] =
                    pieceAttacks(type, a, squareBit(b)) & pieceAttacks(type, b, squareBit(a));
            }
        }
    }
}

// The sliders must be ready before initLines(), which reads them through pieceAttacks().
void initAll() {
    initLeapers();
    initMagics(BISHOP_STEPS, BISHOP_MAGIC, detail::bishopMagics, bishopTable);
    initMagics(ROOK_STEPS, ROOK_MAGIC, detail::rookMagics, rookTable);
    initLines();
}

}  // namespace

void initAttacks() {
    // Threads that arrive during the first call wait until the tables are complete.
    static std::once_flag once;
    std::call_once(once, initAll);
}

}  // namespace korvalen::engine::full
