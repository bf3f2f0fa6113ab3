#pragma once
// The root moves of a position in the tables, ranked so that a won ending is won within the
// fifty-move rule and a drawn one is not lost: by the DTZ after each move, with the half-move
// clock and the repetitions of the game so far, or by the WDL value after each move where a DTZ
// file is missing. The search then chooses among the moves of the best rank only, and the rank
// gives the score it reports.
#include <optional>
#include <vector>

#include "engine/full/board/compact_move.h"
#include "engine/full/board/position.h"
#include "engine/full/tablebase/tablebases.h"

namespace korvalen::engine::full {

// The rank of a win that the fifty-move rule cannot spoil; losses mirror it.
inline constexpr int TB_RANK_WIN = 1000;

struct RankedMove {
    CompactMove move;
    // Higher is better: TB_RANK_WIN for a safe win, 0 for a draw, below for wins the clock or
    // the fifty-move rule may spoil (cursed wins), -TB_RANK_WIN for a loss the rule cannot save.
    int rank = 0;
    // The score the search reports for the move: a tablebase win or loss, or a few
    // centipawns for a spoilt win or a saved loss.
    int score = 0;
    // Ranked by DTZ: the plies from the root to the next capture, pawn move or mate (1 for a
    // mate at once), signed for the side to move; 0 for a draw. Ranked by WDL: 0.
    int distance = 0;
};

// Every legal move of the position, ranked; nothing when a table a move needs is missing.
// With `fiftyMoveRule` off, cursed wins score as wins (and blessed losses as losses).
std::optional<std::vector<RankedMove>> rankByDtz(const Tablebases& tables, Position& root,
                                                 bool fiftyMoveRule);
std::optional<std::vector<RankedMove>> rankByWdl(const Tablebases& tables, Position& root,
                                                 bool fiftyMoveRule);

}  // namespace korvalen::engine::full
