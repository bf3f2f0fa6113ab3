#pragma once
// The engine's memory of searched positions: one entry per bucket, picked by the position key's
// hash, always replaced by the next store into that bucket. An entry holds the key (placement
// and the remaining depth as its tag), the side to move and a score with its bound type, stored
// in place so that a store allocates nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "logic/position_key.h"
#include "logic/types.h"

namespace korvalen::engine::classic {

using logic::PositionKey;

// What a stored score says about the true score of its position.
enum class Bound : std::uint8_t {
    None,   // the bucket is empty
    Exact,  // the node's window contained the score
    Lower,  // the node failed high: the true score is at least this
    Upper,  // the node failed low: the true score is at most this
};

struct TableEntry {
    PositionKey key;
    std::int32_t score = 0;
    logic::Color side = logic::WHITE;
    Bound bound = Bound::None;

    // Whether the score settles a node searched with this window.
    bool answers(int alpha, int beta) const {
        return bound == Bound::Exact || (bound == Bound::Lower && score >= beta) ||
               (bound == Bound::Upper && score <= alpha);
    }
};

// The hash of a placement for a fixed bucket count, computed with one division: the same value
// as PositionKey::hashOf for every bucket count up to TranspositionTable::MAX_SIZE.
class BucketHash {
public:
    explicit BucketHash(std::uint32_t bucketCount);
    std::uint32_t operator()(const std::int8_t* codes) const;

private:
    std::uint32_t bucketCount_;
    // weights_[i] = 127^(63 - i) mod bucketCount_: the hash is one weighted sum.
    std::uint32_t weights_[64] = {};
};

class TranspositionTable {
public:
    static constexpr std::uint32_t LARGE_SIZE = 12317;
    // Beyond this the hash's unsigned 32-bit fold would wrap, and the table's fast hash would
    // no longer equal the key's.
    static constexpr std::uint32_t MAX_SIZE = 33'000'000;
    // The memory of that many buckets, rounded up.
    static constexpr std::size_t MOST_MEGABYTES =
        (std::size_t{MAX_SIZE} * sizeof(TableEntry) + (1 << 20) - 1) >> 20;

    explicit TranspositionTable(std::uint32_t bucketCount);
    // As many buckets as fit in this memory, up to MAX_SIZE.
    static std::uint32_t bucketsFor(std::size_t megabytes);

    std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
    // The hash of a placement for this table's bucket count.
    std::uint32_t hashOf(const std::int8_t* codes) const { return hash_(codes); }
    // A probe key for the board's codes, with the hash for this table.
    PositionKey keyFor(const std::int8_t* codes, std::int8_t tag) const {
        return PositionKey::withHash(codes, tag, hashOf(codes));
    }

    // The entry of the probe's bucket when it matches the probe (same placement, stored tag at
    // least the probe's) and was stored with the same side to move; otherwise nullptr.
    const TableEntry* probe(const PositionKey& probe, logic::Color side) const;
    // Replaces whatever the key's bucket holds.
    void store(const PositionKey& key, logic::Color side, int score, Bound bound);

    void clear();
    // Empties the table and gives it a new bucket count (at least 1, at most MAX_SIZE).
    void resize(std::uint32_t bucketCount);

private:
    std::vector<TableEntry> entries_;
    BucketHash hash_{1};
};

}  // namespace korvalen::engine::classic
