// korvalen-network-scores: what a network file scores positions as the engine evaluates them, for
// the trainer's tests (tests/tools/python), which hold the engine's scores to the float model's.
// Only the tests build it.
//   korvalen-network-scores NETWORK.nnue < FENS
// One FEN a line on standard input; one score a line on standard output, centipawns for the side
// to move. A file the engine refuses, or a FEN that does not read, ends it with status 1.
#include <iostream>
#include <memory>
#include <string>

#include "engine/full/board/position.h"
#include "engine/full/nnue/accumulator.h"
#include "engine/full/nnue/network.h"
#include "logic/board.h"

namespace full = korvalen::engine::full;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: korvalen-network-scores NETWORK.nnue < FENS\n";
        return 2;
    }
    std::string problem;
    const std::unique_ptr<full::Network> network = full::loadNetworkFile(argv[1], problem);
    if (!network) {
        std::cerr << "korvalen-network-scores: " << problem << '\n';
        return 1;
    }
    for (std::string fen; std::getline(std::cin, fen);) {
        std::string error;
        const std::unique_ptr<korvalen::logic::Board> board(
            korvalen::logic::Board::fromFen(fen, nullptr, nullptr, &error));
        if (!board) {
            std::cerr << "korvalen-network-scores: " << fen << ": " << error << '\n';
            return 1;
        }
        full::Position position;
        position.setFromBoard(*board);
        std::cout << full::evaluateWithNetwork(*network, position) << '\n';
    }
    return 0;
}
