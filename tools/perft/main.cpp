// korvalen-perft [--divide] DEPTH [FEN]: counts the leaves of the legal-move tree and prints
// "Nodes searched: N" last on standard output, the time and the rate on standard error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "logic/board.h"
#include "logic/number_text.h"
#include "logic/perft.h"

namespace {

constexpr const char* USAGE = "usage: korvalen-perft [--divide] DEPTH [FEN]\n";

int usage() {
    std::cerr << USAGE;
    return 2;
}

bool parseDepth(const std::string& text, int& depth) {
    const std::optional<std::int64_t> plies = korvalen::logic::readNumber(text, {0, 99});
    if (plies) depth = static_cast<int>(*plies);
    return plies.has_value();
}

}  // namespace

int main(int argc, char** argv) {
    using korvalen::logic::Board;
    bool divide = false;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            std::cout << USAGE;
            return 0;
        }
        if (argument == "--divide") {
            divide = true;
        } else {
            words.push_back(argument);
        }
    }
    int depth = 0;
    if (words.empty() || !parseDepth(words[0], depth)) return usage();
    // The FEN may come as one argument or as its six words.
    std::string fen;
    for (std::size_t i = 1; i < words.size(); ++i)
        fen += (i > 1 ? " " : "") + words[i];

    std::unique_ptr<Board> board;
    if (fen.empty()) {
        board = std::make_unique<Board>(nullptr, nullptr);
    } else {
        std::string error;
        board.reset(Board::fromFen(fen, nullptr, nullptr, &error));
        if (!board) {
            std::cerr << error << '\n';
            return 2;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    // Nothing stops this count, so it always has a total.
    const std::uint64_t nodes = *korvalen::logic::printPerft(*board, depth, divide, std::cout);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "Time: %.3f s\nRate: %.0f nodes/s\n", seconds,
                 seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0);
    return 0;
}
