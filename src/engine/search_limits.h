#pragma once
// What the protocol drivers ask of a search, and what a search reports of its iterations.
// Both searches, the classic and the full one, take and give these.
#include <cstdint>
#include <string>
#include <vector>

namespace korvalen::engine {

// The deepest iteration the engine begins unless it is told otherwise.
inline constexpr int DEFAULT_MAX_DEPTH = 30;

// Limits of one search, for the protocol drivers. Times are milliseconds from the start.
struct SearchLimits {
    int maxDepth = DEFAULT_MAX_DEPTH;
    // The time planned for the move; each search decides how it uses it. Equal to the hard
    // limit for a fixed time per move. -1: none.
    std::int64_t softMillis = -1;
    std::int64_t hardMillis = -1;  // never more: the running iteration is cut here; -1: none
    std::uint64_t maxNodes = 0;    // stop after about this many nodes; 0: none
    bool infinite = false;         // only the stop poll ends the search
    // The root moves to search, as protocol texts (e7e8q); those that are not legal are passed
    // over. Empty, or none of them legal: every move. The full search keeps to them.
    std::vector<std::string> searchMoves;
};

// Where a running search stands, for a status line: the iteration under way (or the last one,
// once it has ended) and how many legal root moves that iteration has searched.
struct RootProgress {
    int depth = 0;
    int movesSearched = 0;
};

// What a completed iteration found, for thinking output.
struct SearchReport {
    int depth = 0;
    int centipawns = 0;   // the score, from the side to move's view
    int mateInMoves = 0;  // nonzero for a mate score: moves to mate, negative when mated
    std::uint64_t nodes = 0;
    std::int64_t millis = 0;
    std::vector<std::string> pv;  // protocol texts (e7e8q), starting with the best move
    int selectiveDepth = 0;       // the deepest ply reached, quiescence included
    int hashfull = -1;            // the table's fill in permille; -1: not measured
    std::int64_t tbhits = -1;     // successful endgame table probes; -1: no tables in use
    // The score is only a bound: the root window failed high (lower bound) or low (upper).
    bool lowerBound = false;
    bool upperBound = false;
    // Which of the best moves' lines this is when several are searched, 1 for the best, and
    // how many the search gives.
    int line = 1;
    int lineCount = 1;
};

}  // namespace korvalen::engine
