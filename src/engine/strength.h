#pragma once
// How well the engine plays, on one scale for every front end: an Elo figure, measured against
// Stockfish's own limited-strength ladder. The console's levels and the protocols' UCI_Elo are
// both read onto it here, and it is turned into the handicaps of a weakened engine: fewer nodes
// and plies per move, and noise on the evaluation. The handicaps never slow the engine down; it
// keeps to its clock as at full strength.
#include <cstdint>
#include <iterator>

#include "engine/search_limits.h"
#include "engine/strength_anchors.h"

namespace korvalen::engine {

struct Strength {
    std::uint64_t maxNodes = 0;  // per move; 0: no limit
    int maxDepth = DEFAULT_MAX_DEPTH;
    // The evaluation is off by up to this many centipawns either way, the same for a position
    // throughout a game; 0: exact.
    int evalNoise = 0;

    bool limited() const { return maxNodes != 0 || maxDepth < DEFAULT_MAX_DEPTH || evalNoise != 0; }
    // The limits, held within the handicaps.
    SearchLimits applyTo(SearchLimits limits) const;
    bool operator==(const Strength&) const = default;
};

// The range of Elo figures the handicaps are calibrated for; the top one is the full engine.
inline constexpr int MIN_ELO = STRENGTH_ANCHORS[0].elo;
inline constexpr int MAX_ELO = STRENGTH_ANCHORS[std::size(STRENGTH_ANCHORS) - 1].elo;
// The console's levels: 1 is the weakest, the top one the full engine.
inline constexpr int MIN_LEVEL = 1;
inline constexpr int MAX_LEVEL = 20;

// The handicaps for an Elo figure, which is held within the range first; none at MAX_ELO.
Strength strengthForElo(int elo);
// The levels are Elo figures in equal steps from MIN_ELO to MAX_ELO: the top level is the full
// engine, without handicaps.
Strength strengthForLevel(int level);
int eloForLevel(int level);

}  // namespace korvalen::engine
