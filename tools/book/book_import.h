#pragma once
// Builds our book from a Polyglot book: a walk from the initial position through the book
// moves of both sides, one record per position reached with the position's best book move.
#include <cstddef>
#include <vector>

#include "engine/book/polyglot_book.h"
#include "engine/book/record.h"

namespace korvalen::engine::book {

struct ImportSettings {
    // Positions after 0 .. depth - 1 half-moves get a record.
    int depth = 16;
    // A book move is followed when its weight is at least this share of the position's best
    // weight, in percent. The best move itself is always followed.
    int sharePercent = 25;
};

struct ImportReport {
    std::vector<BookRecord> records;  // in the order the walk reached the positions
    std::size_t positionsVisited = 0;
    std::size_t positionsOutOfBook = 0;  // reached, but the Polyglot book has no entry
    std::size_t illegalBookMoves = 0;    // entries whose move our rules refuse
    std::size_t zeroWeightMoves = 0;     // entries that are never played
    // Positions that share their placement with an earlier recorded one (the side to move,
    // castling rights or en-passant square differ); the earlier record is kept.
    std::size_t placementClashes = 0;
    std::size_t placementClashesOtherSide = 0;  // of those, with the other side to move
    // Every Polyglot entry the walk looked at, position by position: a book of these alone
    // imports as the whole book does.
    std::vector<PolyglotEntry> entriesRead;
};

// Walks breadth first, so every position is first met at its smallest distance from the
// initial position, and each Polyglot position is visited once.
ImportReport importPolyglot(const PolyglotBook& polyglot, const ImportSettings& settings);

}  // namespace korvalen::engine::book
