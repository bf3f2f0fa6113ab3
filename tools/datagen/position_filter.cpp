#include "position_filter.h"

#include <algorithm>
#include <bit>

namespace korvalen::datagen {

namespace {

constexpr std::size_t MIN_BYTES = 1 << 16;

std::uint64_t mixed(std::uint64_t value) {
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

}  // namespace

PositionFilter::PositionFilter(std::uint64_t expected, std::size_t maxBytes) {
    const std::uint64_t wanted =
        std::max<std::uint64_t>(expected * BITS_PER_POSITION / 8, MIN_BYTES);
    // A power of two, so that a bit's index is a mask away; the largest within the bound.
    std::uint64_t bytes = std::bit_ceil(wanted);
    while (bytes > std::max<std::size_t>(maxBytes, MIN_BYTES))
        bytes /= 2;
    words_.assign(bytes / sizeof(std::uint64_t), 0);
    bitMask_ = bytes * 8 - 1;
}

bool PositionFilter::insert(std::uint64_t key) {
    // Double hashing: the probes step through the bits by an odd stride from a second hash.
    const std::uint64_t first = mixed(key);
    const std::uint64_t stride = mixed(key ^ 0x9e3779b97f4a7c15ULL) | 1;
    bool isNew = false;
    for (int probe = 0; probe < PROBES; ++probe) {
        const std::uint64_t bit = (first + stride * static_cast<std::uint64_t>(probe)) & bitMask_;
        std::uint64_t& word = words_[bit >> 6];
        const std::uint64_t mask = std::uint64_t{1} << (bit & 63);
        if ((word & mask) == 0) isNew = true;
        word |= mask;
    }
    return isNew;
}

}  // namespace korvalen::datagen
