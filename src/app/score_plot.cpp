/*
 * Turns score curves into SVG markup or rows of characters. For the SVG, each curve gets a panel
 * and a PanelScale that maps positions and scores to pixels; grid, curve and dots are all placed
 * through it, so they line up. The pieces are joined in painting order, since later SVG elements
 * cover earlier ones. The text plot samples the scores into a grid of its own and borrows the
 * scale for its move numbers.
 */
#include "app/score_plot.h"

#include <algorithm>
#include <cstdio>

namespace korvalen::app {

namespace {

constexpr int SVG_WIDTH = 800;
constexpr int PANEL_HEIGHT = 270;
// The plot's place in its panel.
constexpr int LEFT = 60;
constexpr int RIGHT = 20;
constexpr int TOP = 34;
constexpr int PLOT_HEIGHT = 200;
constexpr int PLOT_WIDTH = SVG_WIDTH - LEFT - RIGHT;
// Every this many moves a number under the plot.
constexpr int MOVE_TICKS = 10;

std::string xmlEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            // Without the cast, the bytes of a UTF-8 character from 0x80 up would be negative
            // where char is signed, and would turn into spaces.
            default:
                // Control characters have no place in XML 1.0.
                escaped += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return escaped;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

const char* markColour(play::MoveMark mark) {
    switch (mark) {
        case play::MoveMark::Blunder:
            return "#d62728";
        case play::MoveMark::Mistake:
            return "#ff7f0e";
        default:
            return "#e6c200";
    }
}

// Where the positions of one curve go in its panel.
class PanelScale {
public:
    PanelScale(const ScoreCurve& curve, int top) : curve_(curve), top_(top) {}
    double x(std::size_t position) const {
        // Held to at least 1, so that an empty curve or a lone position does not divide by zero.
        // With 41 positions, position 20 lies at 60 + 720 * 20 / 40 = 420.
        const std::size_t last = std::max<std::size_t>(curve_.whiteScores.size(), 2) - 1;
        return LEFT + PLOT_WIDTH * static_cast<double>(position) / static_cast<double>(last);
    }
    double y(double score) const {
        // SVG's y grows downwards, hence 1.0 - score. A score of 0.75 in the second panel (top
        // 270) gives 270 + 34 + 200 * 0.25 = 354; a score outside 0 to 1 is held at the plot's
        // edge.
        return top_ + TOP + PLOT_HEIGHT * (1.0 - std::clamp(score, 0.0, 1.0));
    }
    // The number of the move played from the position.
    int moveNumberAt(std::size_t position) const {
        // When Black moves first, counting starts half a move in: with first move number 12,
        // position 0 is move 12 and position 1 is already move 13.
        const std::size_t plies = position + (curve_.whiteMovesFirst ? 0 : 1);
        return curve_.firstMoveNumber + static_cast<int>(plies / 2);
    }

private:
    const ScoreCurve& curve_;
    int top_;
};

// Opens the panel's group, which scorePlotSvg closes after the curve and the dots.
std::string frame(const PanelScale& scale, const ScoreCurve& curve, int top) {
    std::string svg = "<g>\n<text x=\"" + std::to_string(LEFT) + "\" y=\"" +
                      std::to_string(top + 22) + "\" font-size=\"16\">" + xmlEscaped(curve.title) +
                      "</text>\n";
    svg += "<text x=\"" + std::to_string(LEFT + PLOT_WIDTH) + "\" y=\"" + std::to_string(top + 22) +
           "\" font-size=\"11\" text-anchor=\"end\" fill=\"#555555\">White's expected score "
           "after each move; marked moves ?!, ?, ??"
           "</text>\n";
    svg += "<rect x=\"" + std::to_string(LEFT) + "\" y=\"" + std::to_string(top + TOP) +
           "\" width=\"" + std::to_string(PLOT_WIDTH) + "\" height=\"" +
           std::to_string(PLOT_HEIGHT) + "\" fill=\"#ffffff\" stroke=\"#888888\"/>\n";
    for (double level : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const std::string y = number(scale.y(level));
        svg += "<line x1=\"" + std::to_string(LEFT) + "\" y1=\"" + y + "\" x2=\"" +
               std::to_string(LEFT + PLOT_WIDTH) + "\" y2=\"" + y + "\" stroke=\"" +
               (level == 0.5 ? "#888888" : "#dddddd") + "\"/>\n";
        svg += "<text x=\"" + std::to_string(LEFT - 6) + "\" y=\"" + number(scale.y(level) + 4) +
               "\" font-size=\"11\" text-anchor=\"end\">" +
               std::to_string(static_cast<int>(level * 100)) + "%</text>\n";
    }
    for (std::size_t position = 0; position < curve.whiteScores.size(); ++position) {
        const int move = scale.moveNumberAt(position);
        // Of the two positions that share a move number, the one with White to move carries the
        // label: in a game that White starts at move 1, move 10 is labelled at position 18.
        const bool whiteMove = (position + (curve.whiteMovesFirst ? 0 : 1)) % 2 == 0;
        if (!whiteMove || move % MOVE_TICKS != 0) continue;
        svg += "<text x=\"" + number(scale.x(position)) + "\" y=\"" +
               std::to_string(top + TOP + PLOT_HEIGHT + 16) +
               "\" font-size=\"11\" text-anchor=\"middle\">" + std::to_string(move) + "</text>\n";
    }
    return svg;
}

std::string curvePath(const PanelScale& scale, const ScoreCurve& curve) {
    std::string points;
    for (std::size_t i = 0; i < curve.whiteScores.size(); ++i)
        points += number(scale.x(i)) + "," + number(scale.y(curve.whiteScores[i])) + " ";
    const std::string middle = number(scale.y(0.5));
    const std::size_t last = curve.whiteScores.empty() ? 0 : curve.whiteScores.size() - 1;
    // The outline runs from the 50% line through the points and back to it, so the fill lies
    // between the curve and an even score, whichever side the curve is on.
    std::string svg = "<polygon points=\"" + number(scale.x(0)) + "," + middle + " " + points +
                      number(scale.x(last)) + "," + middle +
                      "\" fill=\"#c8d8ec\" stroke=\"none\"/>\n";
    svg += "<polyline points=\"" + points +
           "\" fill=\"none\" stroke=\"#1f4e8c\" stroke-width=\"2\"/>\n";
    return svg;
}

std::string markDots(const PanelScale& scale, const ScoreCurve& curve) {
    std::string svg;
    for (std::size_t move = 0; move < curve.marks.size(); ++move) {
        const play::MoveMark mark = curve.marks[move];
        // A mark at index `move` belongs to the step from position `move` to `move + 1`, so its
        // dot sits on the score after the move; a mark without such a score is skipped.
        if (mark == play::MoveMark::None || move + 1 >= curve.whiteScores.size()) continue;
        const std::string name = move < curve.moveNames.size() ? curve.moveNames[move] : "";
        svg += "<circle cx=\"" + number(scale.x(move + 1)) + "\" cy=\"" +
               number(scale.y(curve.whiteScores[move + 1])) + "\" r=\"5\" fill=\"" +
               markColour(mark) + "\"><title>" + xmlEscaped(name + play::markSymbol(mark)) +
               "</title></circle>\n";
    }
    return svg;
}

}  // namespace

std::string scorePlotSvg(const std::vector<ScoreCurve>& curves) {
    const int height = PANEL_HEIGHT * static_cast<int>(std::max<std::size_t>(curves.size(), 1));
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
        std::to_string(SVG_WIDTH) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
        std::to_string(SVG_WIDTH) + " " + std::to_string(height) +
        "\" font-family=\"sans-serif\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#f8f8f8\"/>\n";
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const int top = PANEL_HEIGHT * static_cast<int>(i);
        const PanelScale scale(curves[i], top);
        svg += frame(scale, curves[i], top) + curvePath(scale, curves[i]) +
               markDots(scale, curves[i]) + "</g>\n";
    }
    return svg + "</svg>\n";
}

