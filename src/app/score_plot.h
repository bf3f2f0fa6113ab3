#pragma once
// The score over a game as a picture: White's expected score after every move, from 0 (Black
// wins) to 1 (White wins), as an SVG file of its own (plain text, one panel a game, the marked
// moves as dots that name the move) or as a few lines of text for the terminal.
#include <string>
#include <vector>

#include "play/game_analysis.h"

namespace korvalen::app {

struct ScoreCurve {
    std::string title;
    // White's expected score in each position, the start first.
    std::vector<double> whiteScores;
    // For each move: how it is written (12. Qg4, 12... Bxg4) and its mark.
    std::vector<std::string> moveNames;
    std::vector<play::MoveMark> marks;
    int firstMoveNumber = 1;
    bool whiteMovesFirst = true;
};

// A whole SVG document, the games' panels one below the other.
std::string scorePlotSvg(const std::vector<ScoreCurve>& curves);

// Rows of text, the top row for a White win, the middle row for an even game; one column a
// position, or for a long game the positions shared out over `width` columns.
std::string scorePlotText(const ScoreCurve& curve, int width = 64, int height = 9);

}  // namespace korvalen::app
