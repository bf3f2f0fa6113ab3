#pragma once
// A Polyglot opening book read into memory: 16-byte big-endian entries of a 64-bit position
// key (the board's key(), logic/polyglot_random.h), a bit-packed move, a weight and an unused
// learn field, several entries per key.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "logic/types.h"

namespace korvalen::logic {
class Board;
}

namespace korvalen::engine::book {

struct PolyglotEntry {
    std::uint64_t key = 0;
    std::uint16_t move = 0;
    std::uint16_t weight = 0;
};

// The entry that the 16 bytes of a book file hold (PolyglotBook::ENTRY_SIZE).
PolyglotEntry decodePolyglotEntry(const unsigned char* bytes);

class PolyglotBook {
public:
    static constexpr std::size_t ENTRY_SIZE = 16;
    // Far more entries than any opening collection holds; a file with more (a device that never
    // ends, say) is no book.
    static constexpr std::size_t MOST_ENTRIES = std::size_t{1} << 24;

    // Reads the whole file; false, with the reason in `error` and no entries, when it cannot
    // be read or its length is not a whole number of entries.
    bool read(const std::string& path, std::string& error);
    void clear() { entries_.clear(); }
    // The entries of a position key, in the order of the file.
    std::span<const PolyglotEntry> entriesFor(std::uint64_t key) const;
    std::size_t size() const { return entries_.size(); }

private:
    std::vector<PolyglotEntry> entries_;  // sorted by key, file order within a key
};

// The 16 bytes of an entry as a book file holds them, the learn field 0: for the tools and tests
// that write books.
std::array<unsigned char, PolyglotBook::ENTRY_SIZE> encodePolyglotEntry(const PolyglotEntry& entry);

// A Polyglot move in this program's terms: the squares of the king's move for castling, and
// the promotion as a piece kind (0: none).
struct PolyglotMove {
    logic::Square from = 0;
    logic::Square to = 0;
    int promotion = 0;
};

// Polyglot writes castling as the king taking its own rook (e1h1, e1a1); in the position it
// belongs to that is the king's move of this program (e1g1, e1c1).
PolyglotMove decodePolyglotMove(std::uint16_t move, const logic::Board& board);
// The coordinate text of the decoded move (e2e4, e7e8q, e1g1).
std::string polyglotMoveText(std::uint16_t move, const logic::Board& board);
// The move as the file writes it, without a position to read it in: castling as the king
// taking its rook (e1h1).
std::string polyglotFileMoveText(std::uint16_t move);

}  // namespace korvalen::engine::book
