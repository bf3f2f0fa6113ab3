/*
 * A direct-mapped score table whose entries_ and hash_ must share one bucket count, so resize()
 * sets both. Lookups index entries_ straight by the hash inside the key, without a range check, so
 * a key has to come from keyFor() on this table and must not outlive a resize.
 */
#include "engine/classic/transposition_table.h"

#include <algorithm>

namespace korvalen::engine::classic {

BucketHash::BucketHash(std::uint32_t bucketCount)
    : bucketCount_(bucketCount == 0 ? 1 : bucketCount) {
    std::uint64_t power = 1 % bucketCount_;
    // Filled from the last square back, each weight being 127 times the one after it, modulo the
    // count. With 1000 buckets, squares 63, 62 and 61 get 1, 127 and 129.
    for (int square = 63; square >= 0; --square) {
        weights_[square] = static_cast<std::uint32_t>(power);
        power = power * 127 % bucketCount_;
    }
}

std::uint32_t BucketHash::operator()(const std::int8_t* codes) const {
    // Codes are below 16 and weights below 2^25, so 64 terms stay far inside 64 bits.
    std::uint64_t sum = 0;
    for (int square = 0; square < 64; ++square) {
        sum +=
            static_cast<std::uint64_t>(static_cast<std::uint8_t>(codes[square])) * weights_[square];
    }
    return static_cast<std::uint32_t>(sum % bucketCount_);
}

TranspositionTable::TranspositionTable(std::uint32_t bucketCount) {
    resize(bucketCount);
}

std::uint32_t TranspositionTable::bucketsFor(std::size_t megabytes) {
    const std::size_t buckets = megabytes * 1024 * 1024 / sizeof(TableEntry);
    // Capped before the narrowing cast, so that a huge count is not cut down to its low 32 bits.
    return static_cast<std::uint32_t>(std::min<std::size_t>(buckets, MAX_SIZE));
}

void TranspositionTable::resize(std::uint32_t bucketCount) {
    bucketCount = std::clamp<std::uint32_t>(bucketCount, 1, MAX_SIZE);
    entries_.assign(bucketCount, TableEntry{});
    // assign() keeps the old capacity when the table gets smaller; this asks for the surplus
    // memory back.
    entries_.shrink_to_fit();
    hash_ = BucketHash(bucketCount);
}

void TranspositionTable::clear() {
    std::fill(entries_.begin(), entries_.end(), TableEntry{});
}

const TableEntry* TranspositionTable::probe(const PositionKey& probe, logic::Color side) const {
    const TableEntry& entry = entries_[probe.hash()];
    if (entry.bound == Bound::None || entry.side != side || !entry.key.matches(probe)) {
        return nullptr;
    }
    return &entry;
}

void TranspositionTable::store(const PositionKey& key, logic::Color side, int score, Bound bound) {
    TableEntry& entry = entries_[key.hash()];
    entry.key = key;
    entry.score = score;
    entry.side = side;
    entry.bound = bound;
}

}  // namespace korvalen::engine::classic
