#pragma once
// The quiet positions of training data files as the tuner needs them: each position's
// evaluation as a linear function of the evaluation's weights (its trace, kept sparse), its
// phase, the game's result and the search's score, both from white's view.
#include <cstdint>
#include <string>
#include <vector>

namespace korvalen::tune {

// One weight's coefficient in a position, in hundredths (the king attack and a central
// king's shelter are fractional).
struct Coefficient {
    std::uint16_t weight;
    std::int16_t hundredths;
};

struct TunedPosition {
    std::uint32_t first;  // its coefficients: entries[first .. next position's first)
    std::uint8_t phase;
    float result;  // white's: 1 won, 0.5 drawn, 0 lost
    float score;   // the search's score, centipawns, white's view
};

struct TuningSet {
    std::vector<TunedPosition> positions;
    std::vector<Coefficient> entries;

    std::size_t size() const { return positions.size(); }
    std::uint32_t end(std::size_t index) const {
        return index + 1 < positions.size() ? positions[index + 1].first
                                            : static_cast<std::uint32_t>(entries.size());
    }
};

// Reads the files' records and keeps those worth tuning on: not in check, no capture or
// promotion played, past the opening, no mate score, a score within `maxScore`; at most
// `limit` of them (0: all). Traces them on `threads` threads.
TuningSet loadTuningSet(const std::vector<std::string>& files, std::size_t limit, int maxScore,
                        int threads);

}  // namespace korvalen::tune
