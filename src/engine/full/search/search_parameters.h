#pragma once
// The margins and reductions of the full search, each listed once: its name, its value, the
// range a tuner may move it in and the size of the steps it tries (how far apart two values
// must be to play differently). The normal program holds them as constants; a tuning build
// (KORVALEN_TUNING) holds them as variables that the protocols offer as options, so that games
// between differently set engines can tune them (tools/spsa reads this list).
#include <span>
#include <string_view>

// X(NAME, VALUE, MIN, MAX, STEP)
#define KORVALEN_SEARCH_PARAMETERS(X)                    \
    X(ASPIRATION_WINDOW, 20, 8, 60, 3)                   \
    X(REVERSE_FUTILITY_MARGIN, 80, 30, 200, 8)           \
    X(NULL_MOVE_REDUCTION, 3, 1, 6, 1)                   \
    X(NULL_MOVE_DEPTH_DIVISOR, 3, 2, 8, 1)               \
    X(NULL_MOVE_EVAL_DIVISOR, 200, 80, 500, 20)          \
    X(FUTILITY_BASE, 100, 20, 250, 10)                   \
    X(FUTILITY_PER_DEPTH, 90, 30, 200, 9)                \
    X(LMR_BASE, 75, 0, 200, 8)                           \
    X(LMR_DIVISOR, 225, 120, 400, 15)                    \
    X(HISTORY_PRUNING_PER_DEPTH, 4000, 1000, 10000, 400) \
    X(LMR_HISTORY_DIVISOR, 8000, 2000, 20000, 800)       \
    X(SINGULAR_MARGIN_PER_DEPTH, 8, 2, 24, 2)            \
    X(EXCHANGE_MARGIN_PER_DEPTH, 90, 30, 200, 9)         \
    X(DELTA_MARGIN, 200, 50, 500, 20)

namespace korvalen::engine::full {

// Units: centipawns, but for the late move reductions' base and divisor (hundredths of a
// ply: a quiet move is reduced LMR_BASE/100 + ln(depth) ln(moves) / (LMR_DIVISOR/100) plies),
// the singular margin (quarters of a centipawn a ply) and the history figures (history units).
#ifdef KORVALEN_TUNING
#define KORVALEN_DECLARE_PARAMETER(NAME, VALUE, MIN, MAX, STEP) extern int NAME;
#else
#define KORVALEN_DECLARE_PARAMETER(NAME, VALUE, MIN, MAX, STEP) inline constexpr int NAME = VALUE;
#endif
KORVALEN_SEARCH_PARAMETERS(KORVALEN_DECLARE_PARAMETER)
#undef KORVALEN_DECLARE_PARAMETER

struct SearchParameter {
    std::string_view name;
    int defaultValue;
    int min;
    int max;
};

// The parameters that can be set while the program runs: all of them in a tuning build, none
// in the normal one.
std::span<const SearchParameter> tunableSearchParameters();
// Sets the tunable parameter of that name to the value, held within its range; false when no
// tunable parameter has that name. Only between searches.
bool setSearchParameter(std::string_view name, int value);

}  // namespace korvalen::engine::full
