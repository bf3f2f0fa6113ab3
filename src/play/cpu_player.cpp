/*
 * Chooses moves for one side, from the opening book first and otherwise from a search object that
 * is built on first use. Settings are kept in the player and also passed on to a live search, so a
 * search built later starts with the same ones. `play` and `playWithin` meet in `playMove`, which
 * makes the chosen move on the board, while `think` hands the move back unplayed. Both paths go
 * through `runSearch`, where the strength and its noise are applied.
 */
#include "play/cpu_player.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/book/choice.h"
#include "engine/classic/search.h"
#include "engine/full/nnue/built_in_network.h"
#include "engine/full/search/search.h"
#include "logic/board.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/pieces.h"

namespace korvalen::play {

namespace {

// The exception is thrown by pointer, so whoever catches it must delete it. As this ends the
// process, the catch blocks that call it need no return value.
[[noreturn]] void failOnInvalidMove(const logic::Log& log, logic::InvalidMoveException* exception) {
    log.error("Errore nella generazione della mossa:");
    log.error(exception->message);
    delete exception;
    std::exit(1);
}

// Whether the move is among those a front end asked to search (every move when it named none).
bool isListed(const logic::Move& move, const std::vector<std::string>& searchMoves) {
    return searchMoves.empty() || std::find(searchMoves.begin(), searchMoves.end(),
                                            move.toProtocolString()) != searchMoves.end();
}

}  // namespace

// No search is made here. The bucket count serves a classic search only until `resizeTable` has
// stored a size in megabytes.
CPUPlayer::CPUPlayer(logic::Color color, int maxDepth, bool largeTable)
    : logic::Player(color),
      classicBuckets_(largeTable ? engine::classic::TranspositionTable::LARGE_SIZE : 1),
      maxDepth_(maxDepth),
      network_(engine::full::builtInNetwork()) {}

CPUPlayer::~CPUPlayer() = default;

logic::Piece* CPUPlayer::promotionPiece() {
    return new logic::Queen(color());
}

// Multiplying before dividing keeps the fraction: after 9 moves with 250 seconds left, 10 * 250 /
// 100 gives 25, where dividing first would give 20.
int CPUPlayer::budgetSeconds(int movesMade, int remainingTime) {
    return ((movesMade + 1) * remainingTime) / 100;
}

bool CPUPlayer::play(std::string /*text*/) {
    SearchLimits limits;
    limits.maxDepth = maxDepth_;
    // The 64-bit factor widens the product before it is formed, so that the milliseconds do not
    // overflow an int.
    return playMove(limits, budgetSeconds(movesMade(), remainingTime()) * std::int64_t{1000}, true);
}

bool CPUPlayer::playWithin(const SearchLimits& limits) {
    SearchLimits held = limits;
    // The limits are copied so that the caller's stay as they are; asked for depth 20, a player
    // held to 8 searches to 8.
    held.maxDepth = std::min(held.maxDepth, maxDepth_);
    // The timer still runs, for the log, but is not handed to the search, which has its time from
    // the limits.
    return playMove(held, held.hardMillis, false);
}

bool CPUPlayer::playMove(const SearchLimits& limits, std::int64_t timerMillis, bool timerLimits) {
    logic::Board* board = this->board();
    // Refused before the timer starts or the board is touched.
    if (board == nullptr || board->sideToMove != color()) return false;
    try {
        timer_.startMillis(timerMillis);
        if (board->inCheck(color())) log().info("I am in check, gotta do smth!");

        logic::Move* move = useBook_ ? bookMove(*board) : nullptr;
        if (move == nullptr) move = runSearch(*board, limits, timerLimits ? &timer_ : nullptr);
        if (move == nullptr) return false;

        // The move is read again for the log below, so it must still be alive after `pushMove`.
        move->execute(*board);
        board->pushMove(move);
        // Stopped before `elapsed` is read, so that the time logged is that of the move.
        timer_.stop();
        log().info("move " + move->toString() + " thought in " + std::to_string(timer_.elapsed()) +
                   " seconds");
        return true;
    } catch (logic::InvalidMoveException* exception) {
        failOnInvalidMove(log(), exception);
    }
}

logic::Move* CPUPlayer::think(const SearchLimits& limits) {
    logic::Board* board = this->board();
    if (board == nullptr) return nullptr;
    try {
        if (useBook_) {
            if (logic::Move* move = bookMove(*board)) {
                if (isListed(*move, limits.searchMoves)) return move;
                // The caller never sees a book move outside its list, so it is freed here and the
                // search chooses among the listed ones.
                delete move;
            }
        }
        return runSearch(*board, limits, nullptr);
    } catch (logic::InvalidMoveException* exception) {
        failOnInvalidMove(log(), exception);
    }
}

logic::Move* CPUPlayer::bookMove(logic::Board& board) const {
    return book_ != nullptr ? engine::book::chooseBookMove(*book_, board) : nullptr;
}

logic::Move* CPUPlayer::runSearch(logic::Board& board, const SearchLimits& limits,
                                  const logic::Timer* deadline) {
    engine::Searcher& search = searcher();
    // Set before every run because `makeSearcher` does not set it: a search just built, or a seed
    // changed by `startNewGame`, is covered here.
    search.setEvalNoise(strength_.evalNoise, noiseSeed_);
    return search.run(board, strength_.applyTo(limits), deadline);
}

void CPUPlayer::setStrength(const engine::Strength& strength) {
    // An equal strength keeps the table, whose scores still hold.
    if (strength == strength_) return;
    strength_ = strength;
    clearTable();
}

void CPUPlayer::startNewGame() {
    // The next of a fixed sequence (Knuth's multiplier), so that games differ but runs do not.
    noiseSeed_ = noiseSeed_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // Scores stored under the previous seed would otherwise carry its errors into the new game.
    clearTable();
}

void CPUPlayer::ponderHit(const SearchLimits& limits) {
    searcher().ponderHit(limits);
}

// The reference holds until `setSearchKind` changes the kind and destroys the search; do not keep
// it across that call.
engine::Searcher& CPUPlayer::searcher() {
    if (!searcher_) searcher_ = makeSearcher();
    return *searcher_;
}

std::unique_ptr<engine::Searcher> CPUPlayer::makeSearcher() const {
    std::unique_ptr<engine::Searcher> made;
    if (kind_ == SearchKind::Full) {
        auto full = std::make_unique<engine::full::Search>(
            network_,
            tableMegabytes_.value_or(engine::full::TranspositionTable::DEFAULT_MEGABYTES));
        // Set while the pointer still has the concrete type, since only the full search takes
        // tablebases.
        full->setTablebases(tablebases_);
        made = std::move(full);
    } else {
        made = std::make_unique<engine::classic::Search>(
            tableMegabytes_ ? engine::classic::TranspositionTable::bucketsFor(*tableMegabytes_)
                            : classicBuckets_);
    }
    made->setReporter(reporter_);
    made->setStopPoll(stopPoll_);
    made->setThreads(threads_);
    made->setLines(lines_);
    return made;
}

// The same kind keeps its search and table. For another, the old search is freed at once and the
// new one is built at the next `searcher()` call from the stored settings.
void CPUPlayer::setSearchKind(SearchKind kind) {
    if (kind == kind_) return;
    kind_ = kind;
    searcher_.reset();
}

void CPUPlayer::setNetwork(std::shared_ptr<const engine::full::Network> network) {
    network_ = std::move(network);
    // Without a search there is no table to clear, and `makeSearcher` will pass the stored network
    // on.
    if (!searcher_) return;
    searcher_->setNetwork(network_);
    searcher_->clearTable();
}

void CPUPlayer::setThreads(int count) {
    threads_ = count;
    if (searcher_) searcher_->setThreads(count);
}

void CPUPlayer::setLines(int count) {
    lines_ = count;
    if (searcher_) searcher_->setLines(count);
}

// The cast relies on `kind_` matching the type of `searcher_`, which holds because `setSearchKind`
// drops the search whenever it changes the kind.
void CPUPlayer::setTablebases(engine::full::TablebaseSettings settings) {
    tablebases_ = std::move(settings);
    // The search of the full kind is the full one (makeSearcher).
    if (searcher_ && kind_ == SearchKind::Full)
        static_cast<engine::full::Search&>(*searcher_).setTablebases(tablebases_);
}

void CPUPlayer::setReporter(std::function<void(const SearchReport&)> reporter) {
    reporter_ = std::move(reporter);
    if (searcher_) searcher_->setReporter(reporter_);
}

void CPUPlayer::setStopPoll(std::function<bool()> poll) {
    stopPoll_ = std::move(poll);
    if (searcher_) searcher_->setStopPoll(stopPoll_);
}

std::size_t CPUPlayer::resizeTable(std::size_t megabytes) {
    // What is stored is the size asked for, not the one obtained, so a search of the other kind
    // tries for the full amount again.
    tableMegabytes_ = megabytes;
    // A search made now is made with the size: to be told it again costs it nothing.
    return searcher().resizeTable(megabytes);
}

void CPUPlayer::clearTable() {
    if (searcher_) searcher_->clearTable();
}

// Asking for the count does not build a search, and so takes no table memory.
std::uint64_t CPUPlayer::nodes() const {
    return searcher_ ? searcher_->nodes() : 0;
}

engine::RootProgress CPUPlayer::progress() const {
    return searcher_ ? searcher_->progress() : engine::RootProgress{};
}

}  // namespace korvalen::play
