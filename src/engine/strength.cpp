#include "engine/strength.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace korvalen::engine {

namespace {

// Settings between two anchors are read off the line between them, the node budget on a
// logarithmic scale (each doubling of the nodes is worth about as much as the one before).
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
    if (elo >= MAX_ELO) return Strength{};
    elo = std::max(elo, MIN_ELO);
    const StrengthAnchor* high =
        std::find_if(std::begin(STRENGTH_ANCHORS), std::end(STRENGTH_ANCHORS),
                     [elo](const StrengthAnchor& anchor) { return anchor.elo >= elo; });
    const StrengthAnchor* low = high == std::begin(STRENGTH_ANCHORS) ? high : high - 1;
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
    level = std::clamp(level, MIN_LEVEL, MAX_LEVEL);
    return MIN_ELO + (MAX_ELO - MIN_ELO) * (level - MIN_LEVEL) / (MAX_LEVEL - MIN_LEVEL);
}

Strength strengthForLevel(int level) {
    return strengthForElo(eloForLevel(level));
}

}  // namespace korvalen::engine
