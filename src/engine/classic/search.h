#pragma once
// The engine's search: iterative deepening from depth 2, each iteration a negamax alpha-beta
// search over pseudo-legal moves in the generators' order, with the transposition table and a
// capture extension at the horizon. It works in place on the game's board: every candidate
// move is executed and taken back on it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/classic/transposition_table.h"
#include "engine/searcher.h"
#include "logic/piece.h"
#include "logic/types.h"

namespace korvalen::engine::classic {

class Search final : public Searcher {
public:
    // A node whose side has lost its king scores -(KING_LOSS - ply), ply being its distance from
    // the root: a quicker mate scores higher.
    static constexpr int KING_LOSS = 1000000;
    // Scores beyond this (in either sign) are king-loss scores, counted in plies.
    static constexpr int MATE_BOUND = KING_LOSS - 1000;
    // The root window is wider than every score, so that every root move is recorded.
    static constexpr int ROOT_WINDOW = KING_LOSS + 1;
    // At the horizon a node is searched on only when the move that led to it captured more.
    static constexpr int CAPTURE_EXTENSION = 50;
    static constexpr int FIRST_DEPTH = 2;
    static constexpr int MAX_PLY = 128;

    explicit Search(std::uint32_t tableBuckets);
    ~Search() override;

    // Searches the side to move of the board and returns a new heap copy of the best legal
    // root move of the last completed iteration (the caller owns it), or nullptr when that side
    // has no legal move. Any iteration, the first one too, stops at the node and hard time
    // limits, at the expiry of `deadline` when one is given, or when the stop poll says so; a
    // cut first iteration gives the best root move searched to its end, else the first legal
    // one. The board is as before when it returns.
    logic::Move* run(logic::Board& board, const SearchLimits& limits,
                     const logic::Timer* deadline) override;

    void ponderHit(const SearchLimits& limits) override;

    // Called after every completed iteration.
    void setReporter(std::function<void(const SearchReport&)> reporter) override {
        reporter_ = std::move(reporter);
    }
    void setStopPoll(std::function<bool()> poll) override { stopPoll_ = std::move(poll); }
    // The classic search has one thread, one line and its own exact evaluation.
    void setThreads(int /*count*/) override {}
    void setLines(int /*count*/) override {}
    void setEvalNoise(int /*centipawns*/, std::uint64_t /*seed*/) override {}
    void setNetwork(std::shared_ptr<const full::Network> /*network*/) override {}

    // As many buckets as fit in the memory, up to the table's largest.
    std::size_t resizeTable(std::size_t megabytes) override;
    void clearTable() override { table_.clear(); }
    TranspositionTable& table() { return table_; }

    std::uint64_t nodes() const override { return nodes_; }
    const RootProgress& progress() const override { return progress_; }

    // Whole moves to mate for a king-loss score (negative when the side is mated), else 0.
    static int mateInMoves(int score);

private:
    // A principal-variation step: enough to write the move's protocol text.
    struct PvMove {
        logic::Square from;
        logic::Square to;
        bool promotes;
    };

    struct NodeResult {
        int score;
        Bound bound;
    };

    int searchRoot(int depth);
    // One node below the root, `ply` moves from it, with `depth` plies left; `arrival` is what
    // the move that led here captured.
    int searchNode(int ply, int depth, logic::Color side, int alpha, int beta, int arrival);
    // The score of a node decided before its moves are looked at: a lost king, a repetition,
    // or the horizon. False when the node must be searched.
    bool scoreWithoutMoves(int ply, int depth, logic::Color side, int arrival, int& score) const;
    NodeResult searchMoves(int ply, int depth, logic::Color side, int alpha, int beta,
                           logic::MoveList& moves);
    void generate(logic::Color side, logic::MoveList& moves);
    bool hasLegalMove(logic::MoveList& moves, logic::Color side);
    void queenPromotion(logic::Move& move) const;
    void recordPv(int ply, const logic::Move& move);
    bool shouldStop();
    // Whether an iteration begun now can be expected to end within the time limits, judged by
    // how long the last ones took.
    bool nextIterationCanFinish(std::int64_t duration, std::int64_t previousDuration) const;
    std::int64_t elapsedMillis() const;
    // Since the time limits began to count: the start, or the ponder hit.
    std::int64_t budgetElapsedMillis() const;
    void report(int depth, int score);

    logic::Board* board_ = nullptr;
    TranspositionTable table_;
    std::vector<logic::MoveList> movesAtPly_;
    logic::Move* best_ = nullptr;

    SearchLimits limits_;
    const logic::Timer* deadline_ = nullptr;
    std::int64_t startMillis_ = 0;
    std::int64_t budgetStartMillis_ = 0;
    // Set before every iteration; cleared by the first node that finds the search must stop.
    bool iterationComplete_ = true;
    bool stopRequested_ = false;
    std::uint64_t nodes_ = 0;
    std::uint64_t nextPoll_ = 0;
    RootProgress progress_;

    std::function<void(const SearchReport&)> reporter_;
    std::function<bool()> stopPoll_;

    PvMove pv_[MAX_PLY][MAX_PLY] = {};
    int pvLength_[MAX_PLY] = {};
};

}  // namespace korvalen::engine::classic
