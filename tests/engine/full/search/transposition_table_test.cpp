// The full engine's transposition table: what a probe gives back of a store (mate scores as
// distances from the storing node), replacement within a bucket by depth and age, clearing,
// clearing by several threads, resizing within the machine, the fill in permille, and threads
// storing and probing the same buckets at once.
#include "engine/full/search/transposition_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/full/score.h"

namespace {

using korvalen::engine::full::Bound;
using korvalen::engine::full::CompactMove;
using korvalen::engine::full::MATE_SCORE;
using korvalen::engine::full::TableHit;
using korvalen::engine::full::TranspositionTable;

const CompactMove E2E4(12, 28);
const CompactMove D2D4(11, 27);

TEST(TranspositionTable, ProbeGivesBackWhatWasStored) {
    TranspositionTable table(1);
    const std::uint64_t key = 0x123456789abcdef0ULL;
    TableHit hit{};
    EXPECT_FALSE(table.probe(key, 0, hit));
    table.store(key, 3, E2E4, -45, 12, 7, Bound::LOWER);
    ASSERT_TRUE(table.probe(key, 3, hit));
    EXPECT_EQ(hit.move, E2E4);
    EXPECT_EQ(hit.score, -45);
    EXPECT_EQ(hit.eval, 12);
    EXPECT_EQ(hit.depth, 7);
    EXPECT_EQ(hit.bound, Bound::LOWER);
    // Another key of the same bucket is not mistaken for it.
    EXPECT_FALSE(table.probe(key ^ 1, 3, hit));
}

TEST(TranspositionTable, MateScoresAreKeptAsDistancesFromTheStoringNode) {
    TranspositionTable table(1);
    const std::uint64_t key = 0x0fedcba987654321ULL;
    // Found at ply 4: mate in 3 plies from there, 7 from the root.
    table.store(key, 4, E2E4, MATE_SCORE - 7, 0, 5, Bound::EXACT);
    TableHit hit{};
    ASSERT_TRUE(table.probe(key, 10, hit));
    EXPECT_EQ(hit.score, MATE_SCORE - 13);  // met again at ply 10: 3 plies further
    table.store(key, 2, E2E4, -(MATE_SCORE - 6), 0, 5, Bound::EXACT);
    ASSERT_TRUE(table.probe(key, 1, hit));
    EXPECT_EQ(hit.score, -(MATE_SCORE - 5));
    // Ordinary scores are as they were.
    table.store(key, 2, E2E4, 250, 0, 5, Bound::EXACT);
    ASSERT_TRUE(table.probe(key, 9, hit));
    EXPECT_EQ(hit.score, 250);
}

// Keys that fall into the first bucket of a table: the bucket is picked by the key's high bits.
std::uint64_t keyOfFirstBucket(int n) {
    return static_cast<std::uint64_t>(n + 1);
}

TEST(TranspositionTable, AFullBucketGivesUpItsShallowestEntry) {
    TranspositionTable table(1);
    table.store(keyOfFirstBucket(0), 0, E2E4, 1, 0, 9, Bound::EXACT);
    table.store(keyOfFirstBucket(1), 0, E2E4, 2, 0, 3, Bound::EXACT);
    table.store(keyOfFirstBucket(2), 0, E2E4, 3, 0, 6, Bound::EXACT);
    table.store(keyOfFirstBucket(3), 0, E2E4, 4, 0, 5, Bound::EXACT);
    TableHit hit{};
    EXPECT_TRUE(table.probe(keyOfFirstBucket(0), 0, hit));
    EXPECT_FALSE(table.probe(keyOfFirstBucket(1), 0, hit));  // depth 3: replaced
    EXPECT_TRUE(table.probe(keyOfFirstBucket(2), 0, hit));
    EXPECT_TRUE(table.probe(keyOfFirstBucket(3), 0, hit));
}

TEST(TranspositionTable, EntriesOfOlderSearchesGiveWayFirst) {
    TranspositionTable table(1);
    table.store(keyOfFirstBucket(0), 0, E2E4, 1, 0, 12, Bound::EXACT);
    table.newSearch();
    table.newSearch();
    table.store(keyOfFirstBucket(1), 0, E2E4, 2, 0, 4, Bound::EXACT);
    table.store(keyOfFirstBucket(2), 0, E2E4, 3, 0, 5, Bound::EXACT);
    table.store(keyOfFirstBucket(3), 0, E2E4, 4, 0, 6, Bound::EXACT);
    TableHit hit{};
    // Two searches old, the deep entry counts for less than the fresh shallow ones.
    EXPECT_FALSE(table.probe(keyOfFirstBucket(0), 0, hit));
    EXPECT_TRUE(table.probe(keyOfFirstBucket(1), 0, hit));
}

TEST(TranspositionTable, TheSamePositionIsStoredOverItselfAndKeepsItsMove) {
    TranspositionTable table(1);
    const std::uint64_t key = keyOfFirstBucket(0);
    table.store(key, 0, D2D4, 10, 0, 8, Bound::LOWER);
    // A shallow bound of this search does not push out the deeper one...
    table.store(key, 0, E2E4, 20, 0, 2, Bound::UPPER);
    TableHit hit{};
    ASSERT_TRUE(table.probe(key, 0, hit));
    EXPECT_EQ(hit.depth, 8);
    // ...an exact score does, and without a move of its own keeps the stored one.
    table.store(key, 0, CompactMove(), 30, 0, 2, Bound::EXACT);
    ASSERT_TRUE(table.probe(key, 0, hit));
    EXPECT_EQ(hit.score, 30);
    EXPECT_EQ(hit.move, D2D4);
    for (int n = 1; n <= 3; ++n)
        table.store(keyOfFirstBucket(n), 0, E2E4, 0, 0, 1, Bound::EXACT);
    EXPECT_TRUE(table.probe(key, 0, hit)) << "one bucket holds three entries, not four";
}

TEST(TranspositionTable, ClearResizeAndFill) {
    TranspositionTable table(1);
    EXPECT_EQ(table.hashfull(), 0);
    for (std::uint64_t n = 0; n < 200000; ++n)
        table.store(n * 0x9e3779b97f4a7c15ULL, 0, E2E4, 0, 0, 1, Bound::EXACT);
    EXPECT_GT(table.hashfull(), 900);
    table.newSearch();
    EXPECT_EQ(table.hashfull(), 0) << "only this search's entries count";
    table.clear();
    TableHit hit{};
    EXPECT_FALSE(table.probe(0x9e3779b97f4a7c15ULL, 0, hit));
    table.resize(4);
    EXPECT_EQ(table.megabytes(), 4u);
    table.store(42, 0, E2E4, 5, 0, 1, Bound::EXACT);
    EXPECT_TRUE(table.probe(42, 0, hit));
}

// A large table is cleared by several threads, each its own part, or taken afresh when it
// holds few entries: either way no entry is left, at either end or between the parts.
TEST(TranspositionTable, ALargeTableIsClearedEverywhere) {
    TranspositionTable table(TranspositionTable::LARGE_MEGABYTES);
    ASSERT_EQ(table.megabytes(), TranspositionTable::LARGE_MEGABYTES);
    const auto keyAt = [](std::uint64_t n) { return n * 0x9e3779b97f4a7c15ULL; };
    for (std::size_t entries : {std::size_t{10}, std::size_t{1} << 20}) {
        for (int threads : {1, 3}) {
            for (std::uint64_t n = 0; n < entries; ++n)
                table.store(keyAt(n), 0, E2E4, 0, 0, 1, Bound::EXACT);
            table.store(0, 0, E2E4, 0, 0, 1, Bound::EXACT);      // the first bucket
            table.store(~0ULL, 0, E2E4, 0, 0, 1, Bound::EXACT);  // the last
            table.clear(threads);
            TableHit hit{};
            int left = 0;
            for (std::uint64_t n = 0; n < entries; ++n)
                left += table.probe(keyAt(n), 0, hit);
            left += table.probe(0, 0, hit) + table.probe(~0ULL, 0, hit);
            EXPECT_EQ(left, 0) << entries << " entries, " << threads << " threads";
            EXPECT_EQ(table.hashfull(), 0);
            EXPECT_EQ(table.megabytes(), TranspositionTable::LARGE_MEGABYTES);
        }
    }
}

// No table is asked of the machine beyond half of its memory.
TEST(TranspositionTable, TheLargestTableIsWithinTheMachine) {
    EXPECT_GE(TranspositionTable::mostMegabytes(), 1u);
    EXPECT_LE(TranspositionTable::mostMegabytes(), TranspositionTable::MAX_MEGABYTES);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0) {
        EXPECT_EQ(TranspositionTable::mostMegabytes(), static_cast<std::size_t>(pages) *
                                                           static_cast<std::size_t>(pageSize) / 2 /
                                                           (1024 * 1024));
    }
}

