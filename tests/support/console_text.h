#pragma once
// Expected console texts for the black-box tests of the front ends: the banner, the prompts
// and the board picture, with a plain grid of squares that follows simple moves.
#include <array>
#include <cctype>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace korvalen::test {

inline const std::string modePrompt = "Game mode? (hc, cc, ch, hh, quit) > ";
inline const std::string movePrompt = "Mossa? > ";

// The words of a line, as the blanks between them split it.
inline std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Whether the text reads like a move in coordinate text, with an optional promotion letter.
inline bool isCoordinateMove(std::string_view text) {
    auto file = [](char c) { return c >= 'a' && c <= 'h'; };
    auto rank = [](char c) { return c >= '1' && c <= '8'; };
    if (text.size() != 4 && text.size() != 5) return false;
    if (text.size() == 5 && std::string_view("qrbn").find(text[4]) == std::string_view::npos)
        return false;
    return file(text[0]) && rank(text[1]) && file(text[2]) && rank(text[3]);
}

// Whether the line is the first line of the banner: the version and a build date written as
// "May  3 2007" is.
inline bool isBannerFirstLine(std::string_view line) {
    const std::string_view prefix = "KorVALEN 0.2b -- ";
    if (line.substr(0, prefix.size()) != prefix) return false;
    std::string_view date = line.substr(prefix.size());
    const std::string_view months = "JanFebMarAprMayJunJulAugSepOctNovDec";
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (date.size() != 11) return false;
    std::size_t month = months.find(date.substr(0, 3));
    bool day = (date[4] == ' ' || (date[4] >= '1' && date[4] <= '3')) && digit(date[5]);
    return month != std::string_view::npos && month % 3 == 0 && date[3] == ' ' && day &&
           date[6] == ' ' && digit(date[7]) && digit(date[8]) && digit(date[9]) && digit(date[10]);
}

// The banner as the program printed it. The date comes from the program's own build, so its
// shape is checked here and the program's line is kept when it has that shape.
inline std::string expectedBanner(const std::string& out) {
    std::string first = out.substr(0, out.find('\n'));
    if (!isBannerFirstLine(first)) first = "KorVALEN 0.2b -- <Mmm dd yyyy>";
    return first +
           "\n"
           "Modes: hc, cc, ch, hh; xboard (or uci) for a graphical front end.\n"
           "\n"
           "Type quit anytime to exit.\n"
           "\n";
}

// The squares from rank 8 down to rank 1, a to h; "-" is an empty square, upper case white.
class Grid {
public:
    Grid()
        : ranks_{"rnbqkbnr", "pppppppp", "--------", "--------",
                 "--------", "--------", "PPPPPPPP", "RNBQKBNR"} {}

    // Moves whatever stands on the origin to the destination (no castling, en passant or
    // promotion: the scripted games need none).
    Grid& move(const std::string& text) {
        char& from = at(text[0], text[1]);
        at(text[2], text[3]) = from;
        from = '-';
        return *this;
    }

    // The board picture as the program prints it.
    std::string picture() const {
        std::string text = "\n";
        for (int row = 0; row < 8; ++row) {
            text += std::to_string(8 - row) + "   ";
            for (char square : ranks_[row])
                text += std::string(1, square) + " ";
            text += "\n";
        }
        return text + "\n    a b c d e f g h \n\n";
    }

private:
    char& at(char file, char rank) { return ranks_['8' - rank][file - 'a']; }
    std::array<std::string, 8> ranks_;
};

}  // namespace korvalen::test
