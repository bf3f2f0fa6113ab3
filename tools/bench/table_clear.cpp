#include "table_clear.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "engine/full/hash_table.h"

namespace korvalen::bench {

namespace {

using engine::full::HashTable;

constexpr std::size_t MEGABYTE = 1024 * 1024;
constexpr std::size_t BUCKET_BYTES = 32;

// Stores `count` entries at keys spread over the whole table.
void fill(HashTable& table, std::size_t count) {
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < count; ++i) {
        key += 0x9e3779b97f4a7c15ULL;
        table.store(key, 0, engine::full::CompactMove{}, 0, 0, 1, engine::full::HashBound::EXACT);
    }
}

double timedClear(HashTable& table, int threads) {
    const auto start = std::chrono::steady_clock::now();
    table.clear(threads);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int benchTableClear(const std::vector<std::size_t>& megabytes, int threads) {
    for (std::size_t size : megabytes) {
        HashTable table(size);
        if (table.megabytes() != size) {
            std::printf("Hash %zu MB: the machine gives %zu MB\n", size, table.megabytes());
            continue;
        }
        fill(table, 1000);
        const double sparse = timedClear(table, threads);
        // One entry in sixteen buckets reaches every page of the table.
        fill(table, size * MEGABYTE / BUCKET_BYTES / 16);
        const double spread = timedClear(table, threads);
        std::printf(
            "Hash %6zu MB, %d search thread(s): clear %.3f s after a few entries, %.3f s "
            "after entries everywhere (%.2f s per 4 GB)\n",
            size, threads, sparse, spread, spread * 4096.0 / static_cast<double>(size));
    }
    return 0;
}

}  // namespace korvalen::bench
