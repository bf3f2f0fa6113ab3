#pragma once
// The network's hidden layer of both sides, kept move by move during the search: each ply's
// accumulator is its parent's with the rows of the pieces the move changed added and taken
// away, computed only when the ply is evaluated, so that moves that are never evaluated cost
// no update. A king move that changes its side's king bucket or wing changes every input of
// that side's view: that view is made from the refresh cache instead. The output from an
// accumulator, and the run-time choice of the processor's vector width.
#include <array>
#include <vector>

#include "engine/full/board/position.h"
#include "engine/full/nnue/network.h"
#include "engine/full/score.h"

namespace korvalen::engine::full {

struct Accumulator {
    // By the side whose view it is; the network's `width` first neurons are in use.
    alignas(64) std::int16_t values[2][MAX_HIDDEN];
};

// The squares of each piece (by its code, side * 6 + type).
using PieceSets = std::array<Bitboard, 2 * PIECE_TYPES>;
PieceSets pieceSetsOf(const Position& position);

// Whether the AVX2 code runs where the processor has it (the default); off, the portable code
// runs, for tests that hold the two to the same results.
void allowAvx2(bool allowed);

// Both sides' hidden layer from the pieces on the board.
void refreshAccumulator(const Network& network, const Position& position, Accumulator& made);
// The network's score of a position from its accumulator and its number of pieces, centipawns
// for the side to move.
int networkOutput(const Network& network, const Accumulator& accumulator, Side toMove, int pieces);
// Both at once, for a single position.
int evaluateWithNetwork(const Network& network, const Position& position);

// For each view and king frame (bucket and wing), the view's layer as it was last made and the
// pieces it was made from: a view whose king changes frame is made from there by the rows of
// the pieces that differ, a few where a full refresh adds every piece's.
class RefreshCache {
public:
    // Every entry the network's biases, made from no pieces.
    void reset(const Network& network);
    // The view's layer of the position of `pieces` in `frame` (its king's), into `values`.
    void refresh(const Network& network, Side view, const ViewFrame& frame, const PieceSets& pieces,
                 std::int16_t* values);

private:
    struct Entry {
        alignas(64) std::int16_t values[MAX_HIDDEN];
        PieceSets pieces{};
    };
    std::vector<Entry> entries_;  // by view, bucket and wing
};

class AccumulatorStack {
public:
    // Room for the deepest search line.
    static constexpr int DEPTH = MAX_SEARCH_PLY + 4;

    // The search's root: a full refresh.
    void reset(const Network& network, const Position& position);
    // After a move of the position (a null move changes nothing), and when it is taken back.
    void push(const PieceChanges& changes) {
        Entry& entry = entries_[++top_];
        entry.changes = changes;
        entry.computed = false;
    }
    void pop() { --top_; }
    // The accumulator of the position at the top, brought up to date from the nearest ply
    // whose accumulator is known.
    const Accumulator& current();

private:
    struct Entry {
        Accumulator accumulator;
        PieceChanges changes;
        PieceSets pieces{};
        ViewFrame frames[2];
        bool computed = false;
    };
    void computeFromParent(int ply);

    const Network* network_ = nullptr;
    std::array<Entry, DEPTH> entries_;
    RefreshCache cache_;
    int top_ = 0;
};

}  // namespace korvalen::engine::full
