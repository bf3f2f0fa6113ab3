// The filter of written positions: a position met again is always caught, a new one is taken
// for a repeat rarely while the run stays within the count it was sized for, and the filter
// keeps to its bound of memory.
#include "datagen/position_filter.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace korvalen::datagen {
namespace {

TEST(PositionFilter, CatchesEveryRepeatAndFewNewPositions) {
    constexpr std::uint64_t COUNT = 200'000;
    PositionFilter filter(COUNT, std::size_t{1} << 30);
    int takenForRepeats = 0;
    // Keys as alike as a position's neighbours' are: they differ in a few bits.
    for (std::uint64_t i = 0; i < COUNT; ++i)
        takenForRepeats += filter.insert(i * 0x10001) ? 0 : 1;
    for (std::uint64_t i = 0; i < COUNT; ++i)
        ASSERT_FALSE(filter.insert(i * 0x10001)) << i;
    EXPECT_LT(takenForRepeats, static_cast<int>(COUNT / 1000));
    EXPECT_GE(filter.bytes() * 8, COUNT * PositionFilter::BITS_PER_POSITION);
}

TEST(PositionFilter, StaysWithinItsBound) {
    const PositionFilter bounded(1'000'000'000, std::size_t{1} << 20);
    EXPECT_EQ(bounded.bytes(), std::size_t{1} << 20);
    const PositionFilter small(10, std::size_t{1} << 20);
    EXPECT_LE(small.bytes(), std::size_t{1} << 16);
}

}  // namespace
}  // namespace korvalen::datagen
