#include "engine/strength.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace korvalen::engine {

namespace {

// The handicaps measured for a few Elo figures; those between are read off the line between
// two neighbours, the node budget on a logarithmic scale (each doubling of the nodes is worth
// about as much as the one before).
struct Anchor {
    int elo;
    double nodes;
    int depth;
    int noise;
};

constexpr Anchor ANCHORS[] = {
    {MIN_ELO, 200, 3, 190}, {1400, 550, 4, 135},       {1700, 7000, 7, 65},
    {2000, 85000, 14, 20},  {MAX_ELO, 170000, 18, 12},
};

double between(double low, double high, double share) {
    return low + (high - low) * share;
}

}  // namespace

SearchLimits Strength::applyTo(SearchLimits limits) const {
    limits.maxDepth = std::min(limits.maxDepth, maxDepth);
    if (maxNodes != 0 && (limits.maxNodes == 0 || limits.maxNodes > maxNodes))
        limits.maxNodes = maxNodes;
    return limits;
}

Strength strengthForElo(int elo) {
    elo = std::clamp(elo, MIN_ELO, MAX_ELO);
    const Anchor* high = std::find_if(std::begin(ANCHORS), std::end(ANCHORS),
                                      [elo](const Anchor& anchor) { return anchor.elo >= elo; });
    const Anchor* low = high == std::begin(ANCHORS) ? high : high - 1;
    const double share =
        high == low ? 0.0 : static_cast<double>(elo - low->elo) / (high->elo - low->elo);
    Strength strength;
    strength.maxNodes = static_cast<std::uint64_t>(
        std::lround(std::exp(between(std::log(low->nodes), std::log(high->nodes), share))));
    strength.maxDepth = static_cast<int>(std::lround(between(low->depth, high->depth, share)));
    strength.evalNoise = static_cast<int>(std::lround(between(low->noise, high->noise, share)));
    return strength;
}

int eloForLevel(int level) {
    level = std::clamp(level, MIN_LEVEL, MAX_LEVEL - 1);
    return MIN_ELO + (MAX_ELO - MIN_ELO) * (level - MIN_LEVEL) / (MAX_LEVEL - 1 - MIN_LEVEL);
}

Strength strengthForLevel(int level) {
    if (level >= MAX_LEVEL) return Strength{};
    return strengthForElo(eloForLevel(level));
}

}  // namespace korvalen::engine
