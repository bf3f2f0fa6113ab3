#pragma once
// What the engine player asks of a search, whichever search it is: the classic one on the
// game's board or the full one on its own position. A setting that a search has no use for
// (more threads or lines, a noisy evaluation, a network, for the classic search) it takes and
// ignores.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/search_limits.h"

namespace korvalen::logic {
class Board;
class Move;
class Timer;
}  // namespace korvalen::logic

namespace korvalen::engine::full {
struct Network;
}

namespace korvalen::engine {

class Searcher {
public:
    Searcher() = default;
    virtual ~Searcher() = default;
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Searches the side to move of the board and returns a new heap copy of the board's legal
    // move it chose (the caller owns it), or nullptr when that side has no legal move. It stops
    // at the limits, at the expiry of `deadline` when one is given, or when the stop poll says
    // so. The board is as before when it returns.
    virtual logic::Move* run(logic::Board& board, const SearchLimits& limits,
                             const logic::Timer* deadline) = 0;
    // From the stop poll of a search run as infinite: the search goes on under these limits,
    // their times counted from now. The search of the engine's move after a ponder hit.
    virtual void ponderHit(const SearchLimits& limits) = 0;

    virtual void setReporter(std::function<void(const SearchReport&)> reporter) = 0;
    // Asked where the search looks at the clock; true stops the search.
    virtual void setStopPoll(std::function<bool()> poll) = 0;
    virtual void setThreads(int count) = 0;
    // Lines searched and reported at the root (MultiPV).
    virtual void setLines(int count) = 0;
    // A weakened engine's evaluation: off by up to `centipawns` either way, the same for a
    // position under the same seed.
    virtual void setEvalNoise(int centipawns, std::uint64_t seed) = 0;
    // The network that evaluates, held while the search has it; nullptr: the hand-written
    // evaluation. The table should be cleared when this changes.
    virtual void setNetwork(std::shared_ptr<const full::Network> network) = 0;

    // Empties the table and gives it as much of this memory as the search's table can use;
    // returns the megabytes it holds, fewer than asked beyond the table's largest or what the
    // machine gave.
    virtual std::size_t resizeTable(std::size_t megabytes) = 0;
    virtual void clearTable() = 0;

    // The nodes of the last search.
    virtual std::uint64_t nodes() const = 0;
    // Where the running search stands, or the last one once it has ended.
    virtual const RootProgress& progress() const = 0;
};

}  // namespace korvalen::engine
