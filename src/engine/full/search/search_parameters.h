#pragma once
// The depths, margins and reductions of the full search, and the figures of its move ordering,
// histories and time plan, each listed once: its name, its value, the range a tuner may move
// it in and the size of the steps it tries (how far apart two values must be to play
// differently). The normal program holds them as constants; a tuning build (KORVALEN_TUNING)
// holds them as variables that the protocols offer as options, so that games between
// differently set engines can tune them (tools/spsa reads this list).
#include <span>
#include <string_view>

// X(NAME, VALUE, MIN, MAX, STEP), by the part of the search that reads them. The depths are
// gates: a technique is used up to (pruning) or from (null move, singular and internal
// reductions, late move reductions) that many plies of remaining depth.
#define KORVALEN_SEARCH_PARAMETERS(X)                                                    \
    /* Aspiration windows from this depth, widened by 1/DIVISOR of themselves */         \
    X(ASPIRATION_DEPTH, 4, 2, 8, 1)                                                      \
    X(ASPIRATION_WINDOW, 20, 8, 60, 3)                                                   \
    X(ASPIRATION_WIDENING_DIVISOR, 2, 1, 4, 1)                                           \
    /* Reverse futility: the static score a margin a ply above beta */                   \
    X(REVERSE_FUTILITY_DEPTH, 8, 4, 14, 1)                                               \
    X(REVERSE_FUTILITY_MARGIN, 80, 30, 200, 8)                                           \
    /* Null move: reduced by a base, a ply per DEPTH_DIVISOR plies, and up to */         \
    /* EVAL_MOST_REDUCTION plies for each EVAL_DIVISOR the score is above beta */        \
    X(NULL_MOVE_DEPTH, 3, 1, 6, 1)                                                       \
    X(NULL_MOVE_REDUCTION, 3, 1, 6, 1)                                                   \
    X(NULL_MOVE_DEPTH_DIVISOR, 3, 2, 8, 1)                                               \
    X(NULL_MOVE_EVAL_DIVISOR, 200, 80, 500, 20)                                          \
    X(NULL_MOVE_EVAL_MOST_REDUCTION, 3, 1, 6, 1)                                         \
    /* A node without a table move is searched a ply less from this depth */             \
    X(INTERNAL_REDUCTION_DEPTH, 4, 2, 10, 1)                                             \
    /* Late move pruning: quiet moves beyond (BASE + depth^2), halved when the */        \
    /* static score is not improving */                                                  \
    X(LATE_MOVE_DEPTH, 8, 3, 14, 1)                                                      \
    X(LATE_MOVE_BASE, 3, 0, 10, 1)                                                       \
    /* Futility pruning of quiet moves */                                                \
    X(FUTILITY_DEPTH, 8, 3, 14, 1)                                                       \
    X(FUTILITY_BASE, 100, 20, 250, 10)                                                   \
    X(FUTILITY_PER_DEPTH, 90, 30, 200, 9)                                                \
    /* Quiet moves whose histories are below -PER_DEPTH a ply */                         \
    X(HISTORY_PRUNING_DEPTH, 4, 1, 10, 1)                                                \
    X(HISTORY_PRUNING_PER_DEPTH, 4000, 1000, 10000, 400)                                 \
    /* Captures that lose more than the margin a ply by the exchange test */             \
    X(EXCHANGE_PRUNING_DEPTH, 6, 2, 12, 1)                                               \
    X(EXCHANGE_MARGIN_PER_DEPTH, 90, 30, 200, 9)                                         \
    /* Singular extensions: from this depth, below PLY_FACTOR times the root's depth, */ \
    /* when the table's entry is at most TABLE_DEPTH_MARGIN plies shallower; the */      \
    /* other moves searched to (depth - 1) / DEPTH_DIVISOR */                            \
    X(SINGULAR_DEPTH, 8, 4, 14, 1)                                                       \
    X(SINGULAR_PLY_FACTOR, 2, 1, 4, 1)                                                   \
    X(SINGULAR_TABLE_DEPTH_MARGIN, 3, 1, 6, 1)                                           \
    X(SINGULAR_MARGIN_PER_DEPTH, 8, 2, 24, 2)                                            \
    X(SINGULAR_DEPTH_DIVISOR, 2, 2, 4, 1)                                                \
    /* Late move reductions of quiet moves after the first MOVES (PV_MOVES at a */       \
    /* principal variation node), a ply less for each HISTORY_DIVISOR of histories */    \
    X(LMR_DEPTH, 3, 2, 6, 1)                                                             \
    X(LMR_MOVES, 1, 1, 4, 1)                                                             \
    X(LMR_PV_MOVES, 2, 1, 6, 1)                                                          \
    X(LMR_BASE, 75, 0, 200, 8)                                                           \
    X(LMR_DIVISOR, 225, 120, 400, 15)                                                    \
    X(LMR_HISTORY_DIVISOR, 8000, 2000, 20000, 800)                                       \
    /* Quiescence: only recaptures after this many plies; delta pruning */               \
    X(QUIESCENCE_RECAPTURE_DEPTH, 5, 2, 12, 1)                                           \
    X(DELTA_MARGIN, 200, 50, 500, 20)                                                    \
    /* The history bonus of a cut-off: PER_DEPTH_SQUARED depth^2, at most MOST */        \
    X(HISTORY_BONUS_PER_DEPTH_SQUARED, 32, 8, 96, 4)                                     \
    X(HISTORY_BONUS_MOST, 4000, 1000, 12000, 400)                                        \
    /* The bound of every history entry, which a bonus nears ever more slowly */         \
    X(HISTORY_LIMIT, 16384, 8192, 30000, 1024)                                           \
    /* Move ordering: a capture is good when its exchange wins at least this */          \
    X(GOOD_CAPTURE_THRESHOLD, 0, -300, 200, 20)                                          \
    /* Correction history: an entry moves to a search's difference from the static */    \
    /* score (at most LIMIT either way) by min(depth + 1, MOST_WEIGHT) parts of */       \
    /* WEIGHT_SCALE */                                                                   \
    X(CORRECTION_LIMIT, 96, 32, 256, 8)                                                  \
    X(CORRECTION_WEIGHT_SCALE, 256, 64, 1024, 32)                                        \
    X(CORRECTION_MOST_WEIGHT, 16, 4, 64, 2)                                              \
    /* The time plan under a clock: the hard limit at HARD_PERCENT of the planned */     \
    /* time, no iteration begun after BEGIN_PERCENT of it, both scaled by how */         \
    /* settled the search looks: by the iterations in a row that kept the best */        \
    /* move (STABILITY_0 to _4, the last for four or more), by the score's drop */       \
    /* from the last iterations' average (twice the time for DROP_CENTIPAWNS, */         \
    /* within LEAST_ and MOST_FALLING), by the best move's share of the root's */        \
    /* nodes (EFFORT_AT_NO_SHARE, less by EFFORT_PER_SHARE at the whole, from */         \
    /* EFFORT_MIN_NODES on); the product within LEAST_ and MOST_SCALE, and the */        \
    /* hard limit's at most MOST_HARD_SCALE */                                           \
    X(TIME_HARD_PERCENT, 250, 150, 500, 25)                                              \
    X(TIME_BEGIN_PERCENT, 100, 40, 160, 6)                                               \
    X(TIME_STABILITY_0_PERCENT, 160, 100, 250, 8)                                        \
    X(TIME_STABILITY_1_PERCENT, 125, 80, 200, 6)                                         \
    X(TIME_STABILITY_2_PERCENT, 100, 60, 150, 5)                                         \
    X(TIME_STABILITY_3_PERCENT, 85, 50, 130, 5)                                          \
    X(TIME_STABILITY_4_PERCENT, 75, 40, 120, 5)                                          \
    X(TIME_DROP_CENTIPAWNS, 150, 50, 400, 15)                                            \
    X(TIME_LEAST_FALLING_PERCENT, 70, 40, 100, 4)                                        \
    X(TIME_MOST_FALLING_PERCENT, 150, 100, 250, 8)                                       \
    X(TIME_EFFORT_AT_NO_SHARE_PERCENT, 145, 100, 250, 8)                                 \
    X(TIME_EFFORT_PER_SHARE_PERCENT, 90, 0, 150, 8)                                      \
    X(TIME_EFFORT_MIN_NODES, 20000, 0, 200000, 5000)                                     \
    X(TIME_LEAST_SCALE_PERCENT, 40, 10, 100, 5)                                          \
    X(TIME_MOST_SCALE_PERCENT, 240, 120, 400, 15)                                        \
    X(TIME_MOST_HARD_SCALE_PERCENT, 130, 100, 250, 8)

namespace korvalen::engine::full {

// Units: plies for depths and reductions, moves for counts, centipawns for margins, but for the
// late move reductions' base and divisor (hundredths of a ply: a quiet move is reduced
// LMR_BASE/100 + ln(depth) ln(moves) / (LMR_DIVISOR/100) plies), the singular margin (quarters
// of a centipawn a ply), the history figures (history units) and the time plan's factors
// (percent, as their names say).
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
