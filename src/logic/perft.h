#pragma once
// Perft: the number of leaves of the legal-move tree to a given depth, counted through the
// model's own generators, legality test and execute/undo. Each promotion piece counts as a
// move of its own. The board is as before afterwards.
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>

namespace korvalen::logic {

class Board;

std::uint64_t perft(Board& board, int depth);

// Asked every few thousand leaves while counting; true ends the count.
using PerftStop = std::function<bool()>;

// Writes "MOVE: COUNT" for each root move when `divide` is set (in generation order, the move in
// coordinates with its promotion letter: e7e8q, e1c1), then "Nodes searched: N";
// returns N. When `stop` ends the count first, the root moves counted by then are written, no
// total, and nothing is returned. The perft tool and the protocol drivers print through this.
std::optional<std::uint64_t> printPerft(Board& board, int depth, bool divide, std::ostream& out,
                                        const PerftStop& stop = {});

}  // namespace korvalen::logic
