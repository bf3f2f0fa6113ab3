#pragma once
// Opening positions for matches and tests, walked through a book: from the initial position,
// each ply one of the moves the book knows, drawn evenly, until the opening is long enough.
// A move is known when the book offers it for the position or when it leads to a position
// the book holds, so that our own book, which keeps one move a position, still branches
// wherever its source did.
#include <cstdint>
#include <string>
#include <vector>

namespace korvalen::engine::book {

class OpeningBook;

struct OpeningsSettings {
    int plies = 8;
    int count = 200;
    // The same seed gives the same openings, on every system.
    std::uint64_t seed = 1;
};

// Distinct openings as EPD lines (placement, side, castling, en passant), in the order they
// were found; fewer than asked for when the book does not hold that many.
std::vector<std::string> bookOpenings(const OpeningBook& book, const OpeningsSettings& settings);

}  // namespace korvalen::engine::book
