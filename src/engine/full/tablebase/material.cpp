#include "engine/full/tablebase/material.h"

namespace korvalen::engine::full {

namespace {

// The order of the letters of a side's name, strongest first.
constexpr PieceType NAME_ORDER[] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN};
constexpr char LETTER[PIECE_TYPES] = {'P', 'N', 'B', 'R', 'Q', 'K'};

// The position of the letter in NAME_ORDER, or -1.
int nameRank(char letter) {
    for (int i = 0; i < 5; ++i)
        if (LETTER[NAME_ORDER[i]] == letter) return i;
    return -1;
}

}  // namespace

Material Material::of(const Position& position) {
    Material material;
    for (const Side side : {WHITE_SIDE, BLACK_SIDE})
        for (int type = PAWN; type <= KING; ++type)
            material.counts_[side][type] =
                countBits(position.pieces(side, static_cast<PieceType>(type)));
    return material;
}

std::optional<Material> Material::fromName(std::string_view name) {
    const std::size_t split = name.find('v');
    if (split == std::string_view::npos) return std::nullopt;
    Material material;
    for (const Side side : {WHITE_SIDE, BLACK_SIDE}) {
        const std::string_view text =
            side == WHITE_SIDE ? name.substr(0, split) : name.substr(split + 1);
        if (text.empty() || text[0] != 'K') return std::nullopt;
        material.counts_[side][KING] = 1;
        int lastRank = 0;
        for (const char letter : text.substr(1)) {
            const int rank = nameRank(letter);
            if (rank < lastRank) return std::nullopt;
            lastRank = rank;
            ++material.counts_[side][NAME_ORDER[rank]];
        }
    }
    // A name that writes the weaker side first is no table's name.
    if (material.men() > MOST_TABLE_MEN || !material.whiteLeads()) return std::nullopt;
    if (material.name() != name) return std::nullopt;
    return material;
}

int Material::men(Side side) const {
    int total = 0;
    for (const int count : counts_[side])
        total += count;
    return total;
}

Material Material::swapped() const {
    Material other;
    other.counts_[WHITE_SIDE] = counts_[BLACK_SIDE];
    other.counts_[BLACK_SIDE] = counts_[WHITE_SIDE];
    return other;
}

int Material::compareSides() const {
    if (men(WHITE_SIDE) != men(BLACK_SIDE)) return men(WHITE_SIDE) - men(BLACK_SIDE);
    // With equally many men the names are equally long: the first difference, letter by letter
    // from the strongest, is the first piece type whose counts differ.
    for (const PieceType type : NAME_ORDER)
        if (counts_[WHITE_SIDE][type] != counts_[BLACK_SIDE][type])
            return counts_[WHITE_SIDE][type] - counts_[BLACK_SIDE][type];
    return 0;
}

std::string Material::sideName(Side side) const {
    std::string text(static_cast<std::size_t>(counts_[side][KING]), 'K');
    for (const PieceType type : NAME_ORDER)
        text.append(static_cast<std::size_t>(counts_[side][type]), LETTER[type]);
    return text;
}

std::string Material::name() const {
    return sideName(WHITE_SIDE) + 'v' + sideName(BLACK_SIDE);
}

std::uint32_t Material::key() const {
    std::uint32_t key = 0;
    for (const Side side : {WHITE_SIDE, BLACK_SIDE})
        for (int type = PAWN; type < KING; ++type)
            key = key << 3 | static_cast<std::uint32_t>(counts_[side][type] & 7);
    return key;
}

}  // namespace korvalen::engine::full
