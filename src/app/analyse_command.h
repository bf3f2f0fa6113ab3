#pragma once
// `korvalen analyse GAME.pgn [--time MS] [--depth N] [--out FILE]`: every game of the file
// analysed by the full engine and written back as PGN with the engine's scores, marks and
// better lines (FILE, by default GAME.analysed.pgn beside it), the score over each game drawn
// in an SVG file beside that one and in the terminal.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/search_caps.h"

namespace korvalen::app {

// The time searched in each position unless told otherwise, in milliseconds, and the most that
// may be asked: a day a position is beyond any use.
inline constexpr std::int64_t DEFAULT_ANALYSIS_MILLIS = 1000;
inline constexpr std::int64_t MOST_ANALYSIS_MILLIS = 86'400'000;

// The arguments after "analyse"; the exit status, or nothing for arguments that it does not
// understand, `refused` then naming the one refused (the caller answers with the usage).
std::optional<int> runAnalyse(const std::vector<std::string>& arguments, std::ostream& out,
                              std::ostream& err, const SearchCaps& caps, std::string& refused);

}  // namespace korvalen::app
