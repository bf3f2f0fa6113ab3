#pragma once
// The program's one opening book: positions mapped to prepared moves, read either from a file
// of our own 67-byte records (book_record.h), one move per placement, or from a Polyglot book
// (polyglot_book.h), weighted moves per position key. The file's content tells them apart. Its
// state is global and shared by every engine player.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "logic/types.h"

namespace korvalen::logic {
class Board;
class Move;
class PositionKey;
}  // namespace korvalen::logic

namespace korvalen::engine::book {

using logic::PositionKey;

// A move the book offers for a position. Castling is the king's move; a promotion without a
// piece (our own format cannot name one) is a queen's.
struct BookMove {
    logic::Square from = 0;
    logic::Square to = 0;
    int promotion = 0;  // piece kind, 0: none named
    int weight = 1;     // compared only with the weights of the same position
};

class OpeningBook {
public:
    static constexpr int bucketCount = 97;
    static constexpr const char* defaultPath = "data/book";
    // The tag of every key read from a file: at least the tag of the engine's probes, so that
    // every entry with the probe's placement answers it.
    static constexpr std::int8_t LOADED_TAG = 99;
    // The tag of the engine's probes of our own format.
    static constexpr std::int8_t PROBE_TAG = 99;

    // Far more records than a book made from any opening collection holds; a file with more
    // (a device that never ends, say) is no book.
    static constexpr std::size_t MOST_RECORDS = 4'000'000;

    // Replaces the book by the file's; true when the whole file was read and held at least
    // one entry. A file whose first bytes are square codes is read as our own format, any other
    // as a Polyglot book. Own format: a record whose squares name no move on the board (off
    // the board, or origin equal to destination) is skipped; a damaged file (a partial last
    // record, a read error, more than MOST_RECORDS records) leaves the book empty. Polyglot: a
    // file that is not a whole number of entries leaves the book empty. When the file exists
    // but cannot be used, `problem` says why in a sentence; without `problem` that sentence is
    // the one diagnostic line of the load.
    static bool load(const std::string& path, std::string* problem = nullptr);
    // Loads the book found where book_location.h looks.
    static bool loadDefault();
    // Adds the entry in front of the others of its bucket; takes ownership of both.
    static void insert(PositionKey* key, logic::Move* move);
    // The book move for a probe built with bucketCount buckets, or nullptr; the book keeps it.
    // The most recently inserted entry of a placement answers.
    static const logic::Move* lookup(const PositionKey& probe);
    // The moves the book offers for the board's position, in the file's order; none when the
    // book is not loaded or does not know the position. Polyglot entries of weight 0 are never
    // offered. The moves are not checked against the rules.
    static std::vector<BookMove> movesFor(const logic::Board& board);
    // True once a load has succeeded; a later failed load does not clear it.
    static bool loaded();
    // The number of entries the book holds now.
    static std::size_t entryCount();

    // How the engine picks among the offered moves: false (the start) for the first of the
    // highest weight, true for a random choice in proportion to the weights.
    static void setRandomChoice(bool random);
    static bool randomChoice();
};

}  // namespace korvalen::engine::book
