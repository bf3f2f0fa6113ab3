#include "engine/full/search/transposition_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#if __has_include(<unistd.h>)
#include <unistd.h>
#endif
#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include "engine/full/score.h"

namespace korvalen::engine::full {

namespace {

__extension__ using Wide = unsigned __int128;

constexpr std::size_t MEGABYTE = 1024 * 1024;
// Each clearing thread writes at least this much: a thread costs more than a small table.
constexpr std::size_t LEAST_CLEAR_SLICE = 64 * MEGABYTE;

// The machine's physical memory in bytes, or 0 where the system does not tell it.
std::uint64_t physicalMemory() {
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGE_SIZE)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
#endif
    return 0;
}

// Threads to clear a table of `bytes` with, when the search has `threads`.
std::size_t clearingThreads(std::size_t bytes, int threads) {
    std::size_t count = static_cast<std::size_t>(std::max(threads, 1));
    if (bytes >= TranspositionTable::LARGE_MEGABYTES * MEGABYTE)
        count = std::max<std::size_t>(count, TranspositionTable::LEAST_CLEAR_THREADS_WHEN_LARGE);
    return std::clamp<std::size_t>(count, 1, std::max<std::size_t>(bytes / LEAST_CLEAR_SLICE, 1));
}

std::uint16_t checkBits(std::uint64_t key) {
    return static_cast<std::uint16_t>(key);
}

// The data word's four 16-bit parts added up by exclusive or: zero for an empty entry.
std::uint16_t fold(std::uint64_t data) {
    return static_cast<std::uint16_t>(data ^ (data >> 16) ^ (data >> 32) ^ (data >> 48));
}

// Every access of a word the threads share is whole; its order against other words does not
// matter, since a mismatch of the two words of an entry is found by the check.
template <typename T>
T loadWord(const T& word) {
    return std::atomic_ref<T>(const_cast<T&>(word)).load(std::memory_order_relaxed);
}

template <typename T>
void storeWord(T& word, T value) {
    std::atomic_ref<T>(word).store(value, std::memory_order_relaxed);
}

}  // namespace

TranspositionTable::TranspositionTable(std::size_t megabytes) {
    resize(megabytes);
}

std::size_t TranspositionTable::mostMegabytes() {
    const std::uint64_t half = physicalMemory() / 2 / MEGABYTE;
    return half == 0 ? MAX_MEGABYTES : std::min<std::size_t>(half, MAX_MEGABYTES);
}

void TranspositionTable::resize(std::size_t megabytes) {
    megabytes = std::clamp<std::size_t>(megabytes, 1, mostMegabytes());
    if (megabytes * MEGABYTE / sizeof(Bucket) == bucketCount_) {
        clear();
        return;
    }
    // The old table goes before the new one is taken.
    memory_.reset();
    buckets_ = nullptr;
    bucketCount_ = 0;
    while (!allocate(megabytes * MEGABYTE / sizeof(Bucket))) {
        if (megabytes == 1) throw std::bad_alloc();
        megabytes /= 2;
    }
    megabytes_ = megabytes;
    generation_ = 0;
}

void TranspositionTable::FreeMemory::operator()(void* memory) const {
#if defined(MAP_ANONYMOUS)
    if (mapped) {
        munmap(memory, bytes);
        return;
    }
#endif
    std::free(memory);
}

bool TranspositionTable::allocate(std::size_t count) {
    // Room to align the buckets within memory that calloc gives; a mapping starts on a page.
    const std::size_t bytes = count * sizeof(Bucket) + alignof(Bucket);
    void* memory = nullptr;
    bool mapped = false;
#if defined(MAP_ANONYMOUS)
    memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    mapped = memory != MAP_FAILED;
    if (!mapped) return false;
#else
    memory = std::calloc(bytes, 1);
    if (memory == nullptr) return false;
#endif
    memory_ = std::unique_ptr<void, FreeMemory>(memory, FreeMemory{bytes, mapped});
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t aligned = (address + alignof(Bucket) - 1) & ~(alignof(Bucket) - 1);
    buckets_ = reinterpret_cast<Bucket*>(aligned);
    bucketCount_ = count;
    stored_.store(false);
    return true;
}

bool TranspositionTable::sparselyUsed() const {
    constexpr std::size_t SAMPLE = 4096;
    const std::size_t stride = std::max<std::size_t>(bucketCount_ / SAMPLE, 1);
    std::size_t sampled = 0;
    std::size_t used = 0;
    for (std::size_t i = 0; i < bucketCount_; i += stride, ++sampled) {
        bool holds = false;
        for (int slot = 0; slot < ENTRIES_PER_BUCKET; ++slot)
            holds = holds || load(buckets_[i], slot).depth != 0;
        if (holds) ++used;
    }
    return used * SPARSE_SHARE < sampled;
}

void TranspositionTable::clear(int threads) {
    generation_ = 0;
    if (!stored_.load()) return;
    // The new memory is taken before the old is given back: when it cannot be had, the old
    // is cleared instead.
    const std::size_t bytes = bucketCount_ * sizeof(Bucket);
    if (bytes >= LARGE_MEGABYTES * MEGABYTE && sparselyUsed() && allocate(bucketCount_)) return;
    const std::size_t parts = clearingThreads(bytes, threads);
    const auto clearPart = [this, parts](std::size_t part) {
        const std::size_t first = bucketCount_ * part / parts;
        const std::size_t end = bucketCount_ * (part + 1) / parts;
        std::memset(static_cast<void*>(buckets_ + first), 0, (end - first) * sizeof(Bucket));
    };
    std::vector<std::thread> helpers;
    std::size_t part = 1;
    try {
        for (; part < parts; ++part)
            helpers.emplace_back(clearPart, part);
    } catch (const std::system_error&) {
        // No more threads to be had: this one clears the parts left.
    }
    for (std::size_t left = part; left < parts; ++left)
        clearPart(left);
    clearPart(0);
    for (std::thread& helper : helpers)
        helper.join();
    stored_.store(false);
}

