#pragma once
// What the full search has learnt about quiet moves, for ordering them: two killer moves per
// ply (quiet moves that refuted a sibling), a history score per side, origin and destination
// (raised by cut-offs, lowered for the quiet moves tried before them), the same for a quiet
// move after each move one and two plies before it (continuation histories, by the piece moved
// and its destination, of both moves), and the quiet move that last refuted each move (by the
// piece moved and its destination).
#include <array>
#include <cstdint>
#include <cstring>

#include "engine/full/board/compact_move.h"
#include "engine/full/score.h"
#include "engine/full/search/search_parameters.h"

namespace korvalen::engine::full {

class MoveHistory {
public:
    // How far a move follows the moves whose continuation histories it is scored by.
    static constexpr int CONTINUATION_PLIES = 2;
    // The bound of a quiet move's whole score: its history and its continuation histories,
    // each within HISTORY_LIMIT.
    static int quietScoreLimit() { return (1 + CONTINUATION_PLIES) * HISTORY_LIMIT; }

    // The histories of the replies to one move, by the piece that replies and its destination.
    using Continuation = std::int16_t[12][64];

    void clear() {
        std::memset(history_, 0, sizeof(history_));
        std::memset(continuations_, 0, sizeof(continuations_));
        for (auto& squares : counters_)
            squares.fill(CompactMove());
        clearKillers();
    }
    void clearKillers() {
        for (auto& slots : killers_)
            slots.fill(CompactMove());
    }

    CompactMove killer(int ply, int slot) const { return killers_[ply][slot]; }
    void addKiller(int ply, CompactMove move) {
        if (killers_[ply][0] == move) return;
        killers_[ply][1] = killers_[ply][0];
        killers_[ply][0] = move;
    }
    // Killers of the grandchildren's ply belong to another part of the tree.
    void clearKillersAt(int ply) { killers_[ply][0] = killers_[ply][1] = CompactMove(); }

    int history(Side side, CompactMove move) const {
        return history_[side][move.from()][move.to()];
    }
    // A bonus (or with a negative sign a malus) that shrinks as the score nears its limit.
    void updateHistory(Side side, CompactMove move, int bonus) {
        update(history_[side][move.from()][move.to()], bonus);
    }

    // The replies' histories after `piece` moved to `square`; NO_PIECE (a null move or no move)
    // has none.
    Continuation* continuation(Piece piece, int square) {
        return piece == NO_PIECE ? nullptr : &continuations_[piece][square];
    }
    static void updateContinuation(Continuation* replies, Piece piece, CompactMove move,
                                   int bonus) {
        if (replies != nullptr) update((*replies)[piece][move.to()], bonus);
    }

    // The reply that refuted the previous move, which put `piece` on `square`.
    CompactMove counter(Piece piece, int square) const { return counters_[piece][square]; }
    void setCounter(Piece piece, int square, CompactMove move) { counters_[piece][square] = move; }

private:
    static void update(std::int16_t& entry, int bonus) {
        const int magnitude = bonus < 0 ? -bonus : bonus;
        entry = static_cast<std::int16_t>(entry + bonus - entry * magnitude / HISTORY_LIMIT);
    }

    std::array<CompactMove, 2> killers_[MAX_SEARCH_PLY + 2];
    std::int16_t history_[2][64][64];
    Continuation continuations_[12][64];
    std::array<CompactMove, 64> counters_[12];
};

}  // namespace korvalen::engine::full
