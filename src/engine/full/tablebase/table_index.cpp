/*
 * Turns the squares of a table's men into one number, the place of the position in the compressed
 * values. build checks a piece order, cuts it into groups of men and gives each group a stride; it
 * must succeed before indexOf is called. indexOf first mirrors the position by its leading group,
 * then numbers each group among the squares still free and adds up number times stride. The
 * counting tables behind this are made once, on first use, and shared by every index. A result
 * equal to size_ means that the position has no number.
 */
#include "engine/full/tablebase/table_index.h"

#include <algorithm>
#include <cstdlib>

namespace korvalen::engine::full {

namespace {

// Groups of the leading group of a pawnless table: three unique men, or the two kings when
// they are its only unique men.
constexpr std::uint64_t THREE_MEN_LEADS = 31332;
// The count numberTwoKings reaches: 441 pairs with a king off the diagonal and 21 with both on it.
constexpr std::uint64_t TWO_KING_LEADS = 462;
// The offsets of the leading group's cases: the first man off the diagonal, the second off it,
// the third off it.
constexpr std::uint64_t SECOND_OFF_DIAGONAL = 6 * 63 * 62;
// The first man has 4 diagonal squares, the second the 28 below the diagonal, the third the 62
// left: 23436 + 6944 = 30380.
constexpr std::uint64_t THIRD_OFF_DIAGONAL = SECOND_OFF_DIAGONAL + 4 * 28 * 62;
// This comes to 31164; the 4 * 7 * 6 = 168 placements with all three on the diagonal complete
// THREE_MEN_LEADS.
constexpr std::uint64_t ALL_ON_DIAGONAL = THIRD_OFF_DIAGONAL + 4 * 7 * 28;
constexpr int MOST_LEADING_PAWNS = 6;
constexpr int SLOTS = 4;

bool onDiagonal(int square) {
    return fileOfSquare(square) == rankOfSquare(square);
}
bool aboveDiagonal(int square) {
    return rankOfSquare(square) > fileOfSquare(square);
}
// Swaps file and rank, a reflection in the a1-h8 diagonal: b3 (17) becomes c2 (10).
int transposed(int square) {
    return 8 * fileOfSquare(square) + rankOfSquare(square);
}
// Two kings on one square count as touching, so such pairs get no number either.
bool kingsTouch(int a, int b) {
    return std::max(std::abs(fileOfSquare(a) - fileOfSquare(b)),
                    std::abs(rankOfSquare(a) - rankOfSquare(b))) <= 1;
}

// Filled by the constructor and constant afterwards. The binomials have to come first, because the
// pawn numbering is summed from them.
struct Tables {
    std::uint64_t binomial[65][MOST_TABLE_MEN + 1]{};
    // The ten squares a1-d1-d4 in the numbering of the leading man.
    int triangle[64]{};
    int triangleSquare[10]{};
    // The 28 squares below the diagonal, numbered from b1.
    int belowDiagonal[64]{};
    // Two kings: the first on a triangle square, the second anywhere it may stand.
    int twoKings[10][64]{};
    // Pawn tables, per number of leading pawns and slot: where each rank of the leading pawn
    // begins, and the leading group's size.
    std::uint64_t pawnStart[MOST_LEADING_PAWNS + 1][SLOTS][6]{};
    std::uint64_t pawnLeads[MOST_LEADING_PAWNS + 1][SLOTS]{};

    Tables() {
        for (int n = 0; n <= 64; ++n) {
            binomial[n][0] = 1;
            // Row 0 has no row before it, so it keeps its 1 followed by zeros.
            for (int k = 1; k <= MOST_TABLE_MEN && n > 0; ++k)
                binomial[n][k] = binomial[n - 1][k - 1] + binomial[n - 1][k];
        }
        // The six squares off the diagonal come before the four on it. The three-man formula needs
        // the numbers 0 to 5 for the former, and numberTwoKings takes 6 and above to mean the
        // diagonal.
        const int triangleOrder[10] = {1, 2, 3, 10, 11, 19, 0, 9, 18, 27};
        std::fill(std::begin(triangle), std::end(triangle), -1);
        for (int t = 0; t < 10; ++t) {
            triangle[triangleOrder[t]] = t;
            triangleSquare[t] = triangleOrder[t];
        }
        for (int square = 0; square < 64; ++square) {
            const int file = fileOfSquare(square);
            const int rank = rankOfSquare(square);
            // The first term counts the squares of the lower ranks, which hold 7, 6, 5 and so on:
            // b1 is 0, h1 is 6, c2 is 7.
            belowDiagonal[square] = file > rank ? rank * (15 - rank) / 2 + (file - rank - 1) : -1;
        }
        numberTwoKings();
        for (int k = 1; k <= MOST_LEADING_PAWNS; ++k) {
            for (int slot = 0; slot < SLOTS; ++slot) {
                std::uint64_t total = 0;
                for (int rank = 0; rank < 6; ++rank) {
                    pawnStart[k][slot][rank] = total;
                    // With the leading pawn fixed, the other k - 1 stand on squares of lower
                    // twist, and the twist is itself the number of those. For two pawns in slot 0
                    // the ranks add 47, 45, 43, 41, 39 and 37, so they begin at 0, 47, 92 and so
                    // on, 252 in all.
                    total += binomial[pawnTwist(8 * (rank + 1) + slot)][k - 1];
                }
                pawnLeads[k][slot] = total;
            }
        }
    }

