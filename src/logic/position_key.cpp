#include "logic/position_key.h"

#include <cstring>

#include "logic/board.h"

namespace korvalen::logic {

PositionKey::PositionKey(const logic::Board& board, std::int8_t tag, std::uint32_t bucketCount)
    : PositionKey(board.codes(), bucketCount) {
    tag_ = tag;
}

PositionKey::PositionKey(const std::int8_t* bytes, std::uint32_t bucketCount) {
    std::memcpy(squares_, bytes, sizeof squares_);
    hash_ = hashOf(squares_, bucketCount);
}

PositionKey PositionKey::withHash(const std::int8_t* codes, std::int8_t tag, std::uint32_t hash) {
    PositionKey key;
    std::memcpy(key.squares_, codes, sizeof key.squares_);
    key.tag_ = tag;
    key.hash_ = hash;
    return key;
}

std::uint32_t PositionKey::hashOf(const std::int8_t* codes, std::uint32_t bucketCount) {
    // A bucket count of 0 has no remainder; such a table has a single bucket.
    if (bucketCount == 0) bucketCount = 1;
    std::uint32_t hash = 0;
    for (int square = 0; square < 64; ++square) {
        // A negative byte (only a foreign book file holds one) wraps around, as unsigned
        // arithmetic does; every real code is 0..13.
        hash = (hash * 127u + static_cast<std::uint32_t>(codes[square])) % bucketCount;
    }
    return hash;
}

bool PositionKey::samePlacement(const PositionKey& other) const {
    return std::memcmp(squares_, other.squares_, sizeof squares_) == 0;
}

}  // namespace korvalen::logic
