#pragma once
// The values of one sub-table, compressed: a grammar of pair symbols (each symbol a value, or
// two symbols one after the other), a canonical prefix code of the symbols (longer codes
// numerically smaller, read most significant bit first) cut into blocks of a fixed size, a
// size table with the number of values in each block, and an index table that finds the block
// of every 2^idxbits-th position. A sub-table whose positions all hold one value stores only
// that value.
//
// The header is read when the file is opened, and every number in it checked; a look-up that
// the header's numbers would take out of the file's bytes fails instead.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/full/tablebase/byte_cursor.h"

namespace korvalen::engine::full {

class CompressedValues {
public:
    // Header flags: every position holds one value.
    static constexpr int SINGLE_VALUE = 0x80;

    // Reads the header at the cursor for a sub-table of `size` positions whose values are at
    // most `mostValue`; false with `problem` saying what is wrong.
    bool readHeader(ByteCursor& cursor, std::uint64_t size, int mostValue, std::string& problem);
    int flags() const { return flags_; }
    bool single() const { return (flags_ & SINGLE_VALUE) != 0; }

    // The parts after the headers, placed by the file in its order: the index table, the size
    // table, the blocks.
    std::uint64_t indexTableBytes() const { return single() ? 0 : 6 * indexEntries_; }
    std::uint64_t sizeTableBytes() const { return single() ? 0 : 2 * (realBlocks_ + extra_); }
    std::uint64_t dataBytes() const { return single() ? 0 : realBlocks_ << blockBits_; }
    void place(const unsigned char* indexTable, const unsigned char* sizeTable,
               const unsigned char* data) {
        indexTable_ = indexTable;
        sizeTable_ = sizeTable;
        data_ = data;
    }

    // The value stored for the position of that index (below the size); false when the file's
    // numbers lead nowhere.
    bool value(std::uint64_t index, int& value) const;

private:
    bool readSymbols(ByteCursor& cursor, int mostValue, std::string& problem);
    // The number of values symbol `symbol` stands for, found from its parts; false for a
    // grammar that loops or grows beyond any block.
    bool countValues(int symbol, std::vector<std::uint8_t>& state);
    std::uint32_t blockValues(std::uint32_t block) const;
    bool decodeBlock(std::uint32_t block, std::uint32_t position, int& value) const;

    int flags_ = 0;
    int singleValue_ = 0;
    int blockBits_ = 0;  // a block has 2^blockBits_ bytes
    int indexBits_ = 0;
    std::uint32_t extra_ = 0;
    std::uint64_t realBlocks_ = 0;
    std::uint64_t indexEntries_ = 0;
    int minLength_ = 0;
    int maxLength_ = 0;
    // Per code length from minLength_: the first symbol number and the smallest code, the code
    // left-aligned in 64 bits.
    std::vector<std::uint32_t> firstSymbol_;
    std::vector<std::uint64_t> alignedBase_;
    // Per symbol: its two parts (right LEAF for a value, held in left) and its number of values.
    std::vector<std::uint16_t> left_;
    std::vector<std::uint16_t> right_;
    std::vector<std::uint32_t> count_;
    const unsigned char* indexTable_ = nullptr;
    const unsigned char* sizeTable_ = nullptr;
    const unsigned char* data_ = nullptr;
};

}  // namespace korvalen::engine::full
