// The move-text reader over a game: each whitespace-separated word of the input is read as move
// text and, when it names a legal move of the position, played; a game that has ended starts
// again from the initial position.
#include <memory>
#include <sstream>
#include <string>

#include "fuzz_input.h"
#include "logic/board.h"
#include "logic/move.h"
#include "logic/move_text.h"

namespace {
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalen::logic;
    std::string error;
    std::unique_ptr<Board> board(Board::fromFen(START, nullptr, nullptr, &error));
    std::istringstream words(korvalen::fuzz::textOf(data, size));
    for (std::string word; words >> word;) {
        const std::optional<MoveText> text = readMoveText(word);
        if (text && writeMoveText(text->from, text->to, text->promotion).size() < 4)
            __builtin_trap();
        readSquares(word);
        Move* move = board->findMoveByText(word);
        if (move == nullptr) continue;
        if (!text) __builtin_trap();  // only move text names a move
        move->execute(*board);
        board->pushMove(move);
        if (board->isGameOver()) board.reset(Board::fromFen(START, nullptr, nullptr, &error));
    }
    return 0;
}
