#pragma once
// The engine side of a game: asks the opening book, otherwise searches by iterative deepening
// under a time budget taken from its chess clock, and plays its best move. The protocol drivers
// use `think` to search without playing, with limits of their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/full/tablebase/tablebase_settings.h"
#include "engine/search_limits.h"
#include "engine/searcher.h"
#include "engine/strength.h"
#include "logic/player.h"
#include "logic/timer.h"

namespace korvalen::engine::book {
class OpeningBook;
}

namespace korvalen::engine::full {
struct Network;
}

namespace korvalen::play {

using SearchLimits = engine::SearchLimits;
using SearchReport = engine::SearchReport;

// Which search makes the engine's moves: the full engine (bitboards, its own evaluation and
// table) or the classic one that works on the game's board.
enum class SearchKind { Classic, Full };

class CPUPlayer final : public logic::Player {
public:
    // The classic search's table: a large one has 12317 buckets, a small one a single bucket,
    // until a size is asked in megabytes.
    CPUPlayer(logic::Color color, int maxDepth, bool largeTable);
    ~CPUPlayer() override;

    logic::Piece* promotionPiece() override;  // always a queen
    // Plays the book move or the best move found within the clock's budget. The text is
    // ignored. False when this side is not to move or has no legal move.
    bool play(std::string text) override;

    // Plays as `play` does, the search within these limits instead of the clock's budget (the
    // player's depth limit holds them too): the move of a clock that a person set.
    bool playWithin(const SearchLimits& limits);

    // Seconds to think: (movesMade + 1) * remainingTime / 100, truncated toward zero, so from
    // 1% of the remaining time on the first move up to all of it on the hundredth.
    static int budgetSeconds(int movesMade, int remainingTime);

    // protocol: searches the side to move of the board without playing; returns a new heap
    // move (the caller owns it) or nullptr when that side has no legal move.
    logic::Move* think(const SearchLimits& limits);
    // protocol: from the stop poll of a search begun as infinite (a ponder search): it goes on
    // under these limits, their times counted from now.
    void ponderHit(const SearchLimits& limits);
    // protocol: called after every completed iteration.
    void setReporter(std::function<void(const SearchReport&)> reporter);
    // protocol: asked where the search looks at the clock; true stops the search at once.
    void setStopPoll(std::function<bool()> poll);
    // protocol: book on or off; table size in megabytes (for the table of the search in use,
    // so that a large size costs the memory of one table); clear the table.
    void setUseBook(bool useBook) { useBook_ = useBook; }
    // The book the player asks first, owned by whoever made the player; none: it only searches.
    void setBook(const engine::book::OpeningBook* book) { book_ = book; }
    // The network the full search evaluates with, the built-in one until another is given;
    // nullptr: the hand-written evaluation. The table is cleared, its scores being the other
    // evaluation's.
    void setNetwork(std::shared_ptr<const engine::full::Network> network);
    const std::shared_ptr<const engine::full::Network>& network() const { return network_; }
    // The table of the search in use is taken at once, so that what it holds is known: the
    // megabytes are returned, fewer than asked beyond the table's largest or when the machine
    // has not that much. A search of the other kind is made with the same size.
    std::size_t resizeTable(std::size_t megabytes);
    void clearTable();
    // The nodes of the last search of the current kind; 0 before it has searched.
    std::uint64_t nodes() const;

    // How well the engine plays: the handicaps hold every later search (the full search adds
    // the noise, the classic one keeps to the nodes and plies). A change clears the table,
    // which holds scores of the other strength.
    void setStrength(const engine::Strength& strength);
    const engine::Strength& strength() const { return strength_; }
    // A new game: a weakened engine errs differently from the last one, the same way in every
    // run of the program.
    void startNewGame();

    // Another kind replaces the search, and its table, by one of that kind.
    void setSearchKind(SearchKind kind);
    SearchKind searchKind() const { return kind_; }
    // protocol: threads that search and lines they report (MultiPV), where the search of the
    // current kind has more than one of each.
    void setThreads(int count);
    void setLines(int count);
    // The endgame tables the full search probes, and how; the classic search probes none.
    void setTablebases(engine::full::TablebaseSettings settings);
    const engine::full::TablebaseSettings& tablebases() const { return tablebases_; }

    int maxDepth() const { return maxDepth_; }
    // Where the search of the current kind stands.
    engine::RootProgress progress() const;
    // The search of the current kind, made on first use with the settings given so far, so
    // that a player of the classic kind never takes the full table.
    engine::Searcher& searcher();
    const logic::Timer& timer() const { return timer_; }

private:
    static constexpr std::uint64_t INITIAL_NOISE_SEED = 0x4b6f7256414c454eULL;

    // The book's move for the position as the matching generated legal move, or nullptr.
    logic::Move* bookMove(logic::Board& board) const;
    // The book's move or the search's within the limits, played; the timer runs for
    // `timerMillis` and is the search's deadline when `timerLimits` is set.
    bool playMove(const SearchLimits& limits, std::int64_t timerMillis, bool timerLimits);
    std::unique_ptr<engine::Searcher> makeSearcher() const;
    logic::Move* runSearch(logic::Board& board, const SearchLimits& limits,
                           const logic::Timer* deadline);

    std::unique_ptr<engine::Searcher> searcher_;
    // The settings every search of either kind is made with.
    std::uint32_t classicBuckets_;
    std::optional<std::size_t> tableMegabytes_;  // none: each kind's own size
    std::function<void(const SearchReport&)> reporter_;
    std::function<bool()> stopPoll_;
    int threads_ = 1;
    int lines_ = 1;
    engine::full::TablebaseSettings tablebases_;
    SearchKind kind_ = SearchKind::Full;
    engine::Strength strength_;
    std::uint64_t noiseSeed_ = INITIAL_NOISE_SEED;
    logic::Timer timer_;
    int maxDepth_;
    bool useBook_ = true;
    const engine::book::OpeningBook* book_ = nullptr;
    std::shared_ptr<const engine::full::Network> network_;
};

}  // namespace korvalen::play
