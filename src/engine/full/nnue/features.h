#pragma once
// The network's inputs, as the engine and the trainer (tools/train) both compute them: for each
// side's view, one input for a piece of a colour and type on a square, in one of several sets of
// inputs picked by the square of that side's own king (its king bucket). The view puts its own
// pieces first and turns the board for black, so that each side sees itself from rank 1; with
// mirroring it also swaps files a and h when its king stands on files e to h, so that the king
// always stands on files a to d and one set of inputs learns from both wings.
#include <array>
#include <cstdint>

#include "engine/full/board/bitboard.h"

namespace korvalen::engine::full {

// The inputs of one king bucket: colour (own first), piece type and square.
inline constexpr int PIECE_INPUTS = 768;
inline constexpr int MAX_KING_BUCKETS = 32;

// The layout of the king buckets: the bucket of each square a side's king can stand on, as that
// side sees it. With mirroring the entries of a square and its mirror on the other wing agree.
struct KingBuckets {
    std::array<std::uint8_t, 64> ofSquare{};
    int count = 1;
    bool mirrored = false;

    bool operator==(const KingBuckets&) const = default;
};

// What a view's king square decides: the set of inputs and how squares are turned.
struct ViewFrame {
    int bucket = 0;
    int squareFlip = 0;  // xor-ed into a square: 56 turns the ranks, 7 swaps the files

    bool operator==(const ViewFrame&) const = default;
};

inline constexpr ViewFrame viewFrame(const KingBuckets& buckets, Side view, int kingSquare) {
    const int rankFlip = view == WHITE_SIDE ? 0 : 56;
    const int seenKing = kingSquare ^ rankFlip;
    const int fileFlip = buckets.mirrored && fileOfSquare(seenKing) >= 4 ? 7 : 0;
    return {buckets.ofSquare[seenKing], rankFlip ^ fileFlip};
}

// The input of a piece on a square in the view of side `view`, framed by that side's king.
inline constexpr int inputIndex(const ViewFrame& frame, Side view, Piece piece, int square) {
    const int colour = sideOf(piece) == view ? 0 : 1;
    return frame.bucket * PIECE_INPUTS + (colour * PIECE_TYPES + typeOf(piece)) * 64 +
           (square ^ frame.squareFlip);
}

// Whether every square's bucket is below the count, every bucket is used, and a mirrored layout
// gives a square and its mirror one bucket.
inline constexpr bool isValidLayout(const KingBuckets& buckets) {
    if (buckets.count < 1 || buckets.count > MAX_KING_BUCKETS) return false;
    std::uint64_t used = 0;
    for (int square = 0; square < 64; ++square) {
        const int bucket = buckets.ofSquare[square];
        if (bucket >= buckets.count) return false;
        if (buckets.mirrored && bucket != buckets.ofSquare[square ^ 7]) return false;
        used |= std::uint64_t{1} << bucket;
    }
    return used == (std::uint64_t{1} << buckets.count) - 1;
}

}  // namespace korvalen::engine::full
