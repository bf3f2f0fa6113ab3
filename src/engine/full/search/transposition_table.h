#pragma once
// The full search's transposition table: buckets of three entries picked by the 64-bit
// position key, each entry holding 16 check bits of the key, the best move, the score (mate and
// tablebase scores as distances from the stored node), the static evaluation, the depth, the
// bound and the generation of the search that stored it. A store replaces the entry of the
// same position, else the one least worth keeping by depth and age.
//
// Several search threads share one table without locks. An entry is two words, each read and
// written whole: the data, and the check bits folded with the data. A probe that meets the
// data of one store with the check word of another sees the check fail and finds nothing, as
// for another position; moves read from the table are still checked for legality by the
// search, which is given no more than a collision of check bits could give it.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/full/board/compact_move.h"

namespace korvalen::engine::full {

enum class Bound : std::uint8_t { NONE = 0, UPPER = 1, LOWER = 2, EXACT = 3 };

struct TableHit {
    CompactMove move;
    int score;  // as seen from the probing node
    int eval;
    int depth;
    Bound bound;
};

class TranspositionTable {
public:
    static constexpr std::size_t DEFAULT_MEGABYTES = 16;
    static constexpr std::size_t MAX_MEGABYTES = std::size_t{1} << 25;

    // A table this large is cleared by several threads at least.
    static constexpr std::size_t LARGE_MEGABYTES = 256;
    static constexpr int LEAST_CLEAR_THREADS_WHEN_LARGE = 4;

    explicit TranspositionTable(std::size_t megabytes = DEFAULT_MEGABYTES);

    // The largest table the machine is asked for: half of its physical memory, so that the
    // system and the front end keep room, or MAX_MEGABYTES where that memory is not known.
    static std::size_t mostMegabytes();
    // Reallocates the table, emptied, with this many megabytes (1 to mostMegabytes()), or with
    // half as many as often as the memory cannot be had; `megabytes()` tells the size taken.
    void resize(std::size_t megabytes);
    // Empties the table with up to `threads` threads, more for a large table: a table of
    // gigabytes written by one thread would keep the front end waiting for seconds. A table
    // that nothing was stored in since it was allocated or cleared is left as it is, and a
    // large one that holds few entries is taken afresh from the system: most of its pages
    // were never touched, and writing them would cost the system far more than the writes.
    void clear(int threads = 1);
    // A new search begins: its entries are preferred over older ones.
    void newSearch() {
        generation_ = static_cast<std::uint8_t>((generation_ + GENERATION_STEP) & GENERATION_MASK);
    }

    // The entry of the position, or false. `ply` is the node's distance from the root.
    bool probe(std::uint64_t key, int ply, TableHit& hit) const;
    void store(std::uint64_t key, int ply, CompactMove move, int score, int eval, int depth,
               Bound bound);
    // Entries of this search per thousand, from a sample.
    int hashfull() const;
    std::size_t megabytes() const { return megabytes_; }
    // Brings the bucket of the key into the cache ahead of its probe.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(&buckets_[bucketIndex(key)]); }

    // Mate and tablebase scores are kept as distances from the stored node, so that an entry means
    // the same wherever its position is met again.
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

        Bound bound() const { return static_cast<Bound>(generationAndBound & 3); }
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

    // Gives the table's memory back the way it was taken: mapped from the system, or from
    // calloc where the system has no anonymous mappings.
    // (No member initializers: the deleter must be default-constructible inside this class.)
    struct FreeMemory {
        std::size_t bytes;
        bool mapped;
        void operator()(void* memory) const;
    };
    // Zeroed memory for `count` buckets, or false with the table as it was; the old memory
    // is given back once the new is had. Pages that the search never reaches are never
    // touched: the memory is mapped from the system, whose pages are zero, so that not even
    // a sanitizer's allocator writes to them.
    bool allocate(std::size_t count);
    // Whether fewer than one bucket in SPARSE_SHARE of a sample spread over the table holds
    // an entry.
    bool sparselyUsed() const;
    static constexpr int SPARSE_SHARE = 50;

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
    // Set by the first store since the table was allocated or cleared; read by the threads
    // that store, and so seldom written that its cache line stays shared.
    std::atomic<bool> stored_ = false;
};

}  // namespace korvalen::engine::full
