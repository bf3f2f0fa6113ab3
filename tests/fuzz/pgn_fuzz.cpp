// The PGN reader, with the SAN reader under it: any text is read or refused with a reason and a
// line inside the text. Every game that reads is written again, and what is written reads back
// as the same games.
#include <algorithm>
#include <string>
#include <vector>

#include "app/pgn.h"
#include "app/pgn_reader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalen::app;
    const std::string text = korvalen::fuzz::textOf(data, size);
    PgnError error;
    const std::optional<std::vector<PgnRecord>> games = readPgn(text, error);
    if (!games) {
        const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
        if (error.message.empty() || error.line < 0 || error.line > lines) __builtin_trap();
        return 0;
    }
    if (games->empty()) __builtin_trap();
    std::string written;
    for (const PgnRecord& game : *games)
        written += writePgn(game);
    const std::optional<std::vector<PgnRecord>> again = readPgn(written, error);
    if (!again || again->size() != games->size()) __builtin_trap();
    for (std::size_t i = 0; i < games->size(); ++i) {
        if ((*again)[i].moves != (*games)[i].moves || (*again)[i].result != (*games)[i].result)
            __builtin_trap();
    }
    return 0;
}
