#include "table_clear.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "engine/full/search/transposition_table.h"

namespace korvalen::bench {

namespace {

using engine::full::TranspositionTable;

constexpr std::size_t MEGABYTE = 1024 * 1024;
constexpr std::size_t BUCKET_BYTES = 32;

// Stores `count` entries at keys scattered over the table as a search's keys are.
void fill(TranspositionTable& table, std::size_t count) {
    std::uint64_t state = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // splitmix64
        std::uint64_t key = (state += 0x9e3779b97f4a7c15ULL);
        key = (key ^ (key >> 30)) * 0xbf58476d1ce4e5b9ULL;
        key = (key ^ (key >> 27)) * 0x94d049bb133111ebULL;
        table.store(key ^ (key >> 31), 0, engine::full::CompactMove{}, 0, 0, 1,
                    engine::full::Bound::EXACT);
    }
}

double timedClear(TranspositionTable& table, int threads) {
    const auto start = std::chrono::steady_clock::now();
    table.clear(threads);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int benchTableClear(const std::vector<std::size_t>& megabytes, int threads) {
    for (std::size_t size : megabytes) {
        TranspositionTable table(size);
        if (table.megabytes() != size) {
            std::printf("Hash %zu MB: the machine gives %zu MB\n", size, table.megabytes());
            continue;
        }
        const std::size_t buckets = size * MEGABYTE / BUCKET_BYTES;
        fill(table, 1000);
        const double sparse = timedClear(table, threads);
        // Just too many entries to take the table afresh, with a few of its pages untouched
        // still: the slowest clear.
        fill(table, buckets / 40);
        const double thin = timedClear(table, threads);
        // One entry in sixteen buckets reaches every page of the table.
        fill(table, buckets / 16);
        const double spread = timedClear(table, threads);
        const double worst = std::max({sparse, thin, spread});
        std::printf(
            "Hash %6zu MB, %d search thread(s): clear %.3f s after a few entries, %.3f s "
            "after one in 40 buckets, %.3f s after entries everywhere (at worst %.2f s "
            "per 4 GB)\n",
            size, threads, sparse, thin, spread, worst * 4096.0 / static_cast<double>(size));
    }
    return 0;
}

}  // namespace korvalen::bench