// Threads store and probe a handful of buckets at once, each entry's fields made from its key:
// an entry put together from two stores would show as fields that belong to another key. Such
// a mix passes the check bits only by a chance of one in 65536, as a collision would. (A mix
// needs a probe between the two words of a store, which is rare; run under ThreadSanitizer,
// the test also shows that no access of the shared table is a race.)
TEST(TranspositionTable, ThreadsSharingBucketsGetNoMixedEntries) {
    TranspositionTable table(1);
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 200000;
    const auto keyOf = [](int n) {  // 64 keys over the first 16 buckets, distinct check bits
        return (static_cast<std::uint64_t>(n % 16) << 50) | static_cast<std::uint64_t>(n + 1);
    };
    std::atomic<long> hits = 0;
    std::atomic<long> mixed = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            long ownHits = 0;
            long ownMixed = 0;
            for (int round = 0; round < ROUNDS; ++round) {
                const int n = (round * 7 + t * 13) % 64;
                table.store(keyOf(n), 0, CompactMove(n, 63 - n), 100 + n, -n, 1 + n % 20,
                            Bound::EXACT);
                const int probed = (round * 11 + t * 5 + 3) % 64;
                TableHit hit{};
                if (!table.probe(keyOf(probed), 0, hit)) continue;
                ++ownHits;
                if (hit.move != CompactMove(probed, 63 - probed) || hit.score != 100 + probed ||
                    hit.eval != -probed || hit.depth != 1 + probed % 20)
                    ++ownMixed;
            }
            hits += ownHits;
            mixed += ownMixed;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GT(hits.load(), 0);
    EXPECT_LE(mixed.load() * 10000, hits.load()) << mixed.load() << " mixed of " << hits.load();
}

// The sanitizers' allocators end the program on a request this large instead of refusing it.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(TranspositionTable, MemoryThatCannotBeHadGivesASmallerTable) {
    // Tens of terabytes: no machine gives them, and the table settles for what it can get.
    TranspositionTable table(TranspositionTable::MAX_MEGABYTES);
    EXPECT_LT(table.megabytes(), TranspositionTable::MAX_MEGABYTES);
    EXPECT_GE(table.megabytes(), 1u);
    TableHit hit{};
    EXPECT_FALSE(table.probe(42, 0, hit));
    table.store(42, 0, E2E4, 5, 0, 1, Bound::EXACT);
    EXPECT_TRUE(table.probe(42, 0, hit));
}
#endif

}  // namespace
