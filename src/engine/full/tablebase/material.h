#pragma once
// The material of a position as the tables know it: how many men of each type each side has.
// A table is named for its material, the stronger side first ("KQvKR"): the side with more men,
// or with equally many the one whose first differing piece is the stronger (Q > R > B > N > P).
// Inside a table that side plays white. Equal sides make a symmetric material (KRvKR).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/full/board/position.h"

namespace korvalen::engine::full {

// The most men a table of this format holds.
inline constexpr int MOST_TABLE_MEN = 7;

class Material {
public:
    Material() = default;
    static Material of(const Position& position);
    // The material of a table's name with its first side as white ("KQvKR"), or nothing when the
    // text names none: both sides a king first, then pieces in the order Q R B N P, the
    // stronger side first, at most MOST_TABLE_MEN men.
    static std::optional<Material> fromName(std::string_view name);

    int count(Side side, PieceType type) const { return counts_[side][type]; }
    int men(Side side) const;
    int men() const { return men(WHITE_SIDE) + men(BLACK_SIDE); }
    bool hasPawns() const { return count(WHITE_SIDE, PAWN) + count(BLACK_SIDE, PAWN) > 0; }
    // Sides swapped.
    Material swapped() const;
    // Whether white is the side a table's name writes first, and whether both sides are alike.
    bool whiteLeads() const { return compareSides() >= 0; }
    bool symmetric() const { return compareSides() == 0; }
    // The name with white first: a table's name when white leads.
    std::string name() const;
    // A number for the counts, unique to them (kings aside, which every side has one of).
    std::uint32_t key() const;

private:
    // Positive when white leads, negative when black does, 0 for alike sides.
    int compareSides() const;
    std::string sideName(Side side) const;

    std::array<std::array<int, PIECE_TYPES>, 2> counts_{};
};

}  // namespace korvalen::engine::full
