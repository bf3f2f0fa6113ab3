#pragma once
// The full search's transposition table: buckets of three entries picked by the 64-bit
// position key, each entry holding 16 check bits of the key, the best move, the score (mate
// scores as distances from the stored node), the static evaluation, the depth, the bound and
// the generation of the search that stored it. A store replaces the entry of the same
// position, else the one least worth keeping by depth and age.
//
// Several search threads share one table without locks. An entry is two words, each read and
// written whole: the data, and the check bits folded with the data. A probe that meets the
// data of one store with the check word of another sees the check fail and finds nothing, as
// for another position; moves read from the table are still checked for legality by the
// search, which is given no more than a collision of check bits could give it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/full/compact_move.h"

namespace korvalen::engine::full {

enum class HashBound : std::uint8_t { NONE = 0, UPPER = 1, LOWER = 2, EXACT = 3 };

struct HashHit {
    CompactMove move;
    int score;  // as seen from the probing node
    int eval;
    int depth;
    HashBound bound;
};

class HashTable {
public:
    static constexpr std::size_t DEFAULT_MEGABYTES = 16;
    static constexpr std::size_t MAX_MEGABYTES = std::size_t{1} << 25;

    explicit HashTable(std::size_t megabytes = DEFAULT_MEGABYTES);

    // Reallocates the table, emptied, with this many megabytes (1 to MAX_MEGABYTES), or with
    // half as many as often as the memory cannot be had; `megabytes()` tells the size taken.
    void resize(std::size_t megabytes);
    void clear();
    // A new search begins: its entries are preferred over older ones.
    void newSearch() {
        generation_ = static_cast<std::uint8_t>((generation_ + GENERATION_STEP) & GENERATION_MASK);
    }

    // The entry of the position, or false. `ply` is the node's distance from the root.
    bool probe(std::uint64_t key, int ply, HashHit& hit) const;
    void store(std::uint64_t key, int ply, CompactMove move, int score, int eval, int depth,
               HashBound bound);
    // Entries of this search per thousand, from a sample.
    int hashfull() const;
    std::size_t megabytes() const { return megabytes_; }
    // Brings the bucket of the key into the cache ahead of its probe.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(&buckets_[bucketIndex(key)]); }

    // Mate scores are kept as distances from the stored node, so that an entry means the same
    // wherever its position is met again.
    static int toStored(int score, int ply);
    static int fromStored(int score, int ply);

private:
    static constexpr std::uint8_t GENERATION_STEP = 4;  // the low two bits hold the bound
    static constexpr std::uint8_t GENERATION_MASK = 0xfc;

    // An entry as it is read: the decoded check bits and the fields of the data word.
    struct Entry {
        std::uint16_t check;
        std::uint16_t move;
        std::int16_t score;
        std::int16_t eval;
        std::uint8_t depth;  // depth + DEPTH_OFFSET; 0 is an empty entry
        std::uint8_t generationAndBound;

        HashBound bound() const { return static_cast<HashBound>(generationAndBound & 3); }
        std::uint8_t generation() const { return generationAndBound & GENERATION_MASK; }
    };
    static constexpr int ENTRIES_PER_BUCKET = 3;
    // All zero is three empty entries.
    struct alignas(32) Bucket {
        std::uint64_t data[ENTRIES_PER_BUCKET];
        std::uint16_t checks[ENTRIES_PER_BUCKET];  // the check bits folded with the data
    };
    // Quiescence stores depths down to -DEPTH_OFFSET + 1.
    static constexpr int DEPTH_OFFSET = 8;

    struct FreeMemory {
        void operator()(void* memory) const { std::free(memory); }
    };
    // Zeroed memory for `count` buckets, or false. Pages that the search never reaches are
    // never touched.
    bool allocate(std::size_t count);

    std::size_t bucketIndex(std::uint64_t key) const;
    // How many generations ago the entry was stored.
    int age(const Entry& entry) const;
    static Entry load(const Bucket& bucket, int slot);
    static void save(Bucket& bucket, int slot, const Entry& entry);

    std::unique_ptr<void, FreeMemory> memory_;
    Bucket* buckets_ = nullptr;  // within memory_, aligned
    std::size_t bucketCount_ = 0;
    std::size_t megabytes_ = 0;
    std::uint8_t generation_ = 0;
};

}  // namespace korvalen::engine::full
