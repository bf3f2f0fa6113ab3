#pragma once
// The handicaps measured for a few Elo figures, weakest first; the last is the full engine at
// its own figure on Stockfish's scale at 10 s + 0.1 s. tools/strength/calibrate.js measures
// them and writes this table: rerun it whenever the evaluation changes.

namespace korvalen::engine {

struct StrengthAnchor {
    int elo;
    // Per move; the full engine's is about what it searches at 10 s + 0.1 s, so the figures
    // just below it lie on the line towards it.
    double nodes;
    int depth;
    int noise;  // centipawns either way
};

// clang-format off
inline constexpr StrengthAnchor STRENGTH_ANCHORS[] = {
    {1000, 120, 3, 230},
    {1350, 392, 4, 135},
    {1700, 2174, 6, 90},
    {2050, 22293, 12, 30},
    {2400, 188957, 18, 12},
    {2650, 500000, 30, 0},
};
// clang-format on

}  // namespace korvalen::engine
