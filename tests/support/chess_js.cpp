/*
 * Runs a short node script in the match tools' directory, where chess.js is installed, and turns
 * its output and exit code into an answer that keeps "could not be asked" apart from "refused the
 * file".
 */
#include "support/chess_js.h"

#include <chrono>
#include <filesystem>

#include "support/program.h"

#ifndef KORVALEN_SOURCE_DIR
#define KORVALEN_SOURCE_DIR "."
#endif

namespace korvalen::test {

ReaderAnswer readWithChessJs(const std::string& pgnPath) {
    const std::string matchTools = KORVALEN_SOURCE_DIR "/tools/match";
    if (!std::filesystem::exists(matchTools + "/node_modules/chess.js/package.json"))
        return {false, "", "chess.js is missing: make test installs it (npm ci in tools/match)"};
    const std::string program =
        "import('chess.js').then(({Chess}) => {"
        "  const game = new Chess();"
        "  game.loadPgn(require('fs').readFileSync(process.argv[1], 'utf8'), {strict: true});"
        "  console.log(game.fen());"
        "}).catch((e) => { console.log('refused: ' + e.message); process.exit(1); });";
    ProgramResult r = runProgram("/usr/bin/env", "", {"node", "-e", program, pgnPath},
                                 std::chrono::seconds(60), matchTools);
    // env exits with 127 when it cannot find node.
    if (r.exitCode == 127) return {false, "", "node is not installed"};
    // After a refusal the script's first line is "refused: ...", so that text, not a position,
    // lands in fen.
    std::string fen = r.out.substr(0, r.out.find('\n'));
    return {true, fen, r.out + r.err};
}

}  // namespace korvalen::test
