#include "engine/full/evaluation.h"

#include <algorithm>

#include "engine/full/piece_square_tables.h"

namespace korvalen::engine::full {

namespace {

// A middlegame and an endgame value of one term.
struct Pair {
    int mg = 0;
    int eg = 0;
    Pair& operator+=(Pair other) {
        mg += other.mg;
        eg += other.eg;
        return *this;
    }
    Pair& operator-=(Pair other) {
        mg -= other.mg;
        eg -= other.eg;
        return *this;
    }
};
constexpr Pair operator*(Pair pair, int times) {
    return {pair.mg * times, pair.eg * times};
}

// Mobility: per square reached beyond the typical count of the piece type.
constexpr Pair MOBILITY_STEP[PIECE_TYPES] = {{0, 0}, {4, 4}, {5, 5}, {2, 4}, {1, 2}, {0, 0}};
constexpr int TYPICAL_MOBILITY[PIECE_TYPES] = {0, 4, 6, 6, 12, 0};

// Passed pawns by the rank they stand on, seen from their own side.
constexpr Pair PASSED_PAWN[8] = {{0, 0},   {2, 8},   {4, 12},   {8, 20},
                                 {18, 38}, {34, 70}, {60, 110}, {0, 0}};
// Extra for a passed pawn whose path to the last rank is empty.
constexpr Pair FREE_PASSER[8] = {{0, 0},  {0, 2},   {0, 4},   {2, 8},
                                 {6, 18}, {12, 36}, {20, 60}, {0, 0}};
constexpr Pair DOUBLED_PAWN = {-8, -18};
constexpr Pair ISOLATED_PAWN = {-10, -12};

constexpr Pair BISHOP_PAIR = {28, 52};
constexpr Pair ROOK_OPEN_FILE = {24, 8};
constexpr Pair ROOK_HALF_OPEN_FILE = {11, 6};
constexpr int TEMPO = 14;

// King safety, middlegame only: own pawns in front of the king, and the weight of the enemy
// pieces attacking the squares around it.
constexpr int SHIELD_PAWN_NEAR = 12;
constexpr int SHIELD_PAWN_FAR = 6;
constexpr int KING_ATTACK_WEIGHT[PIECE_TYPES] = {0, 2, 2, 3, 5, 0};

// On the a and h files only one neighbour remains, as the steps drop what leaves the board.
Bitboard adjacentFiles(int file) {
    return westOf(fileBits(file)) | eastOf(fileBits(file));
}

// The squares ahead of a square on its file, toward the side's last rank.
Bitboard aheadOnFile(Side side, int square) {
    // The last rank is answered separately because the shift would be 64 bits there, which is
    // undefined. For White on e4 the shift is 32 and leaves e5 to e8; for Black on e4 it is 40 and
    // leaves e3 to e1.
    const Bitboard file = fileBits(fileOfSquare(square));
    const int rank = rankOfSquare(square);
    if (side == WHITE_SIDE) return rank == 7 ? 0 : file & (~Bitboard{0} << (8 * (rank + 1)));
    return rank == 0 ? 0 : file & (~Bitboard{0} >> (8 * (8 - rank)));
}

// What one side's evaluation needs to know of the other side.
struct SideInfo {
    Bitboard pawnAttacks = 0;
    Bitboard kingZone = 0;
};

// HARDWARE_COUNT: the caller runs on a processor with the population count instruction and is
// compiled for it, so that the builtin becomes that instruction.
template <bool HARDWARE_COUNT>
class Evaluator {
public:
    explicit Evaluator(const Position& position) : position_(position) {
        for (const Side side : {WHITE_SIDE, BLACK_SIDE}) {
            info_[side].pawnAttacks = pawnAttackSpan(side, position.pieces(side, PAWN));
            const int king = position.kingSquare(side);
            const Bitboard around = kingAttacks(king) | squareBit(king);
            info_[side].kingZone = around | forwardOf(side, around);
        }
    }

    int run() {
        Pair total{position_.middlegameScore(), position_.endgameScore()};
        total += sideTerms(WHITE_SIDE);
        total -= sideTerms(BLACK_SIDE);
        const int phase = std::min(position_.phase(), FULL_PHASE);
        const int blended = (total.mg * phase + total.eg * (FULL_PHASE - phase)) / FULL_PHASE;
        const int forMover = position_.sideToMove() == WHITE_SIDE ? blended : -blended;
        return forMover + TEMPO;
    }

private:
    static int count(Bitboard set) {
        if constexpr (HARDWARE_COUNT) return __builtin_popcountll(set);
        return countBits(set);
    }

