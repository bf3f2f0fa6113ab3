#pragma once
// A move of the engine's own position in 16 bits: origin (6), destination (6), promotion
// piece (2) and kind (2). Castling is the king's move (e1g1). Zero is no move.
#include <cstdint>
#include <string>

#include "engine/full/board/bitboard.h"

namespace korvalen::engine::full {

class CompactMove {
public:
    enum Kind : std::uint16_t { NORMAL = 0, PROMOTION = 1, EN_PASSANT = 2, CASTLING = 3 };

    constexpr CompactMove() = default;
    constexpr CompactMove(int from, int to, Kind kind = NORMAL, PieceType promotion = KNIGHT)
        : bits_(static_cast<std::uint16_t>(from | (to << 6) | ((promotion - KNIGHT) << 12) |
                                           (kind << 14))) {}
    static constexpr CompactMove fromBits(std::uint16_t bits) {
        CompactMove move;
        move.bits_ = bits;
        return move;
    }

    constexpr int from() const { return bits_ & 63; }
    constexpr int to() const { return (bits_ >> 6) & 63; }
    constexpr Kind kind() const { return static_cast<Kind>(bits_ >> 14); }
    constexpr PieceType promotion() const {
        return static_cast<PieceType>(((bits_ >> 12) & 3) + KNIGHT);
    }
    constexpr bool isPromotion() const { return kind() == PROMOTION; }
    constexpr std::uint16_t bits() const { return bits_; }
    constexpr explicit operator bool() const { return bits_ != 0; }
    constexpr bool operator==(const CompactMove&) const = default;

    // Coordinate text with a lower-case promotion letter: e2e4, e7e8q, e1g1.
    std::string text() const {
        std::string result{static_cast<char>('a' + fileOfSquare(from())),
                           static_cast<char>('1' + rankOfSquare(from())),
                           static_cast<char>('a' + fileOfSquare(to())),
                           static_cast<char>('1' + rankOfSquare(to()))};
        if (isPromotion()) result += "nbrq"[promotion() - KNIGHT];
        return result;
    }

private:
    std::uint16_t bits_ = 0;
};

}  // namespace korvalen::engine::full
