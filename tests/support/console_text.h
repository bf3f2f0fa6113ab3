#pragma once
// Expected console texts for the black-box tests of the front ends: the banner, the prompts
// and the board picture, with a plain grid of squares that follows simple moves.
#include <array>
#include <regex>
#include <string>

namespace korvalen::testing {

inline const std::string modePrompt = "Game mode? (hc, cc, ch, hh, quit) > ";
inline const std::string movePrompt = "Mossa? > ";

// The banner as the program printed it. The date comes from the program's own build, so its
// shape is checked here and the program's line is kept when it has that shape.
inline std::string expectedBanner(const std::string& out) {
    std::string first = out.substr(0, out.find('\n'));
    static const std::regex shape(
        "KorVALEN 0\\.2b -- (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123][0-9] "
        "[0-9]{4}");
    if (!std::regex_match(first, shape)) first = "KorVALEN 0.2b -- <Mmm dd yyyy>";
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

}  // namespace korvalen::testing
