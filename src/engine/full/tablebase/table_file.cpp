/*
 * Opens a Syzygy table file, checks it against the material the caller expects, and answers WDL
 * and DTZ lookups from it. Parsing walks the mapped bytes once from front to back, and the order
 * matters: the piece orders give each sub-table its index, whose size the value headers need, and
 * those headers give the lengths of the parts after them. A lookup turns squares into an index,
 * the index into a stored number, and that number into a result. The maps point straight into the
 * mapped file, so they are valid only as long as the TableFile lives.
 */
#include "engine/full/tablebase/table_file.h"

namespace korvalen::engine::full {

namespace {

constexpr std::uint32_t WDL_MAGIC = 0x5d23e871;
constexpr std::uint32_t DTZ_MAGIC = 0xa50c66d7;
// A complete file ends in a 16-byte checksum after parts padded to 64 bytes.
constexpr std::size_t CHECKSUM_BYTES = 16;
constexpr std::size_t PART_ALIGNMENT = 64;

// Info byte and sub-table flags.
constexpr int SPLIT = 0x01;
constexpr int HAS_PAWNS = 0x02;
constexpr int INFO_UNUSED = 0x0c;
constexpr int STORES_BLACK = 0x01;
constexpr int MAPPED = 0x02;
constexpr int WINS_IN_PLIES = 0x04;
constexpr int LOSSES_IN_PLIES = 0x08;
constexpr int WIDE_MAP = 0x10;

// Stored WDL values run from 0 to 4; wdl() subtracts 2 to get -2 to 2.
constexpr int MOST_WDL_VALUE = 4;
constexpr int MOST_DTZ_VALUE = 4095;

// Which of the four maps serves a result.
int mapOf(int wdl) {
    // The maps stand as win, loss, cursed win, blessed loss, which is not the order of the values.
    // A draw must not come here: it would be given the map of blessed losses.
    switch (wdl) {
        case 2:
            return 0;
        case -2:
            return 1;
        case 1:
            return 2;
        default:
            return 3;
    }
}

// Whether the men of the piece order are the material's.
bool sameMaterial(const std::array<int, MOST_TABLE_MEN>& codes, int men, const Material& material) {
    std::array<std::array<int, PIECE_TYPES>, 2> counts{};
    for (int i = 0; i < men; ++i) {
        // Codes without a piece type are turned away before they serve as array subscripts.
        if ((codes[i] & 7) == 0 || (codes[i] & 7) > KING_CODE) return false;
        ++counts[sideOfCode(codes[i])][typeOfCode(codes[i])];
    }
    for (const Side side : {WHITE_SIDE, BLACK_SIDE})
        for (int type = PAWN; type <= KING; ++type)
            if (counts[side][type] != material.count(side, static_cast<PieceType>(type)))
                return false;
    return true;
}

// The sentence for a part that could not be read: the file ended inside it, or it holds
// numbers no table has.
bool refuse(const ByteCursor& cursor, std::string& problem) {
    // An overrun outranks a problem already named, since numbers read beyond the end say nothing
    // about the file. readMaps names no problem, so its failure is told as a cut too.
    problem = cursor.overrun() || problem.empty() ? "is cut short (its parts run past its end)"
                                                  : "is damaged (" + problem + ")";
    return false;
}

}  // namespace

std::unique_ptr<TableFile> TableFile::open(const std::string& path, const Material& material,
                                           TableKind kind, std::string& problem) {
    std::unique_ptr<TableFile> table(new TableFile());
    if (!table->file_.open(path, problem) || !table->parse(material, kind, problem)) return nullptr;
    return table;
}

bool TableFile::parse(const Material& material, TableKind kind, std::string& problem) {
    const std::size_t size = file_.size();
    ByteCursor cursor(file_.data(), size);
    const std::uint32_t magic = cursor.u32();
    // A file too short to hold the magic is reported as cut, not as the wrong kind.
    if (cursor.overrun()) return refuse(cursor, problem);
    if (magic != (kind == TableKind::WDL ? WDL_MAGIC : DTZ_MAGIC)) {
        problem = "is not a Syzygy table of this kind (its magic number differs)";
        return false;
    }
    // Lengths such as 80 or 144 pass. The test also guarantees at least 16 bytes, so the
    // subtraction in the last check cannot wrap around.
    if (size % PART_ALIGNMENT != CHECKSUM_BYTES) {
        problem = "is cut or damaged (its length is not that of a complete table)";
        return false;
    }
    const int info = cursor.u8();
    // An info byte of 0x52 means five men, with pawns, not split.
    men_ = info >> 4;
    pawns_ = (info & HAS_PAWNS) != 0;
    const bool split = (info & SPLIT) != 0;
    // A WDL file has to be split exactly when the two sides differ in material; for a DTZ file the
    // split bit is not checked and one side is stored.
    if ((info & INFO_UNUSED) != 0 || men_ != material.men() || pawns_ != material.hasPawns() ||
        (kind == TableKind::WDL && split == material.symmetric())) {
        problem = "is not the table its name says (its header names other material)";
        return false;
    }
    slots_ = pawns_ ? MOST_SLOTS : 1;
    sidesStored_ = kind == TableKind::WDL && split ? 2 : 1;
    if (!readPieceOrders(cursor, material, problem)) return false;

    const int tables = slots_ * sidesStored_;
    const int mostValue = kind == TableKind::WDL ? MOST_WDL_VALUE : MOST_DTZ_VALUE;
    for (int i = 0; i < tables; ++i) {
        SubTable& table = subTables_[i];
        if (!table.values.readHeader(cursor, table.index.size(), mostValue, problem))
            return refuse(cursor, problem);
    }
    if (kind == TableKind::DTZ) {
        for (int i = 0; i < tables; ++i)
            if (!readMaps(cursor, subTables_[i])) return refuse(cursor, problem);
        cursor.align(2);
    }
    // The index tables of all sub-tables come first, then all size tables, then the data, so the
    // pointers wait here until a sub-table's three parts are known.
    std::array<const unsigned char*, 2 * MOST_SLOTS> indexTables{};
    std::array<const unsigned char*, 2 * MOST_SLOTS> sizeTables{};
    for (int i = 0; i < tables; ++i)
        indexTables[i] = cursor.skip(subTables_[i].values.indexTableBytes());
    for (int i = 0; i < tables; ++i)
        sizeTables[i] = cursor.skip(subTables_[i].values.sizeTableBytes());
    cursor.align(PART_ALIGNMENT);
    for (int i = 0; i < tables; ++i) {
        const unsigned char* data = cursor.skip(subTables_[i].values.dataBytes());
        cursor.align(PART_ALIGNMENT);
        subTables_[i].values.place(indexTables[i], sizeTables[i], data);
    }
    // This decides whether the pointers placed above count: on failure open drops the whole table
    // along with them.
    if (cursor.overrun()) return refuse(cursor, problem);
    if (cursor.offset() != size - CHECKSUM_BYTES) {
        problem = "is damaged (its parts do not add up to its length)";
        return false;
    }
    return true;
}

bool TableFile::readPieceOrders(ByteCursor& cursor, const Material& material,
                                std::string& problem) {
    const bool bothPawns =
        material.count(WHITE_SIDE, PAWN) > 0 && material.count(BLACK_SIDE, PAWN) > 0;
    // The second order byte, which places the second pawn group, is there only when both sides
    // have pawns.
    const int orderBytes = bothPawns ? 2 : 1;
    for (int slot = 0; slot < slots_; ++slot) {
        std::array<int, 2> orders{};
        for (int i = 0; i < orderBytes; ++i)
            orders[i] = cursor.u8();
        std::array<int, MOST_TABLE_MEN> pieces{};
        for (int i = 0; i < men_; ++i)
            pieces[i] = cursor.u8();
        if (cursor.overrun()) {
            problem = "is cut short (in its header)";
            return false;
        }
        for (int side = 0; side < sidesStored_; ++side) {
            // The first sub-table of a slot reads the low nibbles, the second the high ones.
            const int shift = 4 * side;
            std::array<int, MOST_TABLE_MEN> codes{};
            // The shift binds before the mask: a byte 0xE6 gives 6 to the first sub-table and 14
            // to the second.
            for (int i = 0; i < men_; ++i)
                codes[i] = pieces[i] >> shift & 15;
            const int order = orders[0] >> shift & 15;
            const int order2 = bothPawns ? orders[1] >> shift & 15 : -1;
            // subTable() finds its entry by the same formula, so the two must change together.
            TableIndex& index = subTables_[slot * sidesStored_ + side].index;
            if (!sameMaterial(codes, men_, material) ||
                !index.build(codes, men_, order, order2, slot)) {
                problem = "is damaged (a piece order does not fit its material)";
                return false;
            }
        }
    }
    cursor.align(2);
    return true;
}

bool TableFile::readMaps(ByteCursor& cursor, SubTable& table) {
    // dtz() tests the same two conditions before it uses the maps, which stay empty here.
    if (table.values.single() || (table.values.flags() & MAPPED) == 0) return true;
    table.wideMaps = (table.values.flags() & WIDE_MAP) != 0;
    if (table.wideMaps) cursor.align(2);
    for (ValueMap& map : table.maps) {
        // Each map is a count followed by its entries: a wide map of 3 entries takes 2 + 6 = 8
        // bytes.
        map.count = table.wideMaps ? cursor.u16() : cursor.u8();
        map.values = cursor.skip(static_cast<std::uint64_t>(map.count) * (table.wideMaps ? 2 : 1));
    }
    return !cursor.overrun();
}

bool TableFile::wdl(int slot, Side toMove, std::array<int, MOST_TABLE_MEN>& squares,
                    int& wdl) const {
    const SubTable& table = subTable(slot, toMove);
    // indexOf mirrors and sorts the squares in place, so the caller's array may no longer hold the
    // position it passed. An index equal to size() means that the position has no number.
    const std::uint64_t index = table.index.indexOf(squares);
    int value = 0;
    if (index >= table.index.size() || !table.values.value(index, value)) return false;
    wdl = value - 2;
    return true;
}

Side TableFile::storedSide(int slot) const {
    return (subTables_[slot].values.flags() & STORES_BLACK) != 0 &&
                   !subTables_[slot].values.single()
               ? BLACK_SIDE
               : WHITE_SIDE;
}

// The caller passes the WDL value as seen by the side storedSide() names: it selects the map, the
// unit of the stored number and the sign of the answer.
bool TableFile::dtz(int slot, std::array<int, MOST_TABLE_MEN>& squares, int wdl, int& dtz) const {
    const SubTable& table = subTables_[slot];
    const std::uint64_t index = table.index.indexOf(squares);
    int stored = 0;
    if (index >= table.index.size() || !table.values.value(index, stored)) return false;
    const int flags = table.values.flags();
    if ((flags & MAPPED) != 0 && !table.values.single()) {
        const ValueMap& map = table.maps[mapOf(wdl)];
        if (stored >= map.count) return false;
        // Wide entries have the low byte first: 0x2c, 0x01 gives 300.
        stored = table.wideMaps ? map.values[2 * stored] | map.values[2 * stored + 1] << 8
                                : map.values[stored];
    }
    // A stored 4 is 5 plies when the flag says plies and 9 when it does not. Cursed wins and
    // blessed losses ignore the flags and start at 101: a stored 3 gives 107 or -107.
    switch (wdl) {
        case 2:
            dtz = (flags & WINS_IN_PLIES) != 0 ? 1 + stored : 1 + 2 * stored;
            break;
        case -2:
            dtz = -((flags & LOSSES_IN_PLIES) != 0 ? 1 + stored : 1 + 2 * stored);
            break;
        case 1:
            dtz = 101 + 2 * stored;
            break;
        default:
            dtz = -(101 + 2 * stored);
            break;
    }
    return true;
}

}  // namespace korvalen::engine::full