    void numberTwoKings() {
        for (auto& row : twoKings)
            std::fill(std::begin(row), std::end(row), -1);
        int next = 0;
        for (int t = 0; t < 10; ++t) {
            for (int square = 0; square < 64; ++square) {
                if (kingsTouch(square, triangleSquare[t])) continue;
                // With the first king on the diagonal, a second king above it is the reflection of
                // one below it, so only the lower half is numbered.
                if (t >= 6 && !(fileOfSquare(square) > rankOfSquare(square))) continue;
                twoKings[t][square] = next++;
            }
        }
        // Pairs with both kings on the diagonal are numbered after all others, hence a second
        // pass. Pairs that get no number keep -1.
        for (int t = 6; t < 10; ++t) {
            for (int square = 0; square < 64; ++square) {
                if (onDiagonal(square) && !kingsTouch(square, triangleSquare[t]))
                    twoKings[t][square] = next++;
            }
        }
    }
};

const Tables& tables() {
    // A local static is built on the first call, and only once even when several threads arrive
    // together.
    static const Tables made;
    return made;
}

std::uint64_t choose(int n, int k) {
    // Where n is smaller than k the table holds 0, so a man on the lowest free square adds
    // nothing. A negative n has no row and gives 0 as well.
    return n < 0 ? 0 : tables().binomial[n][k];
}

// How many of the first `count` squares lie below `square`.
int lowerAmong(const std::array<int, MOST_TABLE_MEN>& squares, int count, int square) {
    int lower = 0;
    for (int i = 0; i < count; ++i)
        lower += squares[i] < square ? 1 : 0;
    return lower;
}

}  // namespace

// Numbers the 48 pawn squares from 47 down to 0, edge files first and lower ranks first: a2 is 47,
// h2 46, a3 45, h7 36, b2 35, e7 0. The square must lie on the second to the seventh rank.
int pawnTwist(int square) {
    const int base = fileOfSquare(square) <= 3 ? 47 : 46;
    return base - 12 * edgeDistance(square) - 2 * (rankOfSquare(square) - 1);
}

// The pawn with the highest twist leads: a3 (45) goes before b2 (35). The set must hold at least
// one pawn.
int leadingPawn(Bitboard pawns) {
    int best = lowestSquare(pawns);
    while (pawns != 0) {
        const int square = popLowest(pawns);
        if (pawnTwist(square) > pawnTwist(best)) best = square;
    }
    return best;
}

// Returns false when the codes do not form the groups a table is made of; the index is then half
// filled and not to be used.
bool TableIndex::build(const std::array<int, MOST_TABLE_MEN>& codes, int men, int order, int order2,
                       int slot) {
    if (men < 3 || men > MOST_TABLE_MEN) return false;
    codes_ = codes;
    men_ = men;
    slot_ = slot;
    std::array<int, 16> occurrences{};
    for (int i = 0; i < men; ++i) {
        // The range is tested before the code is used as a subscript.
        if (codes[i] <= 0 || codes[i] >= 16 || typeOfCode(codes[i]) > KING || (codes[i] & 7) == 0)
            return false;
        ++occurrences[codes[i]];
    }
    pawns_ = occurrences[PAWN_CODE] + occurrences[BLACK_CODE + PAWN_CODE] > 0;
    groups_ = 0;
    secondPawnGroup_ = false;
    std::array<std::uint64_t, MOST_TABLE_MEN> groupSize{};
    int placed = 0;
    if (pawns_) {
        // The leading colour's pawns first, then the other colour's, if it has any.
        if (typeOfCode(codes[0]) != PAWN || slot < 0 || slot >= SLOTS) return false;
        leadingPawns_ = occurrences[codes[0]];
        if (leadingPawns_ > MOST_LEADING_PAWNS) return false;
        for (int i = 1; i < leadingPawns_; ++i)
            if (codes[i] != codes[0]) return false;
        groupLength_[groups_] = leadingPawns_;
        groupSize[groups_++] = tables().pawnLeads[leadingPawns_][slot];
        placed = leadingPawns_;
        // Flipping the colour bit gives the other side's pawn.
        const int otherPawn = codes[0] ^ BLACK_CODE;
        if (occurrences[otherPawn] > 0) {
            for (int i = 0; i < occurrences[otherPawn]; ++i)
                if (codes[placed + i] != otherPawn) return false;
            secondPawnGroup_ = true;
            groupLength_[groups_] = occurrences[otherPawn];
            // The second pawn group shares the 48 pawn squares with the leading pawns already
            // placed.
            groupSize[groups_++] = choose(48 - leadingPawns_, occurrences[otherPawn]);
            placed += occurrences[otherPawn];
        }
    } else {
        if (slot != 0) return false;
        int unique = 0;
        for (const int occurring : occurrences)
            unique += occurring == 1 ? 1 : 0;
        // Exactly two unique men have to be the kings, as with a king and two knights against a
        // king; otherwise the first three men must each be unique.
        const int leading = unique == 2 ? 2 : 3;
        for (int i = 0; i < leading; ++i)
            if (occurrences[codes[i]] != 1 || (leading == 2 && typeOfCode(codes[i]) != KING))
                return false;
        groupLength_[groups_] = leading;
        groupSize[groups_++] = leading == 2 ? TWO_KING_LEADS : THREE_MEN_LEADS;
        placed = leading;
    }
    while (placed < men) {
        // Men of one code stand together: each code makes one group.
        const int code = codes[placed];
        int length = 0;
        while (placed + length < men && codes[placed + length] == code)
            ++length;
        // A shorter run means that men of this code also stand elsewhere in the order, which would
        // split their group.
        if (length != occurrences[code]) return false;
        groupLength_[groups_] = length;
        groupSize[groups_++] = choose(64 - placed, length);
        placed += length;
    }

    // The order nibbles say how many groups are less significant than the leading group (and
    // than the second pawn group); the piece groups fill the other places in piece order.
    const int firstPieceGroup = secondPawnGroup_ ? 2 : 1;
    if (order < 0 || order >= groups_) return false;
    if (secondPawnGroup_ && (order2 < 0 || order2 >= groups_ || order2 == order)) return false;
    // With three groups, no second pawn group and order 1, the strides go to group 1, then the
    // leading group 0, then group 2.
    int nextPieceGroup = firstPieceGroup;
    std::uint64_t stride = 1;
    for (int step = 0; step < groups_; ++step) {
        int group = 0;
        if (step == order) {
            group = 0;
        } else if (secondPawnGroup_ && step == order2) {
            group = 1;
        } else {
            group = nextPieceGroup++;
        }
        if (group >= groups_) return false;
        // A group's stride is the product of the sizes of the less significant groups, so every
        // combination of group numbers gets its own index.
        stride_[group] = stride;
        stride *= groupSize[group];
    }
    size_ = stride;
    return size_ > 0;
}

std::uint64_t TableIndex::pawnlessLeadIndex(std::array<int, MOST_TABLE_MEN>& squares) const {
    const Tables& made = tables();
    // The first man is brought to files a to d and ranks 1 to 4. Each mirror moves every man, so
    // the position stays the same but for symmetry.
    if (fileOfSquare(squares[0]) >= 4)
        for (int i = 0; i < men_; ++i)
            squares[i] ^= 7;
    if (rankOfSquare(squares[0]) >= 4)
        for (int i = 0; i < men_; ++i)
            squares[i] ^= 56;
    const int leading = groupLength_[0];
    // The first man off the diagonal decides the reflection, and only if he belongs to the leading
    // group. The break keeps later men from undoing his choice.
    for (int i = 0; i < men_; ++i) {
        if (onDiagonal(squares[i])) continue;
        if (aboveDiagonal(squares[i]) && i < leading)
            for (int j = 0; j < men_; ++j)
                squares[j] = transposed(squares[j]);
        break;
    }
    const int a = squares[0];
    const int b = squares[1];
    if (leading == 2) {
        const int number = made.twoKings[made.triangle[a]][b];
        return number < 0 ? size_ : static_cast<std::uint64_t>(number);
    }
    const int c = squares[2];
    // Squares taken by earlier men are left out of the count: for squares 1, 5 and 9, b becomes 4
    // and c becomes 7, and the index is 0 + 4 * 62 + 7 = 255.
    const int bReduced = b - (b > a ? 1 : 0);
    const int cReduced = c - (c > a ? 1 : 0) - (c > b ? 1 : 0);
    const auto number = [](int value) { return static_cast<std::uint64_t>(value); };
    if (!onDiagonal(a)) return number(made.triangle[a] * 63 * 62 + bReduced * 62 + cReduced);
    const int aDiagonal = rankOfSquare(a);
    if (!onDiagonal(b))
        return SECOND_OFF_DIAGONAL +
               number(aDiagonal * 28 * 62 + made.belowDiagonal[b] * 62 + cReduced);
    // Leaving out the first man's square gives 0 to 6 here, and leaving out two gives 0 to 5 for
    // the third man.
    const int bDiagonal = rankOfSquare(b) - (b > a ? 1 : 0);
    if (!onDiagonal(c))
        return THIRD_OFF_DIAGONAL +
               number(aDiagonal * 7 * 28 + bDiagonal * 28 + made.belowDiagonal[c]);
    const int cDiagonal = rankOfSquare(c) - (c > a ? 1 : 0) - (c > b ? 1 : 0);
    return ALL_ON_DIAGONAL + number(aDiagonal * 7 * 6 + bDiagonal * 6 + cDiagonal);
}

std::uint64_t TableIndex::pawnLeadIndex(std::array<int, MOST_TABLE_MEN>& squares) const {
    const int k = leadingPawns_;
    int lead = 0;
    for (int i = 1; i < k; ++i)
        if (pawnTwist(squares[i]) > pawnTwist(squares[lead])) lead = i;
    std::swap(squares[0], squares[lead]);
    // Only files are mirrored, since pawns move in one direction. This comes before the sort
    // because it changes the twist of each pawn.
    if (fileOfSquare(squares[0]) >= 4)
        for (int i = 0; i < men_; ++i)
            squares[i] ^= 7;
    // The caller chose the slot by the leading pawn's file; a position of another slot has no
    // number here.
    if (fileOfSquare(squares[0]) != slot_) return size_;
    std::sort(squares.begin() + 1, squares.begin() + k,
              [](int x, int y) { return pawnTwist(x) > pawnTwist(y); });
    std::uint64_t index = tables().pawnStart[k][slot_][rankOfSquare(squares[0]) - 1];
    // With leading pawn a2 and the other on h2 this adds choose(46, 1) = 46, the last number
    // before the block of a3 starts at 47.
    for (int i = 1; i < k; ++i)
        index += choose(pawnTwist(squares[i]), k - i);
    return index;
}

std::uint64_t TableIndex::indexOf(std::array<int, MOST_TABLE_MEN>& squares) const {
    if (pawns_) {
        // Pawns stand on the second to the seventh rank in every position of a table.
        for (int i = 0; i < men_; ++i)
            if (typeOfCode(codes_[i]) == PAWN && (squares[i] < 8 || squares[i] >= 56)) return size_;
    }
    // This must run before the other groups are numbered, because it may mirror their squares too.
    const std::uint64_t lead = pawns_ ? pawnLeadIndex(squares) : pawnlessLeadIndex(squares);
    if (lead >= size_) return size_;
    std::uint64_t index = lead * stride_[0];
    int placed = groupLength_[0];
    for (int group = 1; group < groups_; ++group) {
        const int length = groupLength_[group];
        // Men of one group are alike, so sorting gives the same number whichever of them stands
        // where.
        std::sort(squares.begin() + placed, squares.begin() + placed + length);
        const bool pawnGroup = secondPawnGroup_ && group == 1;
        std::uint64_t number = 0;
        for (int i = 0; i < length; ++i) {
            const int square = squares[placed + i];
            // The square is counted among those the earlier groups left free, and a pawn's also
            // without the first rank. Two men on 10 and 20 with nobody below them give choose(10,
            // 1) + choose(20, 2) = 10 + 190 = 200.
            const int reduced = square - lowerAmong(squares, placed, square) - (pawnGroup ? 8 : 0);
            number += choose(reduced, i + 1);
        }
        index += number * stride_[group];
        placed += length;
    }
    return index < size_ ? index : size_;
}

}  // namespace korvalen::engine::full
