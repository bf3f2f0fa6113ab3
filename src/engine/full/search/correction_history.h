#pragma once
// How far the static evaluation has been off for each pawn structure, learnt from the searches
// of this worker: the difference between a node's searched score and its static evaluation,
// averaged per side to move and pawn structure with more weight for deeper searches, and added
// to the evaluation of later nodes of the same structure.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/full/board/bitboard.h"
#include "engine/full/search/search_parameters.h"

namespace korvalen::engine::full {

class CorrectionHistory {
public:
    void clear() { std::memset(entries_, 0, sizeof(entries_)); }

    // The correction in centipawns for the side to move and the pawns of both sides.
    int correction(Side side, Bitboard whitePawns, Bitboard blackPawns) const {
        return entries_[side][slot(whitePawns, blackPawns)] / GRAIN;
    }
    // A search to `depth` scored the node `difference` centipawns above its static evaluation.
    void update(Side side, Bitboard whitePawns, Bitboard blackPawns, int depth, int difference) {
        std::int32_t& entry = entries_[side][slot(whitePawns, blackPawns)];
        const int weight = std::min(depth + 1, CORRECTION_MOST_WEIGHT);
        const int target = std::clamp(difference, -CORRECTION_LIMIT, CORRECTION_LIMIT) * GRAIN;
        entry = (entry * (CORRECTION_WEIGHT_SCALE - weight) + target * weight) /
                CORRECTION_WEIGHT_SCALE;
    }

private:
    static constexpr int SLOTS = 16384;
    static constexpr int GRAIN = 256;  // the entries' unit: this part of a centipawn

    static int slot(Bitboard whitePawns, Bitboard blackPawns) {
        // A multiplicative hash of both pawn sets; the high bits mix every input bit.
        const std::uint64_t mixed =
            (whitePawns * 0x9e3779b97f4a7c15ULL) ^ (blackPawns * 0xc2b2ae3d27d4eb4fULL);
        return static_cast<int>((mixed ^ (mixed >> 29)) * 0x94d049bb133111ebULL >> 50);
    }

    std::int32_t entries_[2][SLOTS];
};

}  // namespace korvalen::engine::full
