#pragma once
// Legal move generation for the engine's position, into a fixed list. Noisy moves are the
// captures (en passant included) and the queen promotions, which the quiescence search
// plays; quiet moves are all the others (under-promotions among them). In check, every kind
// generates only the moves that answer the check.
#include <cstddef>

#include "engine/full/board/compact_move.h"
#include "engine/full/board/position.h"

namespace korvalen::engine::full {

enum class MoveKinds { ALL, NOISY, QUIET };

struct ScoredMove {
    CompactMove move;
    int score;
};

class MoveList {
public:
    static constexpr int CAPACITY = 256;  // more than any position has

    // The slots are left as they are: a list is made at every node and filled before use.
    MoveList() {}

    void add(CompactMove move) { moves_[size_++] = {move, 0}; }
    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() { size_ = 0; }
    ScoredMove& operator[](int i) { return moves_[i]; }
    const ScoredMove& operator[](int i) const { return moves_[i]; }
    ScoredMove* begin() { return moves_; }
    ScoredMove* end() { return moves_ + size_; }
    const ScoredMove* begin() const { return moves_; }
    const ScoredMove* end() const { return moves_ + size_; }
    bool contains(CompactMove move) const;

private:
    union {
        ScoredMove moves_[CAPACITY];
    };
    int size_ = 0;
};

// Appends the legal moves of the side to move of the given kinds.
void generateMoves(const Position& position, MoveKinds kinds, MoveList& moves);

}  // namespace korvalen::engine::full
