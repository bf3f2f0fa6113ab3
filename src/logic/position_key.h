#pragma once
// A snapshot of a placement: the 64 square codes, an extra tag byte (the remaining depth in the
// transposition table, 99 in book probes) and a polynomial hash of the codes reduced modulo a
// bucket count. The side to move is not part of it; the transposition table keeps it beside the
// key so that the hash stays a function of the placement alone.
#include <cstdint>

namespace korvalen::logic {
class Board;
}

namespace korvalen::logic {

class PositionKey {
public:
    PositionKey() = default;
    PositionKey(const logic::Board& board, std::int8_t tag, std::uint32_t bucketCount);
    // From the 64 bytes of a book record; the tag starts at 0.
    PositionKey(const std::int8_t* bytes, std::uint32_t bucketCount);
    // From 64 codes whose hash the caller has already computed for its bucket count (the
    // transposition table does it with fewer divisions).
    static PositionKey withHash(const std::int8_t* codes, std::int8_t tag, std::uint32_t hash);

    // The base-127 number whose digits are the 64 codes, square 0 the most significant, modulo
    // the bucket count, folded one square at a time in unsigned 32-bit arithmetic.
    static std::uint32_t hashOf(const std::int8_t* codes, std::uint32_t bucketCount);

    std::uint32_t hash() const { return hash_; }
    std::int8_t tag() const { return tag_; }
    void setTag(std::int8_t tag) { tag_ = tag; }
    const std::int8_t* squares() const { return squares_; }
    bool samePlacement(const PositionKey& other) const;
    // Called on a stored key with the probe: same placement, stored tag at least the probe's.
    bool matches(const PositionKey& probe) const {
        return tag_ >= probe.tag_ && samePlacement(probe);
    }

private:
    std::int8_t squares_[64] = {};
    std::int8_t tag_ = 0;
    std::uint32_t hash_ = 0;
};

}  // namespace korvalen::logic
