/*
 * Builds a complete game record: the tag lines, a blank line, then the numbered SAN words broken
 * into lines. The coordinate texts are replayed on a private board, since a move's SAN and number
 * depend on the position it is played from. The result joins the words as the last one, so it is
 * wrapped like a move.
 */
#include "app/pgn.h"

#include <memory>

#include "logic/board.h"
#include "logic/move.h"
#include "logic/san.h"

namespace korvalen::app {

namespace {

constexpr std::size_t LINE_LIMIT = 79;

std::string tag(const std::string& name, const std::string& value) {
    std::string escaped;
    for (char c : value) {
        // A value such as A"B becomes A\"B, so a quote inside it cannot end the tag early.
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "[" + name + " \"" + escaped + "\"]\n";
}

// The words of the move text ("1.", "e4", "e5", ..., the result), in order.
std::vector<std::string> moveWords(const std::vector<std::string>& moveTexts) {
    std::vector<std::string> words;
    // The record replays the game on a board of its own, so that every move is written from
    // the position it was played in.
    logic::Board board(nullptr, nullptr);
    for (const std::string& text : moveTexts) {
        std::unique_ptr<logic::Move> move(board.findMoveByText(text));
        if (!move) break;
        if (logic::isWhite(board.sideToMove))
            words.push_back(std::to_string(board.fullmoveNumber()) + ".");
        // Must come before execute, while the board still holds the position the move starts from.
        words.push_back(logic::sanText(board, *move));
        move->execute(board);
        board.pushMove(move.release());
    }
    return words;
}

std::string wrapped(const std::vector<std::string>& words) {
    std::string text;
    std::size_t lineLength = 0;
    for (const std::string& word : words) {
        // The 1 is the joining space: after 75 characters a 3-letter word still fits (79), a
        // 4-letter one starts a new line. An empty line takes a word of any length.
        if (lineLength > 0 && lineLength + 1 + word.size() > LINE_LIMIT) {
            text += '\n';
            lineLength = 0;
        }
        if (lineLength > 0) {
            text += ' ';
            ++lineLength;
        }
        text += word;
        lineLength += word.size();
    }
    return text + '\n';
}

}  // namespace

std::string writePgn(const PgnHeader& header, const std::vector<std::string>& moveTexts) {
    std::string text = tag("Event", "Casual game") + tag("Site", "?") + tag("Date", header.date) +
                       tag("Round", "-") + tag("White", header.white) + tag("Black", header.black) +
                       tag("Result", header.result) + "\n";
    std::vector<std::string> words = moveWords(moveTexts);
    words.push_back(header.result);
    return text + wrapped(words) + "\n";
}

std::string pgnDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y.%m.%d", &local);
    return date;
}

}  // namespace korvalen::app