    Pair sideTerms(Side side) {
        Pair score = pawnStructure(side);
        score += pieceTerms(side);
        score.mg += kingShelter(side);
        if (count(position_.pieces(side, BISHOP)) >= 2) score += BISHOP_PAIR;
        return score;
    }

    Pair pawnStructure(Side side) const {
        const Bitboard own = position_.pieces(side, PAWN);
        const Bitboard enemy = position_.pieces(~side, PAWN);
        const Bitboard occupied = position_.occupied();
        Pair score;
        Bitboard pawns = own;
        while (pawns != 0) {
            const int square = popLowest(pawns);
            const int file = fileOfSquare(square);
            const Bitboard ahead = aheadOnFile(side, square);
            if ((own & adjacentFiles(file)) == 0) score += ISOLATED_PAWN;
            if ((ahead & own) != 0) score += DOUBLED_PAWN;
            const Bitboard front = ahead | westOf(ahead) | eastOf(ahead);
            if ((front & enemy) == 0 && (ahead & own) == 0) {
                const int rank = relativeRank(side, square);
                score += PASSED_PAWN[rank];
                if ((ahead & occupied) == 0) score += FREE_PASSER[rank];
            }
        }
        return score;
    }

    Pair pieceTerms(Side side) const {
        const Side enemy = ~side;
        const Bitboard occupied = position_.occupied();
        const Bitboard reachable = ~position_.pieces(side) & ~info_[enemy].pawnAttacks;
        const Bitboard ownPawns = position_.pieces(side, PAWN);
        const Bitboard enemyPawns = position_.pieces(enemy, PAWN);
        const Bitboard enemyKingZone = info_[enemy].kingZone;
        Pair score;
        int attackWeight = 0;
        int attackers = 0;
        for (const PieceType type : {KNIGHT, BISHOP, ROOK, QUEEN}) {
            Bitboard pieces = position_.pieces(side, type);
            while (pieces != 0) {
                const int square = popLowest(pieces);
                const Bitboard attacks = pieceAttacks(type, square, occupied);
                score +=
                    MOBILITY_STEP[type] * (count(attacks & reachable) - TYPICAL_MOBILITY[type]);
                if ((attacks & enemyKingZone) != 0) {
                    ++attackers;
                    attackWeight += KING_ATTACK_WEIGHT[type] * count(attacks & enemyKingZone);
                }
                if (type == ROOK) {
                    const Bitboard file = fileBits(fileOfSquare(square));
                    if ((file & ownPawns) == 0)
                        score += (file & enemyPawns) == 0 ? ROOK_OPEN_FILE : ROOK_HALF_OPEN_FILE;
                }
            }
        }
        // One attacker is no danger; each further one makes the others count more.
        if (attackers >= 2 && position_.pieces(side, QUEEN) != 0) {
            score.mg += std::min(attackWeight * attackWeight * attackers / 8, 500);
        }
        return score;
    }

    // Own pawns on the king's file and the two beside it, one or two ranks ahead.
    int kingShelter(Side side) const {
        const int king = position_.kingSquare(side);
        const Bitboard files = fileBits(fileOfSquare(king)) | adjacentFiles(fileOfSquare(king));
        const Bitboard pawns = position_.pieces(side, PAWN) & files;
        const Bitboard near = forwardOf(side, squareBit(king));
        const Bitboard nearRow = near | westOf(near) | eastOf(near);
        const Bitboard farRow = forwardOf(side, nearRow);
        int score = SHIELD_PAWN_NEAR * count(pawns & nearRow) +
                    SHIELD_PAWN_FAR * count(pawns & farRow & ~forwardOf(side, pawns & nearRow));
        // Only a king that has gone to the wing is sheltered; in the centre the squares in front
        // matter less than castling.
        if (fileOfSquare(king) >= 3 && fileOfSquare(king) <= 4) score /= 2;
        return score;
    }

    const Position& position_;
    SideInfo info_[2];
};

#if defined(__x86_64__) || defined(__i386__)
// The whole evaluation inlined and compiled for processors with the population count
// instruction, for the processors that have it; the program itself asks for none.
__attribute__((target("popcnt"), flatten)) int evaluateWithPopcount(const Position& position) {
    return Evaluator<true>(position).run();
}
#endif

}  // namespace

int evaluatePosition(const Position& position) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasPopcount = __builtin_cpu_supports("popcnt");
    if (hasPopcount) return evaluateWithPopcount(position);
#endif
    return Evaluator<false>(position).run();
}

}  // namespace korvalen::engine::full
