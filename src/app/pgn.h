#pragma once
// A game record in PGN: the seven tags every record has, then the moves in SAN with their
// numbers, wrapped to lines shorter than 80 characters, ending with the result.
#include <ctime>
#include <string>
#include <vector>

namespace korvalen::app {

struct PgnHeader {
    std::string white;
    std::string black;
    std::string date;    // as the Date tag writes it: 2007.05.03
    std::string result;  // 1-0, 0-1, 1/2-1/2 or *
};

// The record of the game that `moveTexts` (e2e4, e7e8n) play from the initial position. It
// stops before the first text that names no legal move.
std::string writePgn(const PgnHeader& header, const std::vector<std::string>& moveTexts);

// The local date of `when` as the Date tag writes it.
std::string pgnDate(std::time_t when);

}  // namespace korvalen::app
