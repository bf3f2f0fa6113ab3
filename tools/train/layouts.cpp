#include "layouts.h"

namespace korvalen::train {

namespace {

struct NamedLayout {
    const char* name;
    // Eight ranks of four buckets, rank 8 first, each a digit or letter (a = 10), a blank
    // between ranks.
    const char* ranks;
};

// "4": the castled corner, the centre of the first two ranks, the ranks of a king that has
// stepped out, and the far half of the board, where kings stand in endings.
// "8": the first two ranks each in halves (the wing a king castles to and the centre), then a
// bucket for each rank up to the fifth, and one for the far ranks.
// "16": every square of the first two ranks has a bucket of its own, the next two ranks one for
// each pair of files, and the king's advance further is told rank by rank.
constexpr NamedLayout LAYOUTS[] = {
    {"1", "0000 0000 0000 0000 0000 0000 0000 0000"},
    {"4", "3333 3333 3333 3333 2222 2222 0011 0011"},
    {"8", "7777 7777 7777 6666 5555 4444 2233 0011"},
    {"16", "ffff eeee dddd cccc aabb 8899 4567 0123"},
};

int digitValue(char digit) {
    return digit <= '9' ? digit - '0' : digit - 'a' + 10;
}

}  // namespace

std::optional<engine::full::KingBuckets> namedLayout(const std::string& name) {
    for (const NamedLayout& layout : LAYOUTS) {
        if (name != layout.name) continue;
        engine::full::KingBuckets buckets;
        buckets.mirrored = true;
        int highest = 0;
        for (int row = 0; row < 8; ++row) {
            const int rank = 7 - row;
            for (int file = 0; file < 4; ++file) {
                const int bucket = digitValue(layout.ranks[row * 5 + file]);
                buckets.ofSquare[rank * 8 + file] = static_cast<std::uint8_t>(bucket);
                buckets.ofSquare[rank * 8 + (7 - file)] = static_cast<std::uint8_t>(bucket);
                if (bucket > highest) highest = bucket;
            }
        }
        buckets.count = highest + 1;
        return buckets;
    }
    return std::nullopt;
}

std::string layoutNames() {
    std::string names;
    for (const NamedLayout& layout : LAYOUTS)
        names += (names.empty() ? "" : ", ") + std::string(layout.name);
    return names;
}

}  // namespace korvalen::train
