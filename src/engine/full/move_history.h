#pragma once
// What the full search has learnt about quiet moves, for ordering them: two killer moves per
// ply (quiet moves that refuted a sibling), a history score per side, origin and destination
// (raised by cut-offs, lowered for the quiet moves tried before them), and the quiet move that
// last refuted each move (by the piece moved and its destination).
#include <array>
#include <cstdint>
#include <cstring>

#include "engine/full/compact_move.h"
#include "engine/full/score.h"

namespace korvalen::engine::full {

class MoveHistory {
public:
    static constexpr int HISTORY_LIMIT = 16384;

    void clear() {
        std::memset(history_, 0, sizeof(history_));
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
        std::int16_t& entry = history_[side][move.from()][move.to()];
        const int magnitude = bonus < 0 ? -bonus : bonus;
        entry = static_cast<std::int16_t>(entry + bonus - entry * magnitude / HISTORY_LIMIT);
    }

    // The reply that refuted the previous move, which put `piece` on `square`.
    CompactMove counter(Piece piece, int square) const { return counters_[piece][square]; }
    void setCounter(Piece piece, int square, CompactMove move) { counters_[piece][square] = move; }

private:
    std::array<CompactMove, 2> killers_[MAX_SEARCH_PLY + 2];
    std::int16_t history_[2][64][64];
    std::array<CompactMove, 64> counters_[12];
};

}  // namespace korvalen::engine::full
