#pragma once
// Hands out the moves of a node one at a time in the order most likely to cut off early: the
// table's move, captures that do not lose material (most valuable victim first), killer
// moves and the counter move, the other quiet moves by history, and last the captures that
// lose material. Moves are generated only when their stage comes, so a cut-off by the table's
// move generates nothing. In check all evasions come after the table's move, captures first.
// The quiescence picker gives only the noisy moves (or the evasions in check).
#include "engine/full/board/move_generator.h"
#include "engine/full/search/move_history.h"

namespace korvalen::engine::full {

class MovePicker {
public:
    // For the main search; `continuations` are the replies' histories after the moves one and
    // two plies before (each may be null).
    MovePicker(const Position& position, CompactMove tableMove, const MoveHistory& history, int ply,
               CompactMove counter,
               const MoveHistory::Continuation* const* continuations = nullptr);
    // For the quiescence search.
    MovePicker(const Position& position, CompactMove tableMove, const MoveHistory& history);

    // The next move, or no move when all are given out.
    CompactMove next();
    // Late move pruning: no more quiet moves are wanted (killers included) but those that give
    // check, which the pruning spares: a mate may hang on a quiet check.
    void skipQuiets() { skipQuiets_ = true; }

private:
    enum class Stage {
        TABLE_MOVE,
        CAPTURES_INIT,
        GOOD_CAPTURES,
        KILLERS,
        COUNTER,
        QUIETS_INIT,
        QUIETS,
        BAD_CAPTURES,
        EVASIONS_INIT,
        QUIESCENCE_INIT,
        REMAINING,  // the evasions or the quiescence moves, best first
        DONE,
    };

    void scoreCaptures();
    void scoreQuiets();
    void scoreEvasions();
    // The best-scored move from `current_` on, swapped to the front.
    ScoredMove& pickBest();
    bool isSpecial(CompactMove move) const;
    // Whether a killer or the counter move, not given out before, is given out now.
    bool givesOut(CompactMove move, bool repeated) const;

    const Position& position_;
    const MoveHistory& history_;
    const MoveHistory::Continuation* continuations_[MoveHistory::CONTINUATION_PLIES] = {};
    CompactMove tableMove_;
    // The two killers and the counter move, each cleared unless it was given out, so that the
    // quiet stage skips exactly the moves already played.
    CompactMove killers_[2];
    int killerIndex_ = 0;
    CompactMove counter_;
    Stage stage_;
    bool skipQuiets_ = false;
    bool quiescence_ = false;
    MoveList moves_;
    int current_ = 0;
    // Captures that lose material, kept for the end.
    MoveList badCaptures_;
    int badIndex_ = 0;
};

}  // namespace korvalen::engine::full
