#pragma once
// One file of a table, mapped and checked: a WDL file (win, draw or loss for both sides to
// move) or a DTZ file (the distance to the next capture or pawn move, for one side to move). It
// holds a sub-table per side to move (WDL files of unlike sides) and per file slot (four for
// tables with pawns: the leading pawn's file, a/h to d/e), each with its numbering of positions
// and its compressed values; a DTZ sub-table may map its values through four lists, one per
// result.
//
// Opening checks the magic, the info byte against the table's material, every piece order,
// every header, and that the parts of the file add up to its length: a file that is cut,
// damaged or not a table of this format is refused with a sentence saying why, and nothing is
// ever read past its end.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/full/tablebase/compressed_values.h"
#include "engine/full/tablebase/mapped_file.h"
#include "engine/full/tablebase/material.h"
#include "engine/full/tablebase/table_index.h"

namespace korvalen::engine::full {

enum class TableKind { WDL, DTZ };

class TableFile {
public:
    static constexpr int MOST_SLOTS = 4;

    // The file at `path` of the table of `material` (its first side as white), or nullptr with
    // `problem` saying what is wrong with it.
    static std::unique_ptr<TableFile> open(const std::string& path, const Material& material,
                                           TableKind kind, std::string& problem);

    bool pawns() const { return pawns_; }
    // The code of the leading pawns in every slot: the colour with fewer pawns, white on a tie.
    int leadingPawnCode() const { return subTables_[0].index.code(0); }

    // The WDL value (-2 to 2) of the position on `squares` (in the piece order of the
    // sub-table's index, `indexFor`) for white or black to move; false when the file's numbers
    // lead nowhere.
    const TableIndex& indexFor(int slot, Side toMove) const { return subTable(slot, toMove).index; }
    bool wdl(int slot, Side toMove, std::array<int, MOST_TABLE_MEN>& squares, int& wdl) const;

    // DTZ files: the side whose moves the slot's sub-table holds.
    Side storedSide(int slot) const;
    // The DTZ in plies of the position on `squares` in the stored side's sub-table, whose WDL
    // value (not a draw) is `wdl`.
    bool dtz(int slot, std::array<int, MOST_TABLE_MEN>& squares, int wdl, int& dtz) const;

private:
    struct ValueMap {
        const unsigned char* values = nullptr;
        int count = 0;
    };
    struct SubTable {
        TableIndex index;
        CompressedValues values;
        // DTZ: per result (win, loss, cursed win, blessed loss), when the values are mapped.
        std::array<ValueMap, 4> maps{};
        bool wideMaps = false;
    };

    bool parse(const Material& material, TableKind kind, std::string& problem);
    bool readPieceOrders(ByteCursor& cursor, const Material& material, std::string& problem);
    bool readMaps(ByteCursor& cursor, SubTable& table);
    const SubTable& subTable(int slot, Side toMove) const {
        return subTables_[slot * sidesStored_ + (sidesStored_ == 2 ? toMove : 0)];
    }

    MappedFile file_;
    bool pawns_ = false;
    int slots_ = 1;
    int sidesStored_ = 1;  // two for a split WDL file
    int men_ = 0;
    std::array<SubTable, 2 * MOST_SLOTS> subTables_{};
};

}  // namespace korvalen::engine::full
