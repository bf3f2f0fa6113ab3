// Any bytes as a Syzygy table file, WDL or DTZ, of one of a few materials (the first byte
// chooses): the file is opened or refused with a reason, and look-ups of positions spread over
// the table, valid or not, read nothing outside it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/full/tablebase/table_file.h"
#include "fuzz_input.h"

namespace {

const char* const MATERIALS[] = {"KQvKR", "KRvKP", "KPvKP", "KBNvK",
                                 "KQvK",  "KRRvK", "KPvK",  "KRvKR"};
constexpr int LOOK_UPS = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalen::engine::full;
    if (size == 0) return 0;
    const Material material = *Material::fromName(MATERIALS[data[0] % 8]);
    const TableKind kind = (data[0] & 0x80) != 0 ? TableKind::DTZ : TableKind::WDL;
    korvalen::fuzz::MemoryFile file(data + 1, size - 1);
    std::string problem;
    const std::unique_ptr<TableFile> table = TableFile::open(file.path(), material, kind, problem);
    if (!table) {
        if (problem.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    // A small generator seeded by the input: the same bytes look up the same positions.
    std::uint64_t state = size * 0x9e3779b97f4a7c15ULL + data[size - 1];
    const auto next = [&state](int range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((state >> 33) % static_cast<std::uint64_t>(range));
    };
    for (int n = 0; n < LOOK_UPS; ++n) {
        const int slot = table->pawns() ? next(TableFile::MOST_SLOTS) : 0;
        const Side side = kind == TableKind::WDL && next(2) != 0 ? BLACK_SIDE : WHITE_SIDE;
        const TableIndex& index = table->indexFor(slot, side);
        std::array<int, MOST_TABLE_MEN> squares{};
        for (int i = 0; i < index.men(); ++i)
            squares[i] = typeOfCode(index.code(i)) == PAWN ? 8 + next(48) : next(64);
        int value = 0;
        if (kind == TableKind::WDL) {
            table->wdl(slot, side, squares, value);
        } else {
            const int results[] = {2, -2, 1, -1};
            table->dtz(slot, squares, results[next(4)], value);
        }
    }
    return 0;
}
