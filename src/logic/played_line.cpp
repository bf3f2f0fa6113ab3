/*
 * Plays move texts on the live board, so each text is looked up in the position left by the moves
 * before it, and keeps the executed moves for the destructor to undo.
 */
#include "logic/played_line.h"

#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::logic {

PlayedLine::PlayedLine(Board& board) : board_(board) {}

PlayedLine::~PlayedLine() {
    // This body runs before moves_ is destroyed, so every Move still exists when it is undone.
    for (auto move = moves_.rbegin(); move != moves_.rend(); ++move)
        (*move)->undo(board_);
}

bool PlayedLine::play(const std::string& moveText) {
    std::unique_ptr<Move> move(board_.findMoveByText(moveText));
    if (!move) return false;
    move->execute(board_);
    moves_.push_back(std::move(move));
    return true;
}

std::size_t PlayedLine::playWhileLegal(const std::vector<std::string>& moveTexts) {
    std::size_t played = 0;
    // From the starting position, e2e4 e2e4 e7e5 gives 1: the repeated text names no legal move,
    // and e7e5 is not tried.
    while (played < moveTexts.size() && play(moveTexts[played]))
        ++played;
    return played;
}

std::size_t legalLength(Board& board, const std::vector<std::string>& moveTexts) {
    // The count is taken first; the temporary line then undoes its moves as the statement ends.
    return PlayedLine(board).playWhileLegal(moveTexts);
}

}  // namespace korvalen::logic