std::size_t TranspositionTable::bucketIndex(std::uint64_t key) const {
    // The high bits of the product spread the key over any bucket count without a division.
    return static_cast<std::size_t>((static_cast<Wide>(key) * bucketCount_) >> 64);
}

int TranspositionTable::age(const Entry& entry) const {
    return ((256 + generation_ - entry.generation()) & GENERATION_MASK) / GENERATION_STEP;
}

int TranspositionTable::toStored(int score, int ply) {
    if (score > TB_WIN_BOUND) return score + ply;
    if (score < -TB_WIN_BOUND) return score - ply;
    return score;
}

int TranspositionTable::fromStored(int score, int ply) {
    if (score > TB_WIN_BOUND) return score - ply;
    if (score < -TB_WIN_BOUND) return score + ply;
    return score;
}

TranspositionTable::Entry TranspositionTable::load(const Bucket& bucket, int slot) {
    const std::uint64_t data = loadWord(bucket.data[slot]);
    Entry entry;
    entry.check = static_cast<std::uint16_t>(loadWord(bucket.checks[slot]) ^ fold(data));
    entry.move = static_cast<std::uint16_t>(data);
    entry.score = static_cast<std::int16_t>(data >> 16);
    entry.eval = static_cast<std::int16_t>(data >> 32);
    entry.depth = static_cast<std::uint8_t>(data >> 48);
    entry.generationAndBound = static_cast<std::uint8_t>(data >> 56);
    return entry;
}

void TranspositionTable::save(Bucket& bucket, int slot, const Entry& entry) {
    const std::uint64_t data =
        std::uint64_t{entry.move} | std::uint64_t{static_cast<std::uint16_t>(entry.score)} << 16 |
        std::uint64_t{static_cast<std::uint16_t>(entry.eval)} << 32 |
        std::uint64_t{entry.depth} << 48 | std::uint64_t{entry.generationAndBound} << 56;
    storeWord(bucket.data[slot], data);
    storeWord(bucket.checks[slot], static_cast<std::uint16_t>(entry.check ^ fold(data)));
}

bool TranspositionTable::probe(std::uint64_t key, int ply, TableHit& hit) const {
    const Bucket& bucket = buckets_[bucketIndex(key)];
    const std::uint16_t check = checkBits(key);
    for (int slot = 0; slot < ENTRIES_PER_BUCKET; ++slot) {
        const Entry entry = load(bucket, slot);
        if (entry.check != check || entry.depth == 0) continue;
        hit.move = CompactMove::fromBits(entry.move);
        hit.score = fromStored(entry.score, ply);
        hit.eval = entry.eval;
        hit.depth = entry.depth - DEPTH_OFFSET;
        hit.bound = entry.bound();
        return true;
    }
    return false;
}

void TranspositionTable::store(std::uint64_t key, int ply, CompactMove move, int score, int eval,
                               int depth, Bound bound) {
    if (!stored_.load(std::memory_order_relaxed)) stored_.store(true, std::memory_order_relaxed);
    Bucket& bucket = buckets_[bucketIndex(key)];
    const std::uint16_t check = checkBits(key);
    int targetSlot = 0;
    Entry target = load(bucket, 0);
    for (int slot = 0; slot < ENTRIES_PER_BUCKET; ++slot) {
        const Entry entry = slot == 0 ? target : load(bucket, slot);
        if (entry.depth == 0 || entry.check == check) {
            targetSlot = slot;
            target = entry;
            break;
        }
        // Keep the deep and the recent: the replaced entry is the shallowest, older ones
        // counting as shallower.
        const auto worth = [this](const Entry& e) { return e.depth - 8 * age(e); };
        if (worth(entry) < worth(target)) {
            targetSlot = slot;
            target = entry;
        }
    }
    const bool samePosition = target.check == check && target.depth != 0;
    // A shallower result of the same position does not push out a deeper one of this search,
    // unless it is exact.
    if (samePosition && bound != Bound::EXACT && age(target) == 0 &&
        depth + DEPTH_OFFSET + 3 < target.depth)
        return;
    if (!move && samePosition) move = CompactMove::fromBits(target.move);
    Entry entry;
    entry.check = check;
    entry.move = move.bits();
    entry.score = static_cast<std::int16_t>(toStored(score, ply));
    entry.eval = static_cast<std::int16_t>(eval);
    entry.depth = static_cast<std::uint8_t>(std::clamp(depth + DEPTH_OFFSET, 1, 255));
    entry.generationAndBound = static_cast<std::uint8_t>(generation_ | static_cast<int>(bound));
    save(bucket, targetSlot, entry);
}

int TranspositionTable::hashfull() const {
    constexpr std::size_t SAMPLE = 1000;
    const std::size_t buckets = std::min(SAMPLE, bucketCount_);
    int used = 0;
    for (std::size_t i = 0; i < buckets; ++i) {
        for (int slot = 0; slot < ENTRIES_PER_BUCKET; ++slot) {
            const Entry entry = load(buckets_[i], slot);
            if (entry.depth != 0 && entry.generation() == generation_) ++used;
        }
    }
    return static_cast<int>(used * 1000 / (buckets * ENTRIES_PER_BUCKET));
}

}  // namespace korvalen::engine::full
