#pragma once
// Where a position stands in a sub-table: the men listed in the sub-table's piece order, the
// board turned so that the first men stand in a fixed corner of it, the list cut into groups
// (the leading group, the pawns of the other colour, then men of one code each), each group
// numbered among the squares the groups before it leave free, and the group numbers combined
// with strides that the file's order nibbles choose.
//
// Piece codes are the files': 1 to 6 a white pawn, knight, bishop, rook, queen and king, 9 to
// 14 the same for black. Squares are a1 = 0 to h8 = 63.
#include <array>
#include <cstdint>

#include "engine/full/tablebase/material.h"

namespace korvalen::engine::full {

inline constexpr int BLACK_CODE = 8;
inline constexpr int PAWN_CODE = 1;
inline constexpr int KING_CODE = 6;

inline constexpr Side sideOfCode(int code) {
    return code >= BLACK_CODE ? BLACK_SIDE : WHITE_SIDE;
}
inline constexpr PieceType typeOfCode(int code) {
    return static_cast<PieceType>((code & 7) - 1);
}
inline constexpr int codeOf(Side side, PieceType type) {
    return (side == BLACK_SIDE ? BLACK_CODE : 0) + type + 1;
}

// A file slot of a table with pawns: the leading pawn's distance from the nearer edge file.
inline constexpr int edgeDistance(int square) {
    const int file = fileOfSquare(square);
    return file < 4 ? file : 7 - file;
}
// The pawns' ordering value: among the leading colour's pawns the leading one has the largest.
int pawnTwist(int square);
// The leading pawn of a set of pawns of one colour: the one nearest an edge file, the lowest
// among those.
int leadingPawn(Bitboard pawns);

// The numbering of one sub-table.
class TableIndex {
public:
    // For the piece codes of a sub-table (`men` of them) and its order nibbles (`order2` -1
    // when there is no second pawn group), in file slot `slot` (0 for pawnless tables). False
    // when the codes or the order make no numbering of this format.
    bool build(const std::array<int, MOST_TABLE_MEN>& codes, int men, int order, int order2,
               int slot);

    int men() const { return men_; }
    int code(int at) const { return codes_[at]; }
    // The number of positions.
    std::uint64_t size() const { return size_; }
    // The index of the men on `squares`, given in piece order (the leading pawn anywhere among
    // its colour's pawns at the front); the squares are turned and reordered on the way. At
    // least size() for squares that no position of the table has.
    std::uint64_t indexOf(std::array<int, MOST_TABLE_MEN>& squares) const;

private:
    std::uint64_t pawnlessLeadIndex(std::array<int, MOST_TABLE_MEN>& squares) const;
    std::uint64_t pawnLeadIndex(std::array<int, MOST_TABLE_MEN>& squares) const;

    std::array<int, MOST_TABLE_MEN> codes_{};
    int men_ = 0;
    bool pawns_ = false;
    int slot_ = 0;
    // The groups: their lengths in piece order, the first the leading group.
    std::array<int, MOST_TABLE_MEN> groupLength_{};
    std::array<std::uint64_t, MOST_TABLE_MEN> stride_{};
    int groups_ = 0;
    // Pawn tables: the pawns of the leading group, and whether the second group is pawns.
    int leadingPawns_ = 0;
    bool secondPawnGroup_ = false;
    std::uint64_t size_ = 0;
};

}  // namespace korvalen::engine::full
