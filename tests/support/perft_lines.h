#pragma once
// The counts below each root move as the perft printer writes them ("MOVE: COUNT" lines), read
// back for tests that look at the moves one by one.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "logic/perft.h"

namespace korvalen::test {

struct PerftDivision {
    std::string move;
    std::uint64_t nodes = 0;
};

inline std::vector<PerftDivision> dividedPerft(logic::Board& board, int depth) {
    std::ostringstream out;
    logic::printPerft(board, depth, true, out);
    std::vector<PerftDivision> divisions;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(": ");
        if (colon == std::string::npos || line.starts_with("Nodes searched")) continue;
        divisions.push_back({line.substr(0, colon), std::stoull(line.substr(colon + 2))});
    }
    return divisions;
}

}  // namespace korvalen::test
