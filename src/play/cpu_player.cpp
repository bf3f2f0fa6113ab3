#include "play/cpu_player.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/book/choice.h"
#include "engine/classic/transposition_table.h"
#include "logic/board.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/pieces.h"

namespace korvalen::play {

namespace {

[[noreturn]] void failOnInvalidMove(logic::InvalidMoveException* exception) {
    logic::logError("Errore nella generazione della mossa:");
    logic::logError(exception->message);
    delete exception;
    std::exit(1);
}

// Whether the move is among those a front end asked to search (every move when it named none).
bool isListed(const logic::Move& move, const std::vector<std::string>& searchMoves) {
    return searchMoves.empty() || std::find(searchMoves.begin(), searchMoves.end(),
                                            move.toProtocolString()) != searchMoves.end();
}

}  // namespace

CPUPlayer::CPUPlayer(logic::Color color, int maxDepth, bool largeTable)
    : logic::Player(color),
      search_(std::make_unique<engine::classic::Search>(
          largeTable ? engine::classic::TranspositionTable::LARGE_SIZE : 1)),
      maxDepth_(maxDepth) {}

CPUPlayer::~CPUPlayer() = default;

logic::Piece* CPUPlayer::promotionPiece() {
    return new logic::Queen(color());
}

int CPUPlayer::budgetSeconds(int movesMade, int remainingTime) {
    return ((movesMade + 1) * remainingTime) / 100;
}

bool CPUPlayer::play(std::string /*text*/) {
    logic::Board* board = this->board();
    if (board == nullptr || board->sideToMove != color()) return false;
    try {
        timer_.start(budgetSeconds(movesMade(), remainingTime()));
        if (board->inCheck(color())) logic::logInfo("I am in check, gotta do smth!");

        logic::Move* move = useBook_ ? bookMove(*board) : nullptr;
        if (move == nullptr) {
            SearchLimits limits;
            limits.maxDepth = maxDepth_;
            move = runSearch(*board, limits, &timer_);
        }
        if (move == nullptr) return false;

        move->execute(*board);
        board->pushMove(move);
        timer_.stop();
        logic::logInfo("move " + move->toString() + " thought in " +
                       std::to_string(timer_.elapsed()) + " seconds");
        return true;
    } catch (logic::InvalidMoveException* exception) {
        failOnInvalidMove(exception);
    }
}

logic::Move* CPUPlayer::think(const SearchLimits& limits) {
    logic::Board* board = this->board();
    if (board == nullptr) return nullptr;
    try {
        if (useBook_) {
            if (logic::Move* move = bookMove(*board)) {
                if (isListed(*move, limits.searchMoves)) return move;
                delete move;
            }
        }
        return runSearch(*board, limits, nullptr);
    } catch (logic::InvalidMoveException* exception) {
        failOnInvalidMove(exception);
    }
}

logic::Move* CPUPlayer::bookMove(logic::Board& board) const {
    return engine::book::chooseBookMove(board);
}

logic::Move* CPUPlayer::runSearch(logic::Board& board, const SearchLimits& limits,
                                  const logic::Timer* deadline) {
    const SearchLimits held = strength_.applyTo(limits);
    if (kind_ == SearchKind::Full) {
        fullSearch().setEvalNoise(strength_.evalNoise, noiseSeed_);
        return fullSearch().run(board, held, deadline);
    }
    return search_->run(board, held, deadline);
}

void CPUPlayer::setStrength(const engine::Strength& strength) {
    if (strength == strength_) return;
    strength_ = strength;
    clearTable();
}

void CPUPlayer::startNewGame() {
    // The next of a fixed sequence (Knuth's multiplier), so that games differ but runs do not.
    noiseSeed_ = noiseSeed_ * 6364136223846793005ULL + 1442695040888963407ULL;
    clearTable();
}

void CPUPlayer::ponderHit(const SearchLimits& limits) {
    if (kind_ == SearchKind::Full) {
        fullSearch().ponderHit(limits);
    } else {
        search_->ponderHit(limits);
    }
}

engine::full::Search& CPUPlayer::fullSearch() {
    if (!fullSearch_) {
        fullSearch_ = std::make_unique<engine::full::Search>(fullTableMegabytes_);
        fullSearch_->setReporter(reporter_);
        fullSearch_->setStopPoll(stopPoll_);
        fullSearch_->setThreads(fullThreads_);
        fullSearch_->setLines(fullLines_);
    }
    return *fullSearch_;
}

void CPUPlayer::setThreads(int count) {
    fullThreads_ = count;
    if (fullSearch_) fullSearch_->setThreads(count);
}

void CPUPlayer::setLines(int count) {
    fullLines_ = count;
    if (fullSearch_) fullSearch_->setLines(count);
}

void CPUPlayer::setReporter(std::function<void(const SearchReport&)> reporter) {
    reporter_ = std::move(reporter);
    search_->setReporter(reporter_);
    if (fullSearch_) fullSearch_->setReporter(reporter_);
}

void CPUPlayer::setStopPoll(std::function<bool()> poll) {
    stopPoll_ = std::move(poll);
    search_->setStopPoll(stopPoll_);
    if (fullSearch_) fullSearch_->setStopPoll(stopPoll_);
}

void CPUPlayer::resizeTable(std::size_t megabytes) {
    fullTableMegabytes_ = megabytes;
    if (fullSearch_) fullSearch_->resizeTable(megabytes);
    if (kind_ == SearchKind::Classic) {
        resizeClassicTable(megabytes);
    } else {
        pendingClassicMegabytes_ = megabytes;
    }
}

void CPUPlayer::resizeClassicTable(std::size_t megabytes) {
    const std::size_t buckets = megabytes * 1024 * 1024 / sizeof(engine::classic::TableEntry);
    search_->table().resize(static_cast<std::uint32_t>(
        std::min<std::size_t>(buckets, engine::classic::TranspositionTable::MAX_SIZE)));
    pendingClassicMegabytes_ = 0;
}

void CPUPlayer::setSearchKind(SearchKind kind) {
    kind_ = kind;
    if (kind_ == SearchKind::Classic && pendingClassicMegabytes_ != 0)
        resizeClassicTable(pendingClassicMegabytes_);
}

void CPUPlayer::clearTable() {
    search_->table().clear();
    if (fullSearch_) fullSearch_->clearTable();
}

std::uint64_t CPUPlayer::nodes() const {
    if (kind_ == SearchKind::Full) return fullSearch_ ? fullSearch_->nodes() : 0;
    return search_->nodes();
}

engine::RootProgress CPUPlayer::progress() const {
    if (kind_ == SearchKind::Full)
        return fullSearch_ ? fullSearch_->progress() : engine::RootProgress{};
    return search_->progress();
}

}  // namespace korvalen::play
