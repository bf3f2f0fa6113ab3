#pragma once
// The program's one opening book: positions (as 64 square codes) mapped to prepared moves, read
// from a file of 67-byte records.
//
// CONTRACT DRAFT: owned by the book work; the engine player relies on these members.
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

    // Replaces the book by the records of the file; true when the whole file was read and held
    // at least one record.
    static bool load(const std::string& path);
    static bool loadDefault() { return load(defaultPath); }
    // Takes ownership of both.
    static void insert(PositionKey* key, logic::Move* move);
    // The book move for a probe built with bucketCount buckets, or nullptr; the book keeps it.
    static const logic::Move* lookup(const PositionKey& probe);
    static bool loaded();
};

}  // namespace korvalen::engine
