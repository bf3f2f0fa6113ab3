#pragma once
// Splitting protocol lines into their whitespace-separated words.
#include <sstream>
#include <string>
#include <vector>

namespace korvalen::app {

inline std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

}  // namespace korvalen::app
