/*
 * Counts the leaves by making, recursing and unmaking on one shared position, which stands as it
 * began when the call returns.
 */
#include "engine/full/board/perft.h"

#include "engine/full/board/move_generator.h"

namespace korvalen::engine::full {

std::uint64_t bitboardPerft(Position& position, int depth) {
    if (depth <= 0) return 1;
    MoveList moves;
    generateMoves(position, MoveKinds::ALL, moves);
    // Generated moves are legal already, so counting them saves making them.
    if (depth == 1) return static_cast<std::uint64_t>(moves.size());
    std::uint64_t leaves = 0;
    for (const ScoredMove& entry : moves) {
        position.makeMove(entry.move);
        leaves += bitboardPerft(position, depth - 1);
        position.unmakeMove(entry.move);
    }
    return leaves;
}

}  // namespace korvalen::engine::full
