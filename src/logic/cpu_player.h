#pragma once
// The engine side of a game: asks the opening book, otherwise searches by iterative deepening
// under a time budget taken from its chess clock, and plays its best move.
//
// CONTRACT DRAFT (owned by the engine work; the protocol drivers rely on the parts marked
// "protocol"): names may be refined, but keep these capabilities.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logic/player.h"

namespace korvalen::engine {
class Search;
}

namespace korvalen::logic {

class Move;

// Limits of one search, for the protocol drivers. Times are milliseconds from the start.
struct SearchLimits {
    int maxDepth = 30;
    std::int64_t softMillis = -1;  // start no further iteration after this; -1: none
    std::int64_t hardMillis = -1;  // cut the running iteration after this; -1: none
    std::uint64_t maxNodes = 0;    // stop after about this many nodes; 0: none
    bool infinite = false;         // only the stop poll ends the search
};

// What a completed iteration found, for thinking output.
struct SearchReport {
    int depth = 0;
    int score = 0;        // side to move's view, evaluation units (a pawn is 16)
    int mateInMoves = 0;  // nonzero for a mate score: moves to mate, negative when mated
    std::uint64_t nodes = 0;
    std::int64_t millis = 0;
    std::vector<std::string> pv;  // protocol texts (e7e8q), starting with the best move
};

class CPUPlayer final : public Player {
public:
    CPUPlayer(Color color, int maxDepth, bool largeTable);
    ~CPUPlayer() override;

    Piece* promotionPiece() override;  // always a queen
    bool play(std::string text) override;

    // protocol: searches the side to move of the board without playing; returns a new heap
    // move (the caller owns it) or nullptr when that side has no legal move.
    Move* think(const SearchLimits& limits);
    // protocol: called after every completed iteration.
    void setReporter(std::function<void(const SearchReport&)> reporter);
    // protocol: asked where the search looks at the clock; true stops the search at once.
    void setStopPoll(std::function<bool()> poll);
    // protocol: book on or off; table size in megabytes; clear the table.
    void setUseBook(bool useBook);
    void resizeTable(std::size_t megabytes);
    void clearTable();
    std::uint64_t nodes() const;

private:
    std::unique_ptr<engine::Search> search_;
};

}  // namespace korvalen::logic
