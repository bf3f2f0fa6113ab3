#include "engine/full/eval/evaluation.h"

#include <algorithm>
#include <cstdlib>

#include "engine/full/eval/evaluation_weights.h"
#include "engine/full/eval/piece_square_tables.h"

namespace korvalen::engine::full {

namespace {

// Where a type's mobility weights begin.
constexpr int MOBILITY_WEIGHTS[PIECE_TYPES] = {0,
                                               KNIGHT_MOBILITY_WEIGHTS,
                                               BISHOP_MOBILITY_WEIGHTS,
                                               ROOK_MOBILITY_WEIGHTS,
                                               QUEEN_MOBILITY_WEIGHTS,
                                               0};

// King safety: the units of attack each enemy piece type adds per square of the king's zone
// it attacks; their square, times the attackers, counts up to a cap.
constexpr int KING_ATTACK_UNITS[PIECE_TYPES] = {0, 2, 2, 3, 5, 0};
constexpr int MAX_KING_ATTACK = 500;
constexpr int KING_ATTACK_SCALE = 100;

Bitboard adjacentFiles(int file) {
    return westOf(fileBits(file)) | eastOf(fileBits(file));
}

// The squares ahead of a square on its file, toward the side's last rank.
Bitboard aheadOnFile(Side side, int square) {
    const Bitboard file = fileBits(fileOfSquare(square));
    const int rank = rankOfSquare(square);
    if (side == WHITE_SIDE) return rank == 7 ? 0 : file & (~Bitboard{0} << (8 * (rank + 1)));
    return rank == 0 ? 0 : file & (~Bitboard{0} >> (8 * (8 - rank)));
}

int distance(int a, int b) {
    return std::max(std::abs(fileOfSquare(a) - fileOfSquare(b)),
                    std::abs(rankOfSquare(a) - rankOfSquare(b)));
}

// What one side's evaluation needs to know of the other side.
struct SideInfo {
    Bitboard pawnAttacks = 0;
    Bitboard kingZone = 0;
};

// HARDWARE_COUNT: the caller runs on a processor with the population count instruction and is
// compiled for it, so that the builtin becomes that instruction. TRACE: each term also writes
// its weights' coefficients into the trace, for the tuner.
template <bool HARDWARE_COUNT, bool TRACE>
class Evaluator {
public:
    Evaluator(const Position& position, EvalTrace* trace) : position_(position), trace_(trace) {
        for (const Side side : {WHITE_SIDE, BLACK_SIDE}) {
            info_[side].pawnAttacks = pawnAttackSpan(side, position.pieces(side, PAWN));
            const int king = position.kingSquare(side);
            const Bitboard around = kingAttacks(king) | squareBit(king);
            info_[side].kingZone = around | forwardOf(side, around);
        }
    }

    int run() {
        EvalPair total = pieceSquareSums();
        if constexpr (TRACE) tracePieceSquares();
        total += sideTerms(WHITE_SIDE);
        total -= sideTerms(BLACK_SIDE);
        const int phase = std::min(materialPhase(), FULL_PHASE);
        const bool whiteMoves = position_.sideToMove() == WHITE_SIDE;
        if constexpr (TRACE) {
            trace_->phase = phase;
            trace_->coefficients[TEMPO_WEIGHT] += whiteMoves ? 1.0F : -1.0F;
        }
        const int blended = blend(total, phase);
        return (whiteMoves ? blended : -blended) + blend(EVAL_WEIGHTS[TEMPO_WEIGHT], phase);
    }

private:
    static int count(Bitboard set) {
        if constexpr (HARDWARE_COUNT) return __builtin_popcountll(set);
        return countBits(set);
    }

    static int blend(EvalPair pair, int phase) {
        return (pair.mg * phase + pair.eg * (FULL_PHASE - phase)) / FULL_PHASE;
    }

    // A term counted `times` for the side being evaluated.
    void term(EvalPair& score, int weight, int times) {
        score += EVAL_WEIGHTS[weight] * times;
        if constexpr (TRACE) trace_->coefficients[weight] += sign_ * static_cast<float>(times);
    }
    void traceScaled(int weight, float times) {
        if constexpr (TRACE) trace_->coefficients[weight] += sign_ * times;
    }

