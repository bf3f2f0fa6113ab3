#pragma once
// Board geometry worked out once: for every square the knight's and the king's targets and the
// squares of the eight rays, nearest first. The attack test and the pin finder walk these
// tables instead of recomputing file and rank bounds.
#include <array>
#include <cstdint>

#include "logic/types.h"

namespace korvalen::logic {

// Ray directions: the four diagonals first, then the four straight lines.
inline constexpr int DIRECTION_FILE[8] = {1, -1, -1, 1, 1, -1, 0, 0};
inline constexpr int DIRECTION_RANK[8] = {1, -1, 1, -1, 0, 0, -1, 1};
inline constexpr int FIRST_STRAIGHT_DIRECTION = 4;

struct SquareGeometry {
    std::int8_t knight[8];
    std::int8_t knightCount;
    std::int8_t king[8];
    std::int8_t kingCount;
    std::int8_t ray[8][7];
    std::int8_t rayLength[8];
};

namespace detail {

constexpr std::array<SquareGeometry, 64> buildGeometry() {
    constexpr int knightFile[8] = {1, 1, -1, -1, 2, 2, -2, -2};
    constexpr int knightRank[8] = {2, -2, 2, -2, 1, -1, 1, -1};
    std::array<SquareGeometry, 64> table{};
    for (int square = 0; square < 64; ++square) {
        SquareGeometry& g = table[square];
        const int file = fileOf(square);
        const int rank = rankOf(square);
        for (int i = 0; i < 8; ++i) {
            if (onBoard(file + knightFile[i], rank + knightRank[i]))
                g.knight[g.knightCount++] =
                    static_cast<std::int8_t>(squareAt(file + knightFile[i], rank + knightRank[i]));
        }
        for (int df = -1; df <= 1; ++df) {
            for (int dr = -1; dr <= 1; ++dr) {
                if ((df != 0 || dr != 0) && onBoard(file + df, rank + dr))
                    g.king[g.kingCount++] =
                        static_cast<std::int8_t>(squareAt(file + df, rank + dr));
            }
        }
        for (int d = 0; d < 8; ++d) {
            int f = file + DIRECTION_FILE[d];
            int r = rank + DIRECTION_RANK[d];
            while (onBoard(f, r)) {
                g.ray[d][g.rayLength[d]++] = static_cast<std::int8_t>(squareAt(f, r));
                f += DIRECTION_FILE[d];
                r += DIRECTION_RANK[d];
            }
        }
    }
    return table;
}

}  // namespace detail

inline constexpr std::array<SquareGeometry, 64> GEOMETRY = detail::buildGeometry();

}  // namespace korvalen::logic
