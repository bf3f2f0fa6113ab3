#pragma once
// One record of a book file, 67 bytes: the 64 square codes of a position (a1 first, the bytes
// of a PositionKey), a byte that is written 0 and ignored when reading, then the book move's
// destination square and its origin square.
#include <array>
#include <cstddef>
#include <cstdint>

#include "logic/types.h"

namespace korvalen::engine::book {

struct BookRecord {
    static constexpr std::size_t SIZE = 67;
    using Bytes = std::array<unsigned char, SIZE>;

    std::array<std::int8_t, 64> codes{};
    logic::Square to = 0;
    logic::Square from = 0;

    // Whether the two squares name a move on the board: both in 0..63 and different. A foreign
    // or damaged file can hold any byte there.
    bool namesBoardMove() const {
        return from >= 0 && from < 64 && to >= 0 && to < 64 && from != to;
    }

    // Whether bytes at the start of a file can begin a file of records: each of the first 64
    // (all of them in a shorter file) is a square code, 0 for an empty square, 1 to 6 or 8 to
    // 13 for a piece. A Polyglot book begins with a position key, which is not.
    static bool beginsRecords(const unsigned char* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count && i < 64; ++i)
            if (bytes[i] > 13 || bytes[i] == 7) return false;
        return true;
    }

    Bytes encode() const {
        Bytes bytes{};
        for (std::size_t i = 0; i < codes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(codes[i]);
        bytes[64] = 0;
        bytes[65] = static_cast<unsigned char>(to);
        bytes[66] = static_cast<unsigned char>(from);
        return bytes;
    }

    static BookRecord decode(const unsigned char* bytes) {
        BookRecord record;
        for (std::size_t i = 0; i < record.codes.size(); ++i)
            record.codes[i] = static_cast<std::int8_t>(bytes[i]);
        record.to = static_cast<logic::Square>(bytes[65]);
        record.from = static_cast<logic::Square>(bytes[66]);
        return record;
    }
};

}  // namespace korvalen::engine::book
