#pragma once
// The layout of the full evaluation's weights: every term a middlegame and an endgame value,
// all of them in one array (evaluation_weights.h) so that the tuner can fit and rewrite them
// together. Each block below says where a term's weights begin and what indexes them.
#include <array>

#include "engine/full/board/bitboard.h"

namespace korvalen::engine::full {

// A middlegame and an endgame value of one term, in centipawns.
struct EvalPair {
    int mg = 0;
    int eg = 0;
    constexpr EvalPair& operator+=(EvalPair other) {
        mg += other.mg;
        eg += other.eg;
        return *this;
    }
    constexpr EvalPair& operator-=(EvalPair other) {
        mg -= other.mg;
        eg -= other.eg;
        return *this;
    }
};
constexpr EvalPair operator*(EvalPair pair, int times) {
    return {pair.mg * times, pair.eg * times};
}

inline constexpr int KNIGHT_MOBILITY_COUNT = 9;   // squares reached, 0 to 8
inline constexpr int BISHOP_MOBILITY_COUNT = 14;  // 0 to 13
inline constexpr int ROOK_MOBILITY_COUNT = 15;    // 0 to 14
inline constexpr int QUEEN_MOBILITY_COUNT = 28;   // 0 to 27

enum WeightIndex : int {
    // By piece type.
    MATERIAL_WEIGHTS = 0,
    // By type, then by square as seen from white with a8 first: a white piece on square s
    // reads entry s ^ 56, a black one entry s.
    PIECE_SQUARE_WEIGHTS = MATERIAL_WEIGHTS + PIECE_TYPES,
    // By the squares a piece reaches that hold no piece of its own and no enemy pawn attacks.
    KNIGHT_MOBILITY_WEIGHTS = PIECE_SQUARE_WEIGHTS + PIECE_TYPES * 64,
    BISHOP_MOBILITY_WEIGHTS = KNIGHT_MOBILITY_WEIGHTS + KNIGHT_MOBILITY_COUNT,
    ROOK_MOBILITY_WEIGHTS = BISHOP_MOBILITY_WEIGHTS + BISHOP_MOBILITY_COUNT,
    QUEEN_MOBILITY_WEIGHTS = ROOK_MOBILITY_WEIGHTS + ROOK_MOBILITY_COUNT,
    // Passed pawns by the rank they stand on, seen from their side; the extra for an empty
    // path to the last rank; the distance of each king to the square in front (0 to 7).
    PASSED_PAWN_WEIGHTS = QUEEN_MOBILITY_WEIGHTS + QUEEN_MOBILITY_COUNT,
    FREE_PASSER_WEIGHTS = PASSED_PAWN_WEIGHTS + 8,
    PASSER_OWN_KING_WEIGHTS = FREE_PASSER_WEIGHTS + 8,
    PASSER_ENEMY_KING_WEIGHTS = PASSER_OWN_KING_WEIGHTS + 8,
    // Pawns defended by a pawn, and pawns with a pawn of their side beside them, by rank.
    SUPPORTED_PAWN_WEIGHTS = PASSER_ENEMY_KING_WEIGHTS + 8,
    PHALANX_PAWN_WEIGHTS = SUPPORTED_PAWN_WEIGHTS + 8,
    // One value each.
    DOUBLED_PAWN_WEIGHT = PHALANX_PAWN_WEIGHTS + 8,
    ISOLATED_PAWN_WEIGHT,
    // Per enemy knight, bishop, rook or queen attacked by a pawn.
    PAWN_THREAT_WEIGHT,
    BISHOP_PAIR_WEIGHT,
    ROOK_OPEN_FILE_WEIGHT,
    ROOK_HALF_OPEN_FILE_WEIGHT,
    // Own pawns one and two ranks in front of the king, on its file and the two beside it.
    SHIELD_PAWN_NEAR_WEIGHT,
    SHIELD_PAWN_FAR_WEIGHT,
    // Per hundred units of attack on the enemy king's zone.
    KING_ATTACK_WEIGHT,
    // For the side to move.
    TEMPO_WEIGHT,
    WEIGHT_COUNT
};

using EvalWeights = std::array<EvalPair, WEIGHT_COUNT>;

// The blocks in order, named for the weights file and the tuner's report; `perLine` values
// are written on a line.
struct WeightBlock {
    const char* name;
    int start;
    int count;
    int perLine;
};

inline constexpr WeightBlock WEIGHT_BLOCKS[] = {
    {"material: pawn, knight, bishop, rook, queen, king", MATERIAL_WEIGHTS, PIECE_TYPES, 6},
    {"pawn by square, a8 first", PIECE_SQUARE_WEIGHTS + 0 * 64, 64, 8},
    {"knight by square, a8 first", PIECE_SQUARE_WEIGHTS + 1 * 64, 64, 8},
    {"bishop by square, a8 first", PIECE_SQUARE_WEIGHTS + 2 * 64, 64, 8},
    {"rook by square, a8 first", PIECE_SQUARE_WEIGHTS + 3 * 64, 64, 8},
    {"queen by square, a8 first", PIECE_SQUARE_WEIGHTS + 4 * 64, 64, 8},
    {"king by square, a8 first", PIECE_SQUARE_WEIGHTS + 5 * 64, 64, 8},
    {"knight mobility by squares reached", KNIGHT_MOBILITY_WEIGHTS, KNIGHT_MOBILITY_COUNT, 8},
    {"bishop mobility by squares reached", BISHOP_MOBILITY_WEIGHTS, BISHOP_MOBILITY_COUNT, 8},
    {"rook mobility by squares reached", ROOK_MOBILITY_WEIGHTS, ROOK_MOBILITY_COUNT, 8},
    {"queen mobility by squares reached", QUEEN_MOBILITY_WEIGHTS, QUEEN_MOBILITY_COUNT, 8},
    {"passed pawn by rank", PASSED_PAWN_WEIGHTS, 8, 8},
    {"free passed pawn by rank", FREE_PASSER_WEIGHTS, 8, 8},
    {"passed pawn by own king's distance", PASSER_OWN_KING_WEIGHTS, 8, 8},
    {"passed pawn by enemy king's distance", PASSER_ENEMY_KING_WEIGHTS, 8, 8},
    {"supported pawn by rank", SUPPORTED_PAWN_WEIGHTS, 8, 8},
    {"phalanx pawn by rank", PHALANX_PAWN_WEIGHTS, 8, 8},
    {"doubled pawn", DOUBLED_PAWN_WEIGHT, 1, 1},
    {"isolated pawn", ISOLATED_PAWN_WEIGHT, 1, 1},
    {"piece attacked by a pawn", PAWN_THREAT_WEIGHT, 1, 1},
    {"bishop pair", BISHOP_PAIR_WEIGHT, 1, 1},
    {"rook on an open file", ROOK_OPEN_FILE_WEIGHT, 1, 1},
    {"rook on a half-open file", ROOK_HALF_OPEN_FILE_WEIGHT, 1, 1},
    {"shield pawn near the king", SHIELD_PAWN_NEAR_WEIGHT, 1, 1},
    {"shield pawn farther from the king", SHIELD_PAWN_FAR_WEIGHT, 1, 1},
    {"king attack per hundred units", KING_ATTACK_WEIGHT, 1, 1},
    {"tempo", TEMPO_WEIGHT, 1, 1},
};

}  // namespace korvalen::engine::full
