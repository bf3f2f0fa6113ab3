#pragma once
// Another program's reading of a PGN file: chess.js, the referee of the match tools, where
// node and the tools' packages are installed (cd tools/match && npm ci).
#include <string>

namespace korvalen::test {

struct ReaderAnswer {
    bool available = false;  // false: chess.js could not be asked, and `detail` says why
    std::string fen;         // the position after the game's last move
    std::string detail;      // what chess.js wrote
};

// The file's one game read by chess.js in its strict mode.
ReaderAnswer readWithChessJs(const std::string& pgnPath);

}  // namespace korvalen::test
