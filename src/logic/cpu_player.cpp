/*
 * Takes a move from the opening book when the book is on and has one, and otherwise from the
 * search. There are two ways in: play insists on being this side's turn, searches under a timer
 * and leaves the move made on the board, while think searches to the caller's limits and hands the
 * move back unplayed. Both share one search object, which the reporter, stop poll and table
 * methods also act on.
 */
#include "logic/cpu_player.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/book_choice.h"
#include "engine/transposition_table.h"
#include "logic/board.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/pieces.h"

namespace korvalen::logic {

namespace {

// Exceptions are thrown here as heap pointers, so the handler has to delete the object. Because
// this never returns, the catch blocks of play and think need no return value.
[[noreturn]] void failOnInvalidMove(InvalidMoveException* exception) {
    logError("Errore nella generazione della mossa:");
    logError(exception->message);
    delete exception;
    std::exit(1);
}

}  // namespace

CPUPlayer::CPUPlayer(Color color, int maxDepth, bool largeTable)
    : Player(color),
      search_(
          std::make_unique<engine::Search>(largeTable ? engine::TranspositionTable::largeSize : 1)),
      maxDepth_(maxDepth) {}

CPUPlayer::~CPUPlayer() = default;

Piece* CPUPlayer::promotionPiece() {
    return new Queen(color());
}

// The share of the clock grows by one percent with each move made: with 300 seconds left, the
// first move gets 3 and the tenth gets 30. The division drops fractions.
int CPUPlayer::budgetSeconds(int movesMade, int remainingTime) {
    return ((movesMade + 1) * remainingTime) / 100;
}

bool CPUPlayer::play(std::string /*text*/) {
    Board* board = this->board();
    if (board == nullptr || board->sideToMove != color()) return false;
    try {
        timer_.start(budgetSeconds(movesMade(), remainingTime()));
        if (board->inCheck(color())) logInfo("I am in check, gotta do smth!");

        Move* move = useBook_ ? bookMove(*board) : nullptr;
        if (move == nullptr) {
            SearchLimits limits;
            limits.maxDepth = maxDepth_;
            move = search_->run(*board, limits, &timer_);
        }
        if (move == nullptr) return false;

        move->execute(*board);
        // The history owns the move from here on, so it must not be deleted in this method.
        board->pushMove(move);
        timer_.stop();
        logInfo("move " + move->toString() + " thought in " + std::to_string(timer_.elapsed()) +
                " seconds");
        return true;
    } catch (InvalidMoveException* exception) {
        failOnInvalidMove(exception);
    }
}

Move* CPUPlayer::think(const SearchLimits& limits) {
    Board* board = this->board();
    if (board == nullptr) return nullptr;
    try {
        if (useBook_) {
            if (Move* move = bookMove(*board)) return move;
        }
        return search_->run(*board, limits, nullptr);
    } catch (InvalidMoveException* exception) {
        failOnInvalidMove(exception);
    }
}

Move* CPUPlayer::bookMove(Board& board) const {
    return engine::chooseBookMove(board);
}

void CPUPlayer::setReporter(std::function<void(const SearchReport&)> reporter) {
    search_->setReporter(std::move(reporter));
}

void CPUPlayer::setStopPoll(std::function<bool()> poll) {
    search_->setStopPoll(std::move(poll));
}

void CPUPlayer::resizeTable(std::size_t megabytes) {
    const std::size_t buckets = megabytes * 1024 * 1024 / sizeof(engine::TableEntry);
    // The cap is applied before narrowing to 32 bits, as a cast made first could drop high bits of
    // a large count.
    search_->table().resize(static_cast<std::uint32_t>(
        std::min<std::size_t>(buckets, engine::TranspositionTable::maxSize)));
}

void CPUPlayer::clearTable() {
    search_->table().clear();
}

std::uint64_t CPUPlayer::nodes() const {
    return search_->nodes();
}

}  // namespace korvalen::logic
