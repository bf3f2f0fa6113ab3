// The console over a whole token sequence: the game-mode prompt, games at the console with
// their move-prompt commands, and the protocols it hands the input to. Each input is the
// standard input of one run; standard output goes nowhere.
#include <cctype>
#include <cstdio>
#include <string>

#include "app/console.h"
#include "app/input_reader.h"
#include "fuzz_input.h"
#include "logic/log.h"

namespace {

// "pgn FILE" writes a file: the rest of any line with a pgn token is dropped, so that the
// harness writes no file of a name the fuzzer made up. "pgn" alone still writes to the screen.
std::string withoutFileNames(const std::string& text) {
    std::string kept;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        for (std::size_t pgn = line.find("pgn"); pgn != std::string::npos;
             pgn = line.find("pgn", pgn + 1)) {
            const bool starts = pgn == 0 || std::isspace(static_cast<unsigned char>(line[pgn - 1]));
            const bool ends =
                pgn + 3 == line.size() || std::isspace(static_cast<unsigned char>(line[pgn + 3]));
            if (starts && ends) {
                line.resize(pgn + 3);
                break;
            }
        }
        kept += line;
        if (end < text.size()) kept += '\n';
        at = end + 1;
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return std::freopen("/dev/null", "w", stdout) == nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalen;
    // Games at the console are searched by the engine player, which has a depth limit and a
    // clock but no node limit: two plies keep a game short.
    app::SearchCaps caps = fuzz::fuzzCaps();
    caps.maxDepth = 2;
    app::InputReader input(withoutFileNames(fuzz::textOf(data, size)));
    app::Console console(input, caps);
    console.setLog(logic::SILENT);  // the diagnostics are not what is tested, and they are slow
    console.run();
    return 0;
}
