#include "engine/full/tablebase/tablebases.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

namespace korvalen::engine::full {

namespace {

const char* const NO_PATH = "<empty>";
const char* const WDL_SUFFIX = ".rtbw";
const char* const DTZ_SUFFIX = ".rtbz";

// The board seen from the other side: a1 <-> a8.
Bitboard flipped(Bitboard set) {
    return __builtin_bswap64(set);
}

}  // namespace

// A material's files: where they are, and once opened, the files themselves. The pointers are
// published once the files are opened, so that probes after the first take no lock.
struct Tablebases::Table {
    Material material;
    std::string paths[2];  // by TableKind; empty: none found
    mutable std::mutex opening;
    mutable std::atomic<bool> tried[2] = {false, false};
    mutable std::unique_ptr<TableFile> files[2];
    mutable std::atomic<const TableFile*> opened[2] = {nullptr, nullptr};
};

Tablebases::Tablebases(const std::string& path) {
    if (path == NO_PATH) return;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(TABLEBASE_PATH_SEPARATOR, start);
        if (end == std::string::npos) end = path.size();
        if (end > start) addFolder(path.substr(start, end - start));
        start = end + 1;
    }
    for (const std::unique_ptr<Table>& table : owned_) {
        if (table->paths[static_cast<int>(TableKind::WDL)].empty()) continue;
        ++tables_;
        if (!table->paths[static_cast<int>(TableKind::DTZ)].empty()) ++dtzTables_;
        largestMen_ = std::max(largestMen_, table->material.men());
        byKey_[table->material.key()] = table.get();
        byKey_[table->material.swapped().key()] = table.get();
    }
}

Tablebases::~Tablebases() = default;

std::vector<Material> Tablebases::materials() const {
    std::vector<Material> found;
    for (const std::unique_ptr<Table>& table : owned_)
        if (!table->paths[static_cast<int>(TableKind::WDL)].empty())
            found.push_back(table->material);
    return found;
}

std::string Tablebases::summary() const {
    return "Found " + std::to_string(tables_) + (tables_ == 1 ? " tablebase (" : " tablebases (") +
           std::to_string(dtzTables_) + " with DTZ)";
}

void Tablebases::addFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const fs::path file = entry->path().filename();
        const std::string suffix = file.extension().string();
        const int kind = suffix == WDL_SUFFIX   ? static_cast<int>(TableKind::WDL)
                         : suffix == DTZ_SUFFIX ? static_cast<int>(TableKind::DTZ)
                                                : -1;
        if (kind < 0) continue;
        const std::optional<Material> material = Material::fromName(file.stem().string());
        if (!material || material->men() < 3) continue;
        Table* table = nullptr;
        for (const std::unique_ptr<Table>& known : owned_)
            if (known->material.key() == material->key()) table = known.get();
        if (table == nullptr) {
            owned_.push_back(std::make_unique<Table>());
            table = owned_.back().get();
            table->material = *material;
        }
        if (table->paths[kind].empty()) table->paths[kind] = entry->path().string();
    }
}

const TableFile* Tablebases::fileOf(const Table& table, TableKind kind) const {
    const int at = static_cast<int>(kind);
    if (const TableFile* file = table.opened[at].load(std::memory_order_acquire)) return file;
    // Opened by another thread since the first look, or refused.
    if (table.tried[at].load(std::memory_order_acquire))
        return table.opened[at].load(std::memory_order_acquire);
    std::lock_guard<std::mutex> lock(table.opening);
    if (!table.tried[at].load(std::memory_order_relaxed)) {
        if (!table.paths[at].empty()) {
            std::string problem;
            table.files[at] = TableFile::open(table.paths[at], table.material, kind, problem);
            if (!table.files[at]) {
                std::lock_guard<std::mutex> told(problemsMutex_);
                problems_.push_back("the table " + table.paths[at] + " " + problem);
            }
            table.opened[at].store(table.files[at].get(), std::memory_order_release);
        }
        table.tried[at].store(true, std::memory_order_release);
    }
    return table.opened[at].load(std::memory_order_acquire);
}

std::vector<std::string> Tablebases::takeProblems() const {
    std::lock_guard<std::mutex> lock(problemsMutex_);
    std::vector<std::string> taken;
    taken.swap(problems_);
    return taken;
}

bool Tablebases::see(const Position& position, Seen& seen) const {
    const Material material = Material::of(position);
    // Counts beyond the tables' share their key with smaller ones.
    if (material.men() > largestMen_) return false;
    const auto found = byKey_.find(material.key());
    if (found == byKey_.end()) return false;
    seen.table = found->second;
    const Material& named = seen.table->material;
    // The table's white is the stronger side; of alike sides, the side to move.
    const bool swap =
        named.symmetric() ? position.sideToMove() == BLACK_SIDE : material.key() != named.key();
    seen.toMove = swap ? ~position.sideToMove() : position.sideToMove();
    for (const Side side : {WHITE_SIDE, BLACK_SIDE}) {
        for (int type = PAWN; type <= KING; ++type) {
            const Bitboard men = position.pieces(side, static_cast<PieceType>(type));
            const Side tableSide = swap ? ~side : side;
            seen.byCode[codeOf(tableSide, static_cast<PieceType>(type))] =
                swap ? flipped(men) : men;
        }
    }
    return true;
}

int Tablebases::slotOf(const TableFile& file, const Seen& seen) {
    if (!file.pawns()) return 0;
    return edgeDistance(leadingPawn(seen.byCode[file.leadingPawnCode()]));
}

std::array<int, MOST_TABLE_MEN> Tablebases::squaresFor(const TableIndex& index, const Seen& seen) {
    std::array<Bitboard, 16> left = seen.byCode;
    std::array<int, MOST_TABLE_MEN> squares{};
    for (int i = 0; i < index.men(); ++i) {
        Bitboard& men = left[index.code(i)];
        squares[i] = men != 0 ? popLowest(men) : 0;
    }
    return squares;
}

bool Tablebases::tableWdl(const Position& position, int& wdl) const {
    if (countBits(position.occupied()) == 2) {
        wdl = 0;
        return true;
    }
    Seen seen;
    if (!see(position, seen)) return false;
    const TableFile* file = fileOf(*seen.table, TableKind::WDL);
    if (file == nullptr) return false;
    const int slot = slotOf(*file, seen);
    std::array<int, MOST_TABLE_MEN> squares = squaresFor(file->indexFor(slot, seen.toMove), seen);
    return file->wdl(slot, seen.toMove, squares, wdl);
}

Tablebases::DtzLookup Tablebases::tableDtz(const Position& position, int wdl, int& dtz) const {
    Seen seen;
    if (!see(position, seen)) return DtzLookup::MISSING;
    const TableFile* file = fileOf(*seen.table, TableKind::DTZ);
    if (file == nullptr) return DtzLookup::MISSING;
    const int slot = slotOf(*file, seen);
    if (!seen.table->material.symmetric() && file->storedSide(slot) != seen.toMove)
        return DtzLookup::OTHER_SIDE;
    std::array<int, MOST_TABLE_MEN> squares = squaresFor(file->indexFor(slot, WHITE_SIDE), seen);
    return file->dtz(slot, squares, wdl, dtz) ? DtzLookup::FOUND : DtzLookup::MISSING;
}

}  // namespace korvalen::engine::full
