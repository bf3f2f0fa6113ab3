#pragma once
// Game records in PGN, as this program and others write them: tags, SAN moves with check signs
// and marks, move numbers, comments in braces or after a semicolon, variations in parentheses,
// NAGs ($1), and the result; a FEN tag sets up the start position. Comments, variations and
// NAGs are passed over: what is kept of each game is its tags, its start and its moves.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/pgn.h"

namespace korvalen::app {

// What made a text unreadable, and on which line (counted from 1; 0 for the text as a whole).
struct PgnError {
    int line = 0;
    std::string message;
};

// Every game of the text, its moves as move texts (e2e4, e7e8n); nothing, with the error, for
// a text that holds anything that cannot be read, or no game at all.
std::optional<std::vector<PgnRecord>> readPgn(std::string_view text, PgnError& error);

}  // namespace korvalen::app
