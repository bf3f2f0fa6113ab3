/*
 * Checks a sub-table's header and then finds single values in its compressed blocks without
 * unpacking them whole. readHeader fills the code and symbol tables, and place must supply the
 * three byte ranges before value is asked, unless the sub-table is single. A look-up goes from an
 * index entry to a block by way of the size table, passes over whole symbols in that block's bit
 * stream, and walks down the pairs of the last symbol to one value. Look-ups are const and only
 * read what readHeader and place left.
 */
#include "engine/full/tablebase/compressed_values.h"

namespace korvalen::engine::full {

namespace {

constexpr std::uint16_t LEAF = 0xfff;
// A block holds at most this many values, and so does every symbol.
constexpr std::uint32_t MOST_BLOCK_VALUES = 65536;
// Limits that no table of this format passes; a header beyond them is damaged.
constexpr int MOST_BLOCK_BITS = 24;
constexpr int MOST_INDEX_BITS = 40;
// Refilling in decodeBlock leaves at least 57 bits at hand, so even a code of this length can be
// compared whole.
constexpr int MOST_CODE_LENGTH = 32;
// As many symbols as the twelve bits of a symbol's part can number.
constexpr int MOST_SYMBOLS = 4096;

// Built byte by byte, so neither the machine's byte order nor the alignment of the address
// matters: 0x34 0x12 gives 0x1234.
std::uint32_t readU16(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}
std::uint32_t readU32(const unsigned char* at) {
    return readU16(at) | readU16(at + 2) << 16;
}

}  // namespace

bool CompressedValues::readHeader(ByteCursor& cursor, std::uint64_t size, int mostValue,
                                  std::string& problem) {
    flags_ = cursor.u8();
    if (single()) {
        singleValue_ = cursor.u8();
        if (singleValue_ > mostValue) {
            problem = "a sub-table's single value is out of range";
            return false;
        }
        return !cursor.overrun();
    }
    blockBits_ = cursor.u8();
    indexBits_ = cursor.u8();
    extra_ = cursor.u8();
    realBlocks_ = cursor.u32();
    maxLength_ = cursor.u8();
    minLength_ = cursor.u8();
    if (cursor.overrun()) return false;
    // The lower limits also keep later shifts in range: value shifts by indexBits_ - 1, and the
    // code bases are shifted by up to 64 - minLength_.
    if (blockBits_ < 1 || blockBits_ > MOST_BLOCK_BITS || indexBits_ < 1 ||
        indexBits_ > MOST_INDEX_BITS || realBlocks_ == 0 || minLength_ < 1 ||
        maxLength_ < minLength_ || maxLength_ > MOST_CODE_LENGTH) {
        problem = "a sub-table header holds impossible sizes";
        return false;
    }
    // Rounded up, so that a last, partial range has its entry too: 17 positions in ranges of 16
    // take 2 entries.
    indexEntries_ = (size + (std::uint64_t{1} << indexBits_) - 1) >> indexBits_;

    const int lengths = maxLength_ - minLength_ + 1;
    firstSymbol_.assign(lengths, 0);
    for (int i = 0; i < lengths; ++i)
        firstSymbol_[i] = cursor.u16();
    // The smallest code of each length, from the longest down: the codes of a length follow
    // those of the next longer one, halved.
    std::vector<std::uint64_t> base(lengths, 0);
    // The longest length keeps base 0. With lengths 1 and 2 and first symbols 2 and 0, two codes
    // have length 2 (00 and 01), so the base of length 1 is (0 + 2 - 0) / 2 = 1, and code 1 is
    // symbol 2.
    for (int i = lengths - 2; i >= 0; --i) {
        if (firstSymbol_[i] < firstSymbol_[i + 1]) {
            problem = "a sub-table's code is not canonical";
            return false;
        }
        base[i] = (base[i + 1] + firstSymbol_[i] - firstSymbol_[i + 1]) / 2;
        // A base must fit in its own length, or left-aligning it below would push bits out at the
        // top.
        if (base[i] >> (minLength_ + i) != 0) {
            problem = "a sub-table's code is not canonical";
            return false;
        }
    }
    alignedBase_.assign(lengths, 0);
    for (int i = 0; i < lengths; ++i)
        alignedBase_[i] = base[i] << (64 - minLength_ - i);
    if (!readSymbols(cursor, mostValue, problem)) return false;
    cursor.align(2);
    return !cursor.overrun();
}

bool CompressedValues::readSymbols(ByteCursor& cursor, int mostValue, std::string& problem) {
    const int symbols = cursor.u16();
    const unsigned char* table = cursor.skip(3 * static_cast<std::uint64_t>(symbols));
    if (table == nullptr) return false;
    if (symbols == 0 || symbols > MOST_SYMBOLS) {
        problem = "a sub-table has an impossible number of symbols";
        return false;
    }
    left_.assign(symbols, 0);
    right_.assign(symbols, 0);
    for (int i = 0; i < symbols; ++i) {
        // Three bytes hold two 12-bit parts, left first: 05 f0 ff gives left 5 and right fff, a
        // leaf of value 5.
        const unsigned char* bytes = table + 3 * i;
        left_[i] = static_cast<std::uint16_t>(bytes[0] | (bytes[1] & 15) << 8);
        right_[i] = static_cast<std::uint16_t>(bytes[1] >> 4 | bytes[2] << 4);
        const bool fits =
            right_[i] == LEAF ? left_[i] <= mostValue : left_[i] < symbols && right_[i] < symbols;
        if (!fits) {
            problem = "a sub-table's symbol is out of range";
            return false;
        }
    }
    for (std::uint32_t first : firstSymbol_)
        if (first > static_cast<std::uint32_t>(symbols)) {
            problem = "a sub-table's code names symbols it does not have";
            return false;
        }
    count_.assign(symbols, 0);
    std::vector<std::uint8_t> state(symbols, 0);
    for (int i = 0; i < symbols; ++i) {
        if (!countValues(i, state)) {
            problem = "a sub-table's symbols loop or grow beyond a block";
            return false;
        }
    }
    return true;
}

// Goes depth first and keeps a symbol OPEN while its parts are counted, so meeting an open one
// means that it contains itself. A COUNTED symbol returns at once, so a part shared by many pairs
// is worked out once.
bool CompressedValues::countValues(int symbol, std::vector<std::uint8_t>& state) {
    enum : std::uint8_t { UNSEEN, OPEN, COUNTED };
    if (state[symbol] == COUNTED) return true;
    if (state[symbol] == OPEN) return false;
    state[symbol] = OPEN;
    std::uint32_t count = 1;
    if (right_[symbol] != LEAF) {
        if (!countValues(left_[symbol], state) || !countValues(right_[symbol], state)) return false;
        count = count_[left_[symbol]] + count_[right_[symbol]];
        if (count > MOST_BLOCK_VALUES) return false;
    }
    count_[symbol] = count;
    state[symbol] = COUNTED;
    return true;
}

// The table stores one less than the number, so 16 bits cover 1 to 65536 and no block is empty.
std::uint32_t CompressedValues::blockValues(std::uint32_t block) const {
    return readU16(sizeTable_ + 2 * static_cast<std::size_t>(block)) + 1;
}

bool CompressedValues::value(std::uint64_t index, int& value) const {
    if (single()) {
        value = singleValue_;
        return true;
    }
    // With indexBits_ 4, index 19 takes entry 1 and lies 3 into its range. If the entry says block
    // 5, offset 2, the position is 3 - 8 + 2 = -3, and stepping back over a block 4 of 10 values
    // makes it 7.
    const unsigned char* entry = indexTable_ + 6 * (index >> indexBits_);
    std::uint32_t block = readU32(entry);
    const std::int64_t half = std::int64_t{1} << (indexBits_ - 1);
    const std::int64_t within =
        static_cast<std::int64_t>(index & ((std::uint64_t{1} << indexBits_) - 1));
    // The entry finds the middle of its range; the position lies up to half a range away.
    std::int64_t position = within - half + readU16(entry + 4);
    // The middle of the last range may lie in one of the extra blocks past the real ones.
    if (block >= realBlocks_ + extra_) return false;
    while (position < 0) {
        if (block == 0) return false;
        --block;
        position += blockValues(block);
    }
    while (position >= blockValues(block)) {
        position -= blockValues(block);
        if (++block >= realBlocks_ + extra_) return false;
    }
    // Extra blocks have entries in the size table but no bytes in data_.
    if (block >= realBlocks_) return false;
    return decodeBlock(block, static_cast<std::uint32_t>(position), value);
}

bool CompressedValues::decodeBlock(std::uint32_t block, std::uint32_t position, int& value) const {
    const std::size_t blockBytes = std::size_t{1} << blockBits_;
    const unsigned char* next = data_ + block * blockBytes;
    const unsigned char* end = next + blockBytes;
    const std::uint64_t blockBits = 8 * static_cast<std::uint64_t>(blockBytes);
    std::uint64_t used = 0;
    // The next bits of the block, left-aligned; `held` of them are real.
    std::uint64_t bits = 0;
    int held = 0;
    // Past the block's end zeros are fed in, so the next block's bytes are never taken for this
    // one's.
    const auto refill = [&] {
        while (held <= 56) {
            const std::uint64_t byte = next < end ? *next++ : 0;
            bits |= byte << (56 - held);
            held += 8;
        }
    };
    refill();
    int symbol = 0;
    for (;;) {
        int length = 0;
        // Shorter codes are numerically larger, so the first base not above the bits gives the
        // length. The last base is 0, which ends the loop.
        while (bits < alignedBase_[length])
            ++length;
        const std::uint64_t offset = (bits - alignedBase_[length]) >> (64 - minLength_ - length);
        const std::uint64_t number = firstSymbol_[length] + offset;
        if (number >= count_.size()) return false;
        symbol = static_cast<int>(number);
        if (position < count_[symbol]) break;
        position -= count_[symbol];
        const int codeBits = minLength_ + length;
        used += static_cast<std::uint64_t>(codeBits);
        if (used > blockBits) return false;
        bits <<= codeBits;
        held -= codeBits;
        refill();
    }
    // The position stays below the symbol's count on the way down: if the left part stands for 3
    // values, position 4 becomes position 1 of the right part.
    while (right_[symbol] != LEAF) {
        const int first = left_[symbol];
        if (position < count_[first]) {
            symbol = first;
        } else {
            position -= count_[first];
            symbol = right_[symbol];
        }
    }
    value = left_[symbol];
    return true;
}

}  // namespace korvalen::engine::full
