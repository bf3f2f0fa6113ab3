#pragma once
// The program's one opening book: positions (as 64 square codes) mapped to prepared moves, read
// from a file of 67-byte records (book_record.h). Its state is global and shared by every
// engine player.
#include <cstddef>
#include <cstdint>
#include <string>

namespace korvalen::logic {
class Move;
}

namespace korvalen::engine {

class PositionKey;

class OpeningBook {
public:
    static constexpr int bucketCount = 97;
    static constexpr const char* defaultPath = "data/book";
    // The tag of every key read from a file: at least the tag of the engine's probes, so that
    // every entry with the probe's placement answers it.
    static constexpr std::int8_t loadedTag = 99;

    // Far more records than a book made from any opening collection holds; a file with more
    // (a device that never ends, say) is no book.
    static constexpr std::size_t mostRecords = 4'000'000;

    // Replaces the book by the records of the file; true when the whole file was read and held
    // at least one record. A record whose squares name no move on the board (off the board,
    // or origin equal to destination) is skipped. A damaged file (a partial last record, a
    // read error, more than mostRecords records) leaves the book empty and is reported by one
    // diagnostic line; a missing one leaves it empty without a word.
    static bool load(const std::string& path);
    // Loads the book found where book_location.h looks.
    static bool loadDefault();
    // Adds the entry in front of the others of its bucket; takes ownership of both.
    static void insert(PositionKey* key, logic::Move* move);
    // The book move for a probe built with bucketCount buckets, or nullptr; the book keeps it.
    // The most recently inserted entry of a placement answers.
    static const logic::Move* lookup(const PositionKey& probe);
    // True once a load has succeeded; a later failed load does not clear it.
    static bool loaded();
    // The number of entries the book holds now.
    static std::size_t entryCount();
};

}  // namespace korvalen::engine
