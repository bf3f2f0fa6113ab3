#pragma once
// The files of tests/data, which the tests read wherever the repository is: the tactical suite,
// openings walked through the committed book, a slice of the Polyglot book that book is made
// from, and the positions of the EPD files.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvalen::test {

inline const std::string TEST_DATA = KORVALEN_SOURCE_DIR "/tests/data/";
// Win at Chess: 300 tactical positions.
inline const std::string WAC_SUITE = TEST_DATA + "wac.epd";
// 200 positions after 8 half-moves of data/book.
inline const std::string BOOK_OPENINGS = TEST_DATA + "openings.epd";
// A Polyglot book made by another program: e2e4 is its heaviest move at the start, d7d5 after
// 1. a3, a position data/book does not hold.
inline const std::string POLYGLOT_SLICE = TEST_DATA + "gnuchess-book-slice.bin";

// The positions of an EPD file (placement, side, castling, en passant) as FEN, every `step`-th
// one; a file that cannot be read or holds none fails the test.
inline std::vector<std::string> epdPositions(const std::string& path, std::size_t step = 1) {
    std::vector<std::string> fens;
    std::ifstream in(path);
    std::size_t index = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string placement, side, castling, ep;
        if (!(fields >> placement >> side >> castling >> ep) || index++ % step != 0) continue;
        fens.push_back(placement + " " + side + " " + castling + " " + ep + " 0 1");
    }
    if (fens.empty()) ADD_FAILURE() << "no positions read from " << path;
    return fens;
}

// The tactical suite's positions and the openings', every `step`-th of each.
inline std::vector<std::string> dataPositions(std::size_t step = 1) {
    std::vector<std::string> fens = epdPositions(WAC_SUITE, step);
    const std::vector<std::string> openings = epdPositions(BOOK_OPENINGS, step);
    fens.insert(fens.end(), openings.begin(), openings.end());
    return fens;
}

}  // namespace korvalen::test
