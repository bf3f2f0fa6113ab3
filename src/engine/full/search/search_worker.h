#pragma once
// One thread of the full search: iterative deepening with aspiration windows and principal
// variation search, the root searched as a node with a root flag, a quiescence search over
// captures and promotions (deep in it only recaptures), staged move ordering by history and
// continuation histories, null-move pruning, late move reductions, futility, history and
// late-move pruning, check and singular extensions, a correction of the static evaluation by
// pawn structure, and mate distance pruning. Each worker has its own position, move history,
// evaluation correction, killers, principal variation and root moves; the workers of a search
// share the table, the limits and the stop flag.
//
// The main worker (number 0) watches the clock and the stop poll, decides when the search
// ends and reports. Helpers search the same root, skipping some depths so that the threads
// spread over several depths, and stop when the stop flag is raised. With several lines the
// root's best moves are searched one after another, each line without the moves of the lines
// before it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/full/board/compact_move.h"
#include "engine/full/board/position.h"
#include "engine/full/nnue/accumulator.h"
#include "engine/full/score.h"
#include "engine/full/search/correction_history.h"
#include "engine/full/search/move_history.h"
#include "engine/full/search/time_plan.h"
#include "engine/full/search/transposition_table.h"
#include "engine/full/tablebase/root_ranking.h"
#include "engine/full/tablebase/tablebase_settings.h"
#include "engine/search_limits.h"

namespace korvalen::engine::full {

class SearchWorker;

// What the workers of one search share. Written by the thread that starts the search before
// the helpers start; afterwards only the atomics change, and a ponder hit, which the main
// worker takes, changes the times of `limits` that only the main worker reads.
struct SearchShared {
    explicit SearchShared(TranspositionTable& table) : table(table) {}

    TranspositionTable& table;
    SearchLimits limits;
    TimePlan time;
    int lineCount = 1;
    // The network that evaluates; nullptr: the hand-written evaluation.
    const Network* network = nullptr;
    // A weakened engine's evaluation error, at most this many centipawns either way; 0: none.
    int evalNoise = 0;
    std::uint64_t noiseSeed = 0;
    std::vector<SearchWorker*> workers;  // the main worker first
    TablebaseSettings tablebases;
    // This search's use of the tables, set before it begins: the root's moves ranked when the
    // root is in the tables (the workers search the best-ranked ones), the probes made for
    // that, and the most men and least depth of the probes inside the tree (0 men: none).
    bool rootInTables = false;
    std::vector<RankedMove> rootRanks;
    std::uint64_t rootTableHits = 0;
    int probeMen = 0;
    int probeDepth = 0;
    std::function<void(const SearchReport&)> reporter;
    std::function<bool()> stopPoll;

    std::atomic<bool> stop{false};
    // `limits.infinite` as every worker reads it: a ponder hit ends an endless search.
    std::atomic<bool> infinite{false};
    // Nodes the workers have taken of the node limit, a slice at a time, so that their sum
    // never passes the limit.
    std::atomic<std::uint64_t> claimedNodes{0};

    // The nodes of all workers, as each last published them.
    std::uint64_t totalNodes() const;
    // The successful tablebase probes of this search, at the root and by every worker.
    std::uint64_t totalTableHits() const;
};

class SearchWorker {
public:
    static constexpr int MAX_LINES = 256;

    SearchWorker(SearchShared& shared, int index);
    ~SearchWorker();
    SearchWorker(const SearchWorker&) = delete;
    SearchWorker& operator=(const SearchWorker&) = delete;

    // Takes the root position, orders its legal moves and takes the first slice of nodes.
    // Returns the number of legal moves.
    int prepare(const Position& root);
    // Searches the prepared root by iterative deepening until the limits or the stop flag
    // end it (the main worker), or until the stop flag or the last depth (a helper).
    void iterate();
    // The root's best move: of the deepest finished iteration, or of a later one that found
    // a better move before it was stopped. Before any search: the first move of the ordering.
    CompactMove bestMove() const { return rootBest_; }
    int rootMoveCount() const { return rootCount_; }
    const RootProgress& progress() const { return progress_; }
    int completedDepth() const { return completedDepth_; }
    int completedScore() const { return completedScore_; }
    // The report of the move that is played: its line and score from the search that made it
    // the best (the last finished iteration, or a later one cut after it found the move), with
    // the depth of the last finished iteration. Its principal variation is empty while no root
    // move has been searched to the end.
    SearchReport playedReport() const;

    std::uint64_t publishedNodes() const { return publishedNodes_.load(std::memory_order_relaxed); }
    std::uint64_t publishedTableHits() const {
        return publishedTableHits_.load(std::memory_order_relaxed);
    }
    void clearHistory() {
        history_->clear();
        correction_->clear();
    }

private:
    struct RootMove {
        CompactMove move;
        std::uint64_t nodes = 0;  // the subtree's size in the last iteration, for ordering
        int score = 0;            // of the last search that raised the line's best score with it
        std::vector<CompactMove> pv;
        // With the root in the tables: the move's rank, and the score it gives.
        int tableRank = 0;
        int tableScore = 0;
    };
    // What the search keeps per ply of the line.
    struct PlyState {
        CompactMove move;  // the move made from this ply
        Piece moved = NO_PIECE;
        int staticEval = NO_EVAL;
        CompactMove excluded;  // the move left out of a singular search of this ply's node
        // The replies' histories after this ply's move; null after a null move.
        MoveHistory::Continuation* continuation = nullptr;
    };

