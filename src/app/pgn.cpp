#include "app/pgn.h"

#include <memory>

#include "logic/board.h"
#include "logic/move.h"
#include "logic/played_line.h"
#include "logic/san.h"

namespace korvalen::app {

namespace {

constexpr std::size_t LINE_LIMIT = 79;

std::string tag(const PgnTag& tag) {
    std::string escaped;
    for (char c : tag.value) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "[" + tag.name + " \"" + escaped + "\"]\n";
}

// A comment ends at the first closing brace: none may be inside.
std::string braced(const std::string& comment) {
    std::string text = "{";
    for (char c : comment)
        text += c == '}' ? ')' : c;
    return text + "}";
}

// A white move is always numbered, a black one where the text opens with it or it follows a
// comment or a variation.
void numberMove(const logic::Board& board, bool afterBreak, std::vector<std::string>& words) {
    if (logic::isWhite(board.sideToMove))
        words.push_back(std::to_string(board.fullmoveNumber()) + ".");
    else if (afterBreak)
        words.push_back(std::to_string(board.fullmoveNumber()) + "...");
}

// The words of a line played from the board's position, which is as before afterwards.
std::vector<std::string> lineWords(logic::Board& board, const std::vector<std::string>& line,
                                   const std::string& firstComment) {
    std::vector<std::string> words;
    logic::PlayedLine played(board);
    bool afterBreak = true;
    for (const std::string& text : line) {
        std::unique_ptr<logic::Move> move(board.findMoveByText(text));
        if (!move) break;
        const bool first = words.empty();
        numberMove(board, afterBreak, words);
        words.push_back(logic::sanText(board, *move));
        afterBreak = first && !firstComment.empty();
        if (afterBreak) words.push_back(braced(firstComment));
        played.play(text);
    }
    return words;
}

// The note's words after its move, the board still before the move; whether there were any.
bool addNote(logic::Board& board, const MoveNote& note, std::vector<std::string>& words) {
    bool added = false;
    if (!note.comment.empty()) {
        words.push_back(braced(note.comment));
        added = true;
    }
    std::vector<std::string> variation = lineWords(board, note.variation, note.variationComment);
    if (!variation.empty()) {
        variation.front() = "(" + variation.front();
        variation.back() += ")";
        words.insert(words.end(), variation.begin(), variation.end());
        added = true;
    }
    return added;
}

// The words of the move text ("1.", "e4", "e5", ...), in order, without the result.
std::vector<std::string> moveWords(const PgnRecord& record, logic::Board& board) {
    std::vector<std::string> words;
    bool afterBreak = true;
    for (std::size_t i = 0; i < record.moves.size(); ++i) {
        std::unique_ptr<logic::Move> move(board.findMoveByText(record.moves[i]));
        if (!move) break;
        const MoveNote* note = i < record.notes.size() ? &record.notes[i] : nullptr;
        numberMove(board, afterBreak, words);
        words.push_back(logic::sanText(board, *move) + (note ? note->mark : ""));
        afterBreak = note != nullptr && addNote(board, *note, words);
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

std::unique_ptr<logic::Board> startBoard(const PgnRecord& record) {
    if (record.startFen.empty()) return std::make_unique<logic::Board>(nullptr, nullptr);
    std::string error;
    return std::unique_ptr<logic::Board>(
        logic::Board::fromFen(record.startFen, nullptr, nullptr, &error, record.chess960));
}

std::vector<PgnTag> gameTags(const PgnHeader& header) {
    return {{"Event", "Casual game"}, {"Site", "?"},           {"Date", header.date},
            {"Round", "-"},           {"White", header.white}, {"Black", header.black},
            {"Result", header.result}};
}

std::string writePgn(const PgnRecord& record) {
    std::string text;
    for (const PgnTag& each : record.tags)
        text += tag(each);
    std::vector<std::string> words;
    // A board of the record's own, so that every move is written from the position it was
    // played in.
    if (std::unique_ptr<logic::Board> board = startBoard(record)) words = moveWords(record, *board);
    words.push_back(record.result);
    return text + "\n" + wrapped(words) + "\n";
}

std::string writePgn(const PgnHeader& header, const std::vector<std::string>& moveTexts) {
    PgnRecord record;
    record.tags = gameTags(header);
    record.moves = moveTexts;
    record.result = header.result;
    return writePgn(record);
}

std::string pgnDate(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y.%m.%d", &local);
    return date;
}

}  // namespace korvalen::app