std::string scorePlotText(const ScoreCurve& curve, int width, int height) {
    const std::vector<double>& scores = curve.whiteScores;
    // The divisions by width - 1 and height - 1 below rely on this, and scores.size() - 1 would
    // wrap around on an empty curve.
    if (scores.empty() || width < 2 || height < 3) return "";
    const int middle = height / 2;
    const double step = 1.0 / (height - 1);
    const std::string margin = "      |";
    std::string text;
    for (int row = 0; row < height; ++row) {
        const double level = 1.0 - row * step;
        text += row == 0 ? "White |" : row == height - 1 ? "Black |" : margin;
        for (int column = 0; column < width; ++column) {
            // A short game is stretched over the width, a long one shares it out.
            const std::size_t position = static_cast<std::size_t>(column) * (scores.size() - 1) /
                                         static_cast<std::size_t>(width - 1);
            const double score = scores[position];
            // Cells are filled from the middle out to the score, to the nearest row. With 9 rows
            // step is 0.125, so a score of 0.75 fills the rows at 0.625 and 0.75; the row at 0.875
            // would need 0.8125.
            const bool above = level > 0.5 && score >= level - step / 2;
            const bool below = level < 0.5 && score <= level + step / 2;
            text += above || below ? '#' : row == middle ? '-' : ' ';
        }
        text += '\n';
    }
    // The move numbers at either end.
    const PanelScale scale(curve, 0);
    const std::string first = std::to_string(scale.moveNumberAt(0));
    // The last move is played from the last position but one; a lone position shows its number at
    // both ends.
    const std::string last =
        std::to_string(scale.moveNumberAt(std::max<std::size_t>(scores.size(), 2) - 2));
    // The min keeps the unsigned subtraction from wrapping when the two numbers are wider than the
    // plot.
    const std::size_t gap =
        static_cast<std::size_t>(width) - std::min<std::size_t>(width, first.size() + last.size());
    return text + std::string(margin.size(), ' ') + first + std::string(gap, ' ') + last + '\n';
}

}  // namespace korvalen::app
