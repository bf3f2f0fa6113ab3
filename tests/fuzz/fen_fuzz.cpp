// The FEN reader: any text is read or refused with a reason. A position that reads writes a FEN
// that reads back to the same FEN, and every legal move of it is played and taken back without
// changing it.
#include <memory>
#include <string>

#include "fuzz_input.h"
#include "logic/board.h"
#include "logic/move.h"
#include "logic/san.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalen::logic;
    std::string error;
    std::unique_ptr<Board> board(
        Board::fromFen(korvalen::fuzz::textOf(data, size), nullptr, nullptr, &error));
    if (!board) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    const std::string fen = board->toFen();
    std::unique_ptr<Board> again(Board::fromFen(fen, nullptr, nullptr, &error));
    if (!again || again->toFen() != fen) __builtin_trap();

    board->evaluate();
    board->isGameOver();
    const std::uint64_t key = board->key();
    MoveList moves;
    board->generateLegalMoves(moves, true);
    for (Move* move : moves) {
        sanText(*board, *move);
        move->execute(*board);
        board->inCheck(WHITE);
        board->inCheck(BLACK);
        move->undo(*board);
        if (board->toFen() != fen || board->key() != key) __builtin_trap();
        delete move;
    }
    return 0;
}
