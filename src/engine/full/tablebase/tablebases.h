#pragma once
// The Syzygy tables of the folders of a path, found by their names when the path is given and
// opened on first use, each file once, by whichever thread needs it first; any number of
// threads may look positions up at once. A file that cannot be used is told once (takeProblems)
// and its material is then missing, as if it had never been found.
//
// These look-ups read the raw tables: a WDL value assumes no en-passant capture and may be too
// low where a capture is at least as good (probe.h resolves both); a DTZ value is only
// meaningful where no capture or pawn move is the best move.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/full/board/position.h"
#include "engine/full/tablebase/material.h"
#include "engine/full/tablebase/table_file.h"

namespace korvalen::engine::full {

// Between the folders of a path.
#if defined(_WIN32)
inline constexpr char TABLEBASE_PATH_SEPARATOR = ';';
#else
inline constexpr char TABLEBASE_PATH_SEPARATOR = ':';
#endif

class Tablebases {
public:
    // Finds the tables in the folders of `path`, the first folder that has a file winning;
    // opens none of them. An empty path, or "<empty>", finds none.
    explicit Tablebases(const std::string& path);
    ~Tablebases();
    Tablebases(const Tablebases&) = delete;
    Tablebases& operator=(const Tablebases&) = delete;

    // Materials with a WDL file, and how many of them have a DTZ file too.
    int tables() const { return tables_; }
    int dtzTables() const { return dtzTables_; }
    // The most men of any table found; 0 when none was.
    int largestMen() const { return largestMen_; }
    // The materials with a WDL file, their first side as white.
    std::vector<Material> materials() const;
    // "Found 35 tablebases (35 with DTZ)".
    std::string summary() const;

    // The raw WDL value (-2 to 2, for the side to move) of a position without castling rights;
    // false when its table is missing or cannot be used. Bare kings are a draw.
    bool tableWdl(const Position& position, int& wdl) const;
    enum class DtzLookup { FOUND, OTHER_SIDE, MISSING };
    // The raw DTZ in plies of a position whose WDL value `wdl` is not a draw: OTHER_SIDE when the
    // file holds only the other side to move.
    DtzLookup tableDtz(const Position& position, int wdl, int& dtz) const;

    // The sentences about files that could not be used since the last call, each file once.
    std::vector<std::string> takeProblems() const;

private:
    struct Table;
    // The position as a table sees it: its men by piece code, the stronger side as white.
    struct Seen {
        const Table* table = nullptr;
        std::array<Bitboard, 16> byCode{};
        Side toMove = WHITE_SIDE;
    };

    void addFolder(const std::string& folder);
    bool see(const Position& position, Seen& seen) const;
    const TableFile* fileOf(const Table& table, TableKind kind) const;
    // The slot of the position and its squares in the slot's piece order.
    static int slotOf(const TableFile& file, const Seen& seen);
    static std::array<int, MOST_TABLE_MEN> squaresFor(const TableIndex& index, const Seen& seen);

    std::vector<std::unique_ptr<Table>> owned_;
    // Every table under the key of its material with either side as white.
    std::unordered_map<std::uint32_t, const Table*> byKey_;
    int tables_ = 0;
    int dtzTables_ = 0;
    int largestMen_ = 0;
    mutable std::mutex problemsMutex_;
    mutable std::vector<std::string> problems_;
};

}  // namespace korvalen::engine::full
