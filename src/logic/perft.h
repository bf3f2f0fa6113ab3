#pragma once
// Perft: the number of leaves of the legal-move tree to a given depth, counted through the
// model's own generators, legality test and execute/undo. Each promotion piece counts as a
// move of its own. The board is as before afterwards.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace korvalen::logic {

class Board;

std::uint64_t perft(Board& board, int depth);

struct PerftDivision {
    std::string move;  // coordinate text with the promotion letter (e7e8q, e1c1)
    std::uint64_t nodes;
};

// The count below each legal root move, in generation order (promotions q, r, b, n).
std::vector<PerftDivision> perftDivide(Board& board, int depth);

// Writes "MOVE: COUNT" for each root move when `divide` is set, then "Nodes searched: N";
// returns N. The perft tool and the protocol drivers print through this.
std::uint64_t printPerft(Board& board, int depth, bool divide, std::ostream& out);

}  // namespace korvalen::logic
