#pragma once
// The full engine's search: iterative deepening with aspiration windows and principal
// variation search over the engine's own bitboard position, a quiescence search over captures
// and promotions, its own transposition table, staged move ordering, null-move pruning, late
// move reductions, futility and late-move pruning, check extension and mate distance pruning.
// It reads the game's board only to set up its position and leaves it untouched; the chosen
// move is handed back as the board's own matching legal move.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/compact_move.h"
#include "engine/hash_table.h"
#include "engine/move_history.h"
#include "engine/position.h"
#include "engine/search_limits.h"
#include "engine/time_plan.h"

namespace korvalen::logic {
class Board;
class Move;
class Timer;
}  // namespace korvalen::logic

namespace korvalen::engine {

class FullSearch {
public:
    explicit FullSearch(std::size_t tableMegabytes = HashTable::DEFAULT_MEGABYTES);
    ~FullSearch();
    FullSearch(const FullSearch&) = delete;
    FullSearch& operator=(const FullSearch&) = delete;

    // Searches the side to move of the board and returns a new heap copy of the board's legal
    // move that the search chose (the caller owns it), or nullptr when there is none. The
    // search stops at the limits, at the expiry of `deadline` when one is given, or when the
    // stop poll says so, in the first iteration too; the move is then the best of the deepest
    // iteration, or of the one that was cut once it has searched a root move. The board is not
    // changed.
    logic::Move* run(logic::Board& board, const SearchLimits& limits, const logic::Timer* deadline);

    // Called after every completed iteration and every aspiration failure at the root.
    void setReporter(std::function<void(const SearchReport&)> reporter) {
        reporter_ = std::move(reporter);
    }
    // Asked every few thousand nodes; true stops the search.
    void setStopPoll(std::function<bool()> poll) { stopPoll_ = std::move(poll); }

    std::uint64_t nodes() const { return nodes_; }
    const SearchReport& lastReport() const { return lastReport_; }
    void resizeTable(std::size_t megabytes) { table_.resize(megabytes); }
    // A weakened engine's evaluation: off by up to `centipawns` either way, by a hash of the
    // position and the seed, so that a position keeps its error through the search and the
    // table. 0 evaluates exactly. The table should be cleared when this changes.
    void setEvalNoise(int centipawns, std::uint64_t seed) {
        evalNoise_ = centipawns;
        noiseSeed_ = seed;
    }
    void clearTable();
    HashTable& table() { return table_; }

    // Whole moves to mate for a mate score (negative when the side is mated), else 0.
    static int mateInMoves(int score);

private:
    struct RootMove {
        CompactMove move;
        std::uint64_t nodes = 0;  // the subtree's size in the last iteration, for ordering
    };
    // What the search keeps per ply of the line.
    struct PlyState {
        CompactMove move;  // the move made from this ply
        Piece moved = NO_PIECE;
        int staticEval = NO_EVAL;
    };

    CompactMove searchIterations(const logic::Board& board);
    int searchRoot(int depth, int alpha, int beta);
    int search(int alpha, int beta, int depth, int ply, bool cutNode);
    int quiescence(int alpha, int beta, int ply);
    // Counts the node and settles it without a search when it can: a stop, a draw, the ply
    // limit. Then `score` holds its score.
    bool settledOnEntry(int ply, int& score);
    void makeMove(CompactMove move, int ply);
    void unmakeMove(CompactMove move);
    bool isDraw() const;
    // The static evaluation, with the noise of a weakened engine.
    int evaluate() const;
    void updateQuietStats(CompactMove best, int depth, int ply, const CompactMove* tried,
                          int triedCount);
    void updatePv(int ply, CompactMove move);
    // Counts a node and looks at the limits now and then; true once the search must stop.
    bool checkStop();
    void report(int depth, int score, bool lowerBound, bool upperBound);
    logic::Move* toBoardMove(logic::Board& board, CompactMove move) const;

    std::unique_ptr<Position> position_;
    HashTable table_;
    std::unique_ptr<MoveHistory> history_;
    SearchLimits limits_;
    TimePlan time_;

    RootMove rootMoves_[256];
    int rootCount_ = 0;
    CompactMove rootBest_;  // the best root move of the deepest finished search of a move
    PlyState plies_[MAX_SEARCH_PLY + 4];
    CompactMove pv_[MAX_SEARCH_PLY + 1][MAX_SEARCH_PLY + 1];
    int pvLength_[MAX_SEARCH_PLY + 1] = {};
    int rootDepth_ = 0;
    int selectiveDepth_ = 0;
    // Late move reductions by depth and move number.
    int reductions_[64][64] = {};
    // The principal variation of the last finished iteration, as protocol texts.
    std::vector<std::string> lastPv_;

    int evalNoise_ = 0;
    std::uint64_t noiseSeed_ = 0;

    std::uint64_t nodes_ = 0;
    std::uint64_t nextPoll_ = 0;
    bool stopped_ = false;

    std::function<void(const SearchReport&)> reporter_;
    std::function<bool()> stopPoll_;
    SearchReport lastReport_;
};

}  // namespace korvalen::engine
