// korvalen-perft [--divide] [--chess960] [--bitboard] DEPTH [FEN]: counts the leaves of the
// legal-move tree and prints "Nodes searched: N" last on standard output, the time and the rate
// on standard error. A FEN whose castling field standard chess refuses is read as Fischer
// random chess (X-FEN or Shredder-FEN), as --chess960 reads every FEN. --bitboard counts with
// the full engine's position and generator instead of the game model's (the total only).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/full/board/perft.h"
#include "engine/full/board/position.h"
#include "logic/board.h"
#include "logic/number_text.h"
#include "logic/perft.h"

namespace {

constexpr const char* USAGE =
    "usage: korvalen-perft [--divide] [--chess960] [--bitboard] DEPTH [FEN]\n";
constexpr const char* HELP =
    "\n"
    "Counts the leaves of the legal-move tree of FEN (the initial position without one; one\n"
    "argument or its six words) DEPTH plies deep (0 to 99), and prints \"Nodes searched: N\"\n"
    "last on standard output, the time and the rate on standard error.\n"
    "\n"
    "  --divide    one \"MOVE: COUNT\" line for each legal root move first\n"
    "  --chess960  read the FEN as Fischer random chess (X-FEN or Shredder-FEN castling);\n"
    "              a castling field that standard chess refuses is read so without it\n"
    "  --bitboard  count with the full engine's position and move generator instead of\n"
    "              the game model's (the total only)\n"
    "  --help      print this help\n";

int usage() {
    std::cerr << USAGE;
    return 2;
}

bool parseDepth(const std::string& text, int& depth) {
    const std::optional<std::int64_t> plies = korvalen::logic::readNumber(text, {0, 99});
    if (plies) depth = static_cast<int>(*plies);
    return plies.has_value();
}

std::uint64_t bitboardCount(const korvalen::logic::Board& board, int depth) {
    auto position = std::make_unique<korvalen::engine::full::Position>();
    position->setFromBoard(board);
    const std::uint64_t nodes = korvalen::engine::full::bitboardPerft(*position, depth);
    std::cout << "Nodes searched: " << nodes << '\n';
    return nodes;
}

}  // namespace

int main(int argc, char** argv) {
    using korvalen::logic::Board;
    bool divide = false;
    bool chess960 = false;
    bool bitboard = false;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help") {
            std::cout << USAGE << HELP;
            return 0;
        }
        if (argument == "--divide") {
            divide = true;
        } else if (argument == "--chess960") {
            chess960 = true;
        } else if (argument == "--bitboard") {
            bitboard = true;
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
        board.reset(Board::fromFen(fen, nullptr, nullptr, &error, chess960));
        if (!board && !chess960) board.reset(Board::fromFen(fen, nullptr, nullptr, nullptr, true));
        if (!board) {
            std::cerr << error << '\n';
            return 2;
        }
    }

    const auto start = std::chrono::steady_clock::now();
    // Nothing stops this count, so it always has a total.
    const std::uint64_t nodes =
        bitboard ? bitboardCount(*board, depth)
                 : *korvalen::logic::printPerft(*board, depth, divide, std::cout);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "Time: %.3f s\nRate: %.0f nodes/s\n", seconds,
                 seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0);
    return 0;
}
