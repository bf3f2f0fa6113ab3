/*
 * Turns the 16-byte entries of a Polyglot book into positions, moves and weights, and back into
 * bytes. A read fills one vector sorted by key, which the binary search for a position's entries
 * relies on. The moves stay packed there until a caller decodes them, because telling castling
 * from an ordinary move needs the board of that position.
 */
#include "engine/book/polyglot_book.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "logic/board.h"
#include "logic/move_text.h"
#include "logic/types.h"

namespace korvalen::engine::book {

namespace {

// Each step shifts the value up a byte and adds the next, so 0x12 0x34 gives 0x1234 whatever the
// byte order of the machine. A count above 8 would push the first bytes out.
std::uint64_t bigEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The king's destination when a Polyglot move from `from` to `to` is castling, else `to`.
int castlingDestination(int from, int to, const logic::Board& board) {
    const logic::Piece* mover = board.pieceOn(static_cast<logic::Square>(from));
    if (mover == nullptr || mover->kind() != logic::KING) return to;
    // Squares 4 and 60 are e1 and e8. With a king on 4, a destination of 7 becomes 6 and one of 0
    // becomes 2; a destination already written as 6 passes through unchanged.
    const bool homeSquare = from == 4 || from == 60;
    if (!homeSquare || logic::rankOf(to) != logic::rankOf(from)) return to;
    if (logic::fileOf(to) == 7) return from + 2;  // king takes the h-rook: short castling
    if (logic::fileOf(to) == 0) return from - 2;  // king takes the a-rook: long castling
    return to;
}

// Polyglot numbers the promotion pieces from 1: knight, bishop, rook, queen; 0 is none.
int promotionKind(std::uint16_t move) {
    static constexpr std::array<int, 5> promotionKinds = {0, logic::KNIGHT, logic::BISHOP,
                                                          logic::ROOK, logic::QUEEN};
    // Three bits can hold 5 to 7, past the end of the table, so those values count as no
    // promotion.
    const int promotion = (move >> 12) & 7;
    return promotion < 5 ? promotionKinds[promotion] : 0;
}

}  // namespace

std::array<unsigned char, PolyglotBook::ENTRY_SIZE> encodePolyglotEntry(
    const PolyglotEntry& entry) {
    std::array<unsigned char, PolyglotBook::ENTRY_SIZE> bytes{};
    for (int i = 0; i < 8; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(entry.key >> (56 - 8 * i));
    bytes[8] = static_cast<unsigned char>(entry.move >> 8);
    bytes[9] = static_cast<unsigned char>(entry.move);
    bytes[10] = static_cast<unsigned char>(entry.weight >> 8);
    bytes[11] = static_cast<unsigned char>(entry.weight);
    return bytes;
}

PolyglotEntry decodePolyglotEntry(const unsigned char* bytes) {
    PolyglotEntry entry;
    entry.key = bigEndian(bytes, 8);
    entry.move = static_cast<std::uint16_t>(bigEndian(bytes + 8, 2));
    entry.weight = static_cast<std::uint16_t>(bigEndian(bytes + 10, 2));
    return entry;
}

bool PolyglotBook::read(const std::string& path, std::string& error) {
    // Cleared before the file is opened, so a failed open leaves no entries of an earlier book.
    entries_.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    std::array<unsigned char, ENTRY_SIZE> bytes;
    std::size_t read = 0;
    // Stops one entry past the limit, which ends the reading of an endless device and lets the
    // check below tell too large from exactly full.
    while (entries_.size() <= MOST_ENTRIES &&
           (read = std::fread(bytes.data(), 1, bytes.size(), file)) == bytes.size())
        entries_.push_back(decodePolyglotEntry(bytes.data()));
    // The error flag has to be taken before the file is closed.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // After a whole number of entries the last read returns 0; a file of 40 bytes gives two
    // entries and then 8 bytes, and is refused.
    if (failed || read != 0 || entries_.size() > MOST_ENTRIES) {
        if (failed) {
            error = "cannot read " + path;
        } else if (entries_.size() > MOST_ENTRIES) {
            error = path + " is larger than any Polyglot book";
        } else {
            error = path + " is not a Polyglot book: its length is not a multiple of 16";
        }
        entries_.clear();
        return false;
    }
    // Books are sorted by key already; sorting again makes the lookup safe for any file.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
    return true;
}

std::span<const PolyglotEntry> PolyglotBook::entriesFor(std::uint64_t key) const {
    auto first = std::lower_bound(
        entries_.begin(), entries_.end(), key,
        [](const PolyglotEntry& entry, std::uint64_t wanted) { return entry.key < wanted; });
    auto last = first;
    while (last != entries_.end() && last->key == key)
        ++last;
    // An unknown key gives an empty span. The span points into the vector, so the next read or
    // clear invalidates it.
    return {first, last};
}

PolyglotMove decodePolyglotMove(std::uint16_t move, const logic::Board& board) {
    // Bits 0 to 5 are the destination, 6 to 11 the origin: 19772 is 4 * 4096 + 52 * 64 + 60, e7e8
    // with a queen.
    const int to = move & 63;
    const int from = (move >> 6) & 63;
    return {static_cast<logic::Square>(from),
            static_cast<logic::Square>(castlingDestination(from, to, board)), promotionKind(move)};
}

std::string polyglotFileMoveText(std::uint16_t move) {
    return logic::writeMoveText(static_cast<logic::Square>((move >> 6) & 63),
                                static_cast<logic::Square>(move & 63), promotionKind(move));
}

std::string polyglotMoveText(std::uint16_t move, const logic::Board& board) {
    const PolyglotMove decoded = decodePolyglotMove(move, board);
    return logic::writeMoveText(decoded.from, decoded.to, decoded.promotion);
}

}  // namespace korvalen::engine::book
