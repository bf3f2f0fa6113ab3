#pragma once
// An opening book: positions mapped to prepared moves, read either from a file of our own
// 67-byte records (record.h), one move per placement, or from a Polyglot book
// (polyglot_book.h), weighted moves per position key. The file's content tells them apart. The
// game or the engine session owns one and hands it to its engine players.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/book/polyglot_book.h"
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

    OpeningBook();
    ~OpeningBook();
    OpeningBook(const OpeningBook&) = delete;
    OpeningBook& operator=(const OpeningBook&) = delete;

    // Replaces the book by the file's; true when the whole file was read and held at least
    // one entry. A file whose first bytes are square codes is read as our own format, any other
    // as a Polyglot book. Own format: a record whose squares name no move on the board (off
    // the board, or origin equal to destination) is skipped; a damaged file (a partial last
    // record, a read error, more than MOST_RECORDS records) leaves the book empty. Polyglot: a
    // file that is not a whole number of entries leaves the book empty. When the file exists
    // but cannot be used, `problem` (when given) says why in a sentence; otherwise it is empty.
    bool load(const std::string& path, std::string* problem = nullptr);
    // Loads the book found where location.h looks.
    bool loadDefault(std::string* problem = nullptr);
    // Adds the entry in front of the others of its bucket; takes ownership of both.
    void insert(PositionKey* key, logic::Move* move);
    // The book move for a probe built with bucketCount buckets, or nullptr; the book keeps it.
    // The most recently inserted entry of a placement answers.
    const logic::Move* lookup(const PositionKey& probe) const;
    // The moves the book offers for the board's position, in the file's order; none when the
    // book is not loaded or does not know the position. Polyglot entries of weight 0 are never
    // offered. The moves are not checked against the rules.
    std::vector<BookMove> movesFor(const logic::Board& board) const;
    // True once a load has succeeded; a later failed load does not clear it.
    bool loaded() const { return loaded_; }
    // The number of entries the book holds now.
    std::size_t entryCount() const;

    // How the engine picks among the offered moves: false (the start) for the first of the
    // highest weight, true for a random choice in proportion to the weights.
    void setRandomChoice(bool random) { randomChoice_ = random; }
    bool randomChoice() const { return randomChoice_; }

private:
    struct Entry;
    // Entries in insertion order: the newest is at the back and is asked first.
    using Bucket = std::vector<Entry>;

    void discardEntries();
    // Reads the file into the book, in the format its first bytes tell. False when it cannot
    // be used; then `problem` says why, unless the file does not exist.
    bool loadFile(const std::string& path, std::string& problem);
    bool loadRecords(std::FILE* file, const std::string& path, std::string& problem);
    bool loadPolyglot(const std::string& path, std::string& problem);

    std::array<Bucket, bucketCount> buckets_;
    PolyglotBook polyglot_;
    bool loaded_ = false;
    // Set while the book is a Polyglot book; the buckets are empty then.
    bool polyglotLoaded_ = false;
    bool randomChoice_ = false;
};

}  // namespace korvalen::engine::book