    // Material and piece-square values of every piece, white's view.
    EvalPair pieceSquareSums() const {
        EvalPair sums{0, 0};
        for (Bitboard pieces = position_.occupied(); pieces != 0;) {
            const int square = popLowest(pieces);
            const Piece piece = position_.pieceOn(square);
            sums.mg += PIECE_SQUARE_TABLES.middlegame[piece][square];
            sums.eg += PIECE_SQUARE_TABLES.endgame[piece][square];
        }
        return sums;
    }

    // 24 with all pieces on the board, 0 with pawns and kings only (more after promotions).
    int materialPhase() const {
        int phase = 0;
        for (int type = PAWN; type <= KING; ++type)
            phase += PHASE_WEIGHT[type] * count(position_.pieces(static_cast<PieceType>(type)));
        return phase;
    }

    // The material and piece-square sums, as coefficients.
    void tracePieceSquares() {
        for (int square = 0; square < 64; ++square) {
            const Piece piece = position_.pieceOn(square);
            if (piece == NO_PIECE) continue;
            const bool white = sideOf(piece) == WHITE_SIDE;
            const float sign = white ? 1.0F : -1.0F;
            const int entry = white ? flipRank(square) : square;
            const int type = typeOf(piece);
            trace_->coefficients[MATERIAL_WEIGHTS + type] += sign;
            trace_->coefficients[PIECE_SQUARE_WEIGHTS + type * 64 + entry] += sign;
        }
    }

    EvalPair sideTerms(Side side) {
        sign_ = side == WHITE_SIDE ? 1.0F : -1.0F;
        EvalPair score = pawnStructure(side);
        score += pieceTerms(side);
        score += kingShelter(side);
        if (count(position_.pieces(side, BISHOP)) >= 2) term(score, BISHOP_PAIR_WEIGHT, 1);
        const Side enemy = ~side;
        const Bitboard targets = position_.pieces(enemy) & ~position_.pieces(enemy, PAWN) &
                                 ~position_.pieces(enemy, KING);
        const int threats = count(pawnAttackSpan(side, position_.pieces(side, PAWN)) & targets);
        if (threats != 0) term(score, PAWN_THREAT_WEIGHT, threats);
        return score;
    }

    EvalPair pawnStructure(Side side) {
        const Bitboard own = position_.pieces(side, PAWN);
        const Bitboard enemy = position_.pieces(~side, PAWN);
        const Bitboard occupied = position_.occupied();
        EvalPair score;
        Bitboard pawns = own;
        while (pawns != 0) {
            const int square = popLowest(pawns);
            const int file = fileOfSquare(square);
            const int rank = relativeRank(side, square);
            const Bitboard bit = squareBit(square);
            const Bitboard ahead = aheadOnFile(side, square);
            if ((own & adjacentFiles(file)) == 0) term(score, ISOLATED_PAWN_WEIGHT, 1);
            if ((ahead & own) != 0) term(score, DOUBLED_PAWN_WEIGHT, 1);
            if ((pawnAttacks(~side, square) & own) != 0)
                term(score, SUPPORTED_PAWN_WEIGHTS + rank, 1);
            if (((westOf(bit) | eastOf(bit)) & own) != 0)
                term(score, PHALANX_PAWN_WEIGHTS + rank, 1);
            const Bitboard front = ahead | westOf(ahead) | eastOf(ahead);
            if ((front & enemy) == 0 && (ahead & own) == 0) {
                term(score, PASSED_PAWN_WEIGHTS + rank, 1);
                if ((ahead & occupied) == 0) term(score, FREE_PASSER_WEIGHTS + rank, 1);
                const int next = side == WHITE_SIDE ? square + 8 : square - 8;
                term(score, PASSER_OWN_KING_WEIGHTS + distance(position_.kingSquare(side), next),
                     1);
                term(score, PASSER_ENEMY_KING_WEIGHTS + distance(position_.kingSquare(~side), next),
                     1);
            }
        }
        return score;
    }

