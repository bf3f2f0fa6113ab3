#pragma once
// The full engine's search, run by one or more threads over one transposition table (lazy
// SMP): the calling thread searches as the main worker and reports, helpers search the same
// root beside it and fill the table for it. With one thread the search is the main worker
// alone. The helper threads are started once and wait between searches. It reads the game's
// board only to set up its position and leaves it untouched; the chosen move is handed back as
// the board's own matching legal move.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/full/board/position.h"
#include "engine/full/search/helper_threads.h"
#include "engine/full/search/search_worker.h"
#include "engine/full/search/transposition_table.h"
#include "engine/full/tablebase/tablebase_settings.h"
#include "engine/searcher.h"

namespace korvalen::engine::full {

class Search final : public Searcher {
public:
    static constexpr int MAX_THREADS = 256;
    static constexpr int MAX_LINES = SearchWorker::MAX_LINES;

    // Evaluating with the network, or by hand when it is nullptr.
    explicit Search(std::shared_ptr<const Network> network,
                    std::size_t tableMegabytes = TranspositionTable::DEFAULT_MEGABYTES);
    ~Search() override;

    // Searches the side to move of the board and returns a new heap copy of the board's legal
    // move that the search chose (the caller owns it), or nullptr when there is none. The
    // search stops at the limits, at the expiry of `deadline` when one is given, or when the
    // stop poll says so, in the first iteration too; the move is then the best of the deepest
    // iteration, or of the one that was cut once it has searched a root move. All threads stop
    // together. The board is not changed.
    logic::Move* run(logic::Board& board, const SearchLimits& limits,
                     const logic::Timer* deadline) override;

    void ponderHit(const SearchLimits& limits) override;

    // Called on the calling thread after every completed iteration, once per line, and after
    // every aspiration failure at the root.
    void setReporter(std::function<void(const SearchReport&)> reporter) override {
        reporter_ = std::move(reporter);
    }
    // Asked on the calling thread every few thousand nodes; true stops the search.
    void setStopPoll(std::function<bool()> poll) override { shared_.stopPoll = std::move(poll); }

    // Threads that search, 1 to MAX_THREADS (clamped); each keeps its move history from one
    // search to the next.
    void setThreads(int count) override;
    int threads() const { return static_cast<int>(workers_.size()); }
    // Lines searched and reported at the root (MultiPV), 1 to MAX_LINES (clamped): the best
    // moves, each with its own score and principal variation, best first.
    void setLines(int count) override;
    int lines() const { return shared_.lineCount; }

    // The nodes of the last search, over all threads.
    std::uint64_t nodes() const override { return shared_.totalNodes(); }
    // The report of the last search's deepest completed iteration of the best line.
    const SearchReport& lastReport() const { return lastReport_; }
    // Where the main thread's search stands.
    const RootProgress& progress() const override;
    std::size_t resizeTable(std::size_t megabytes) override {
        table_.resize(megabytes);
        return table_.megabytes();
    }
    // A weakened engine's evaluation: off by up to `centipawns` either way, by a hash of the
    // position and the seed, so that a position keeps its error through the search and the
    // table. 0 evaluates exactly. The table should be cleared when this changes.
    void setEvalNoise(int centipawns, std::uint64_t seed) override {
        shared_.evalNoise = centipawns;
        shared_.noiseSeed = seed;
    }
    void setNetwork(std::shared_ptr<const Network> network) override {
        network_ = std::move(network);
    }
    // Empties the table with the search's threads, and the move histories.
    void clearTable() override;
    // The endgame tables the search probes, and how: at a root in the tables it searches only
    // the moves of the best rank (by DTZ, else by WDL), and inside the tree it probes WDL after
    // captures and pawn moves. Without tables it searches as it always did.
    void setTablebases(TablebaseSettings settings) { shared_.tablebases = std::move(settings); }
    const TablebaseSettings& tablebases() const { return shared_.tablebases; }
    TranspositionTable& table() { return table_; }
    const TranspositionTable& table() const { return table_; }

private:
    // The worker whose move is played: the main one, unless a helper finished a deeper
    // iteration with a better score.
    const SearchWorker& chosenWorker() const;
    logic::Move* toBoardMove(logic::Board& board, CompactMove move) const;
    // Ranks the root's moves when the root is in the tables, and sets how deep the workers
    // probe.
    void prepareTablebases();
    void reportPlayedMove(const SearchWorker& chosen);

    std::shared_ptr<const Network> network_;
    TranspositionTable table_;
    SearchShared shared_;
    std::unique_ptr<Position> root_;
    std::vector<std::unique_ptr<SearchWorker>> workers_;
    std::function<void(const SearchReport&)> reporter_;
    SearchReport lastReport_;
    // The last report of the best line, a bound too: the line the front end shows last.
    SearchReport lastShown_;
    // Last, so that the helpers end before what they search with goes.
    HelperThreads helpers_;
};

}  // namespace korvalen::engine::full
