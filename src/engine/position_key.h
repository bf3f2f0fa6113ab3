#pragma once
// A snapshot of a placement: the 64 square codes, an extra tag byte (the remaining depth in the
// transposition table, 99 in book probes) and a polynomial hash of the codes reduced modulo a
// bucket count. The side to move is not part of it.
//
// CONTRACT DRAFT: owned by the engine work; the opening book relies on these members.
#include <cstdint>

namespace korvalen::logic {
class Board;
}

namespace korvalen::engine {

class PositionKey {
public:
    PositionKey() = default;
    PositionKey(const logic::Board& board, std::int8_t tag, std::uint32_t bucketCount);
    // From the 64 bytes of a book record.
    PositionKey(const std::int8_t* bytes, std::uint32_t bucketCount);

    std::uint32_t hash() const { return hash_; }
    std::int8_t tag() const { return tag_; }
    void setTag(std::int8_t tag) { tag_ = tag; }
    const std::int8_t* squares() const { return squares_; }
    // Called on a stored key with the probe: same placement, stored tag at least the probe's.
    bool matches(const PositionKey& probe) const;

private:
    std::int8_t squares_[64] = {};
    std::int8_t tag_ = 0;
    std::uint32_t hash_ = 0;
};

}  // namespace korvalen::engine