    EvalPair pieceTerms(Side side) {
        const Side enemy = ~side;
        const Bitboard occupied = position_.occupied();
        const Bitboard reachable = ~position_.pieces(side) & ~info_[enemy].pawnAttacks;
        const Bitboard ownPawns = position_.pieces(side, PAWN);
        const Bitboard enemyPawns = position_.pieces(enemy, PAWN);
        const Bitboard enemyKingZone = info_[enemy].kingZone;
        EvalPair score;
        int attackUnits = 0;
        int attackers = 0;
        for (const PieceType type : {KNIGHT, BISHOP, ROOK, QUEEN}) {
            Bitboard pieces = position_.pieces(side, type);
            while (pieces != 0) {
                const int square = popLowest(pieces);
                const Bitboard attacks = pieceAttacks(type, square, occupied);
                term(score, MOBILITY_WEIGHTS[type] + count(attacks & reachable), 1);
                if ((attacks & enemyKingZone) != 0) {
                    ++attackers;
                    attackUnits += KING_ATTACK_UNITS[type] * count(attacks & enemyKingZone);
                }
                if (type == ROOK) {
                    const Bitboard file = fileBits(fileOfSquare(square));
                    if ((file & ownPawns) == 0)
                        term(score,
                             (file & enemyPawns) == 0 ? ROOK_OPEN_FILE_WEIGHT
                                                      : ROOK_HALF_OPEN_FILE_WEIGHT,
                             1);
                }
            }
        }
        // One attacker is no danger; each further one makes the others count more.
        if (attackers >= 2 && position_.pieces(side, QUEEN) != 0) {
            const int danger = std::min(attackUnits * attackUnits * attackers / 8, MAX_KING_ATTACK);
            const EvalPair weight = EVAL_WEIGHTS[KING_ATTACK_WEIGHT];
            score += EvalPair{weight.mg * danger / KING_ATTACK_SCALE,
                              weight.eg * danger / KING_ATTACK_SCALE};
            traceScaled(KING_ATTACK_WEIGHT, static_cast<float>(danger) / KING_ATTACK_SCALE);
        }
        return score;
    }

    // Own pawns on the king's file and the two beside it, one or two ranks ahead.
    EvalPair kingShelter(Side side) {
        const int king = position_.kingSquare(side);
        const Bitboard files = fileBits(fileOfSquare(king)) | adjacentFiles(fileOfSquare(king));
        const Bitboard pawns = position_.pieces(side, PAWN) & files;
        const Bitboard near = forwardOf(side, squareBit(king));
        const Bitboard nearRow = near | westOf(near) | eastOf(near);
        const Bitboard farRow = forwardOf(side, nearRow);
        const int nearCount = count(pawns & nearRow);
        const int farCount = count(pawns & farRow & ~forwardOf(side, pawns & nearRow));
        EvalPair score = EVAL_WEIGHTS[SHIELD_PAWN_NEAR_WEIGHT] * nearCount;
        score += EVAL_WEIGHTS[SHIELD_PAWN_FAR_WEIGHT] * farCount;
        // Only a king that has gone to the wing is sheltered; in the centre the squares in front
        // matter less than castling.
        const bool central = fileOfSquare(king) >= 3 && fileOfSquare(king) <= 4;
        const float share = central ? 0.5F : 1.0F;
        traceScaled(SHIELD_PAWN_NEAR_WEIGHT, share * static_cast<float>(nearCount));
        traceScaled(SHIELD_PAWN_FAR_WEIGHT, share * static_cast<float>(farCount));
        if (central) score = EvalPair{score.mg / 2, score.eg / 2};
        return score;
    }

    const Position& position_;
    EvalTrace* trace_;
    float sign_ = 1.0F;
    SideInfo info_[2];
};

#if defined(__x86_64__) || defined(__i386__)
// The whole evaluation inlined and compiled for processors with the population count
// instruction, for the processors that have it; the program itself asks for none.
__attribute__((target("popcnt"), flatten)) int evaluateWithPopcount(const Position& position) {
    return Evaluator<true, false>(position, nullptr).run();
}
#endif

}  // namespace

int evaluatePosition(const Position& position) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasPopcount = __builtin_cpu_supports("popcnt");
    if (hasPopcount) return evaluateWithPopcount(position);
#endif
    return Evaluator<false, false>(position, nullptr).run();
}

int traceEvaluation(const Position& position, EvalTrace& trace) {
    trace = EvalTrace{};
    return Evaluator<false, true>(position, &trace).run();
}

}  // namespace korvalen::engine::full
