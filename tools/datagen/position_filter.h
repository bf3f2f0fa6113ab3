#pragma once
// The positions a run has written, for dropping those it meets again: a Bloom filter over the
// positions' keys, sized once for the positions the run expects, so that its memory stays
// bounded however long the run goes. It never lets a repeated position through; a new one is
// taken for a repeat with a small probability (about 1 in 2,000 at the expected count, more
// once the run writes more than it expected).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvalen::datagen {

class PositionFilter {
public:
    static constexpr std::size_t BITS_PER_POSITION = 16;
    static constexpr int PROBES = 11;

    // Room for `expected` positions in at most `maxBytes` bytes.
    PositionFilter(std::uint64_t expected, std::size_t maxBytes);

    // Adds the key; true when it was not in the filter before (as far as the filter can tell).
    bool insert(std::uint64_t key);
    std::size_t bytes() const { return words_.size() * sizeof(std::uint64_t); }

private:
    std::vector<std::uint64_t> words_;
    std::uint64_t bitMask_;
};

}  // namespace korvalen::datagen