    bool isMain() const { return index_ == 0; }
    // Helpers skip some depths, each in its own pattern.
    bool skipsDepth(int depth) const;
    // Line `line` of the iteration at this depth, with its aspiration windows; returns its
    // score.
    int searchLine(int depth, int line, int previousScore);
    // After an iteration of the main worker: whether to begin another.
    bool continuesAfter(int depth, int score, int stableIterations);
    IterationOutcome iterationOutcome(int score, int stableIterations) const;
    // At ply 0 the root of line `rootLine_`.
    int search(int alpha, int beta, int depth, int ply, bool cutNode);
    // The root move at `index` raised the line's best score: it becomes the line's first.
    void raiseRootMove(int index, int score);
    // The root moves after the line's first by the nodes they took, most first.
    void sortRootMovesByEffort();
    // With the root in the tables: each root move's rank, the best ranks first.
    void rankRootMoves();
    // The end of the root moves that line `line` chooses from: those of its first move's rank.
    int lineEnd(int line) const;
    // A tablebase probe of an inner node: true when its value settles the node (then `score`
    // holds it); else it may raise `best` or lower `ceiling`, in a principal-variation node.
    bool probeTables(int alpha, int beta, int depth, int ply, bool pvNode, int& score, int& best,
                     int& ceiling);
    // `depth` counts down from 0 at the quiescence search's first ply.
    int quiescence(int alpha, int beta, int ply, int depth = 0);
    // Counts the node and settles it without a search when it can: a stop, a draw, the ply
    // limit. Then `score` holds its score.
    bool settledOnEntry(int ply, int& score);
    // Moves on the position and on the network's accumulators alike.
    void makeMove(CompactMove move, int ply);
    void unmakeMove(CompactMove move);
    void makeNullMove();
    void unmakeNullMove();
    bool isDraw() const;
    // The static evaluation, with the noise of a weakened engine.
    int evaluate() const;
    // A static evaluation with the correction of the position's pawn structure.
    int corrected(int rawEval) const;
    void updateQuietStats(CompactMove best, int depth, int ply, const CompactMove* tried,
                          int triedCount);
    // Raises (or with a negative bonus lowers) a quiet move's history and continuation
    // histories at this ply.
    void updateQuietHistories(CompactMove move, int ply, int bonus);
    // A quiet move's history and continuation histories at this ply, added up.
    int quietScore(CompactMove move, int ply);
    void updatePv(int ply, CompactMove move);
    // Counts a node and looks at the limits now and then; true once the search must stop.
    bool checkStop();
    // The next slice of the node limit; `exhausted` tells that none was left.
    std::uint64_t claimNodes(bool& exhausted);
    void publishNodes() {
        publishedNodes_.store(nodes_, std::memory_order_relaxed);
        publishedTableHits_.store(tableHits_, std::memory_order_relaxed);
    }
    SearchReport lineReport(int line, int depth, int score, bool lowerBound, bool upperBound) const;
    // A root line as protocol texts, with the reply the table holds when the line has none.
    std::vector<std::string> lineTexts(const std::vector<CompactMove>& line) const;
    void report(int line, int depth, int score, bool lowerBound, bool upperBound);

    SearchShared& shared_;
    const int index_;
    std::unique_ptr<Position> position_;
    std::unique_ptr<MoveHistory> history_;
    std::unique_ptr<AccumulatorStack> accumulators_;
    std::unique_ptr<CorrectionHistory> correction_;

    std::vector<RootMove> rootMoves_;
    int rootCount_ = 0;
    RootProgress progress_;
    int lineCount_ = 1;
    int rootLine_ = 0;      // the line being searched
    int rootEnd_ = 0;       // the end of its root moves
    CompactMove rootBest_;  // the best root move of the deepest finished search of a move
    int completedDepth_ = 0;
    int completedScore_ = 0;
    // The state of ply p is plies_[p + PLY_BEFORE_ROOT]: the plies before the root hold no
    // move and no evaluation.
    static constexpr int PLY_BEFORE_ROOT = 2;
    PlyState& state(int ply) { return plies_[ply + PLY_BEFORE_ROOT]; }
    PlyState plies_[MAX_SEARCH_PLY + 4 + PLY_BEFORE_ROOT];
    CompactMove pv_[MAX_SEARCH_PLY + 1][MAX_SEARCH_PLY + 1];
    int pvLength_[MAX_SEARCH_PLY + 1] = {};
    int rootDepth_ = 0;
    int selectiveDepth_ = 0;
    // The principal variation of each line of the last finished iteration, as protocol texts.
    std::vector<std::vector<std::string>> lastPvs_;

    std::uint64_t nodes_ = 0;
    std::uint64_t tableHits_ = 0;
    std::uint64_t nextPoll_ = 0;
    bool stopped_ = false;
    // Written by this worker, read by the others; on a line of its own.
    alignas(64) std::atomic<std::uint64_t> publishedNodes_{0};
    std::atomic<std::uint64_t> publishedTableHits_{0};
};

}  // namespace korvalen::engine::full
