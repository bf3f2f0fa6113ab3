/*
 * Turns one line of text into one command value, keeping no state between lines. The words before
 * the first known command word are dropped, and the parsers for setoption, position and go then
 * count on that word being at index 0. Missing or unreadable parts are not reported here: their
 * fields keep their defaults, so the caller has to look for an empty option name or a position
 * that comes from Nothing.
 */
#include "app/protocol/uci_command.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "app/protocol/time_manager.h"
#include "app/protocol/words.h"
#include "logic/number_text.h"

namespace korvalen::app::uci {

namespace {

using Words = std::vector<std::string>;

// A new command needs its word here as well as a branch in parseCommand: without the word its
// branch is never reached, and without the branch it becomes NoAction.
const char* const COMMAND_WORDS[] = {"uci",      "isready",  "ucinewgame", "setoption",
                                     "position", "go",       "stop",       "quit",
                                     "debug",    "register", "ponderhit",  "d"};

bool isCommandWord(const std::string& word) {
    return std::find(std::begin(COMMAND_WORDS), std::end(COMMAND_WORDS), word) !=
           std::end(COMMAND_WORDS);
}

// Joins the half-open range [from, to); an empty range gives an empty text.
std::string joinWords(const Words& words, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) text += ' ';
        text += words[i];
    }
    return text;
}

SetOption parseSetOption(const Words& words) {
    SetOption option;
    auto nameAt = std::find(words.begin(), words.end(), "name");
    if (nameAt == words.end()) return option;
    // The search starts at "name", so an earlier "value" is not taken for the separator. In
    // "setoption name Move Overhead value 30" the name is words 2 to 3 and the value starts at
    // word 5; without "value" the name runs to the end of the line.
    auto valueAt = std::find(nameAt, words.end(), "value");
    std::size_t nameStart = static_cast<std::size_t>(nameAt - words.begin()) + 1;
    std::size_t nameEnd = static_cast<std::size_t>(valueAt - words.begin());
    option.name = joinWords(words, nameStart, nameEnd);
    if (valueAt != words.end()) option.value = joinWords(words, nameEnd + 1, words.size());
    return option;
}

Position parsePosition(const Words& words) {
    Position position;
    // Where "moves" stands after startpos; the fen branch moves this to the end of its own text.
    std::size_t next = 2;
    if (words.size() > 1 && words[1] == "startpos") {
        position.from = Position::From::Start;
    } else if (words.size() > 1 && words[1] == "fen") {
        position.from = Position::From::Fen;
        auto movesAt = std::find(words.begin() + 2, words.end(), "moves");
        // Without "moves" this is words.size(), so the FEN takes all remaining words and the move
        // list stays empty.
        next = static_cast<std::size_t>(movesAt - words.begin());
        position.fen = joinWords(words, 2, next);
    } else {
        return position;
    }
    if (next < words.size() && words[next] == "moves")
        position.moves.assign(words.begin() + static_cast<std::ptrdiff_t>(next) + 1, words.end());
    return position;
}

// A number of a go command, held within the range; some front ends write fractions of a
// millisecond, which are dropped.
std::optional<std::int64_t> goNumber(const std::string& word, std::int64_t min, std::int64_t max) {
    return logic::readDecimal(word, 1, {min, max});
}

// Reads the number after a go parameter into the request; false when the word is no parameter.
bool readGoParameter(const std::string& word, const std::string& valueText, Go& go) {
    constexpr std::int64_t MOST_INT = std::numeric_limits<int>::max();
    auto value = [&](std::int64_t min, std::int64_t max) { return goNumber(valueText, min, max); };
    std::optional<std::int64_t> number;
    if (word == "wtime" || word == "btime") {
        if ((number = value(0, MOST_CLOCK_MILLIS))) go.millis[word == "wtime" ? 0 : 1] = *number;
    } else if (word == "winc" || word == "binc") {
        if ((number = value(0, MOST_CLOCK_MILLIS))) go.increment[word == "winc" ? 0 : 1] = *number;
    } else if (word == "movestogo") {
        if ((number = value(0, 1000))) go.movesToGo = static_cast<int>(*number);
    } else if (word == "movetime") {
        if ((number = value(0, MOST_CLOCK_MILLIS))) go.moveTime = *number;
    } else if (word == "depth") {
        // A stored depth is at least 1, because 0 in the field stands for the engine's own limit;
        // the upper bound makes the cast to int lossless.
        if ((number = value(1, MOST_INT))) go.depth = static_cast<int>(*number);
    } else if (word == "nodes") {
        if ((number = value(1, std::numeric_limits<std::int64_t>::max())))
            go.nodes = static_cast<std::uint64_t>(*number);
    }
    // Also false when a known parameter has no readable number. The caller then looks at the next
    // word by itself, so "go wtime infinite" still sets infinite.
    return number.has_value();
}

Go parseGo(const Words& words) {
    Go go;
    for (std::size_t i = 1; i < words.size(); ++i) {
        // These two take no number, so the word after them is read as a parameter of its own.
        if (words[i] == "infinite" || words[i] == "ponder") {
            (words[i] == "infinite" ? go.infinite : go.ponder) = true;
            continue;
        }
        if (words[i] == "perft") {
            // A depth below 1 counts the position itself, as perft 0 does.
            std::optional<std::int64_t> depth;
            if (i + 1 < words.size()) depth = goNumber(words[i + 1], 0, MOST_PERFT_DEPTH);
            go.perftDepth = depth ? static_cast<int>(*depth) : -1;
            // The next word is skipped only if it was read as the depth.
            if (depth) ++i;
            continue;
        }
        // A parameter without its number, and a word that is none, are passed over.
        if (i + 1 < words.size() && readGoParameter(words[i], words[i + 1], go)) ++i;
    }
    return go;
}

}  // namespace

Command parseCommand(const std::string& line) {
    Words words = splitWords(line);
    auto first = std::find_if(words.begin(), words.end(), isCommandWord);
    if (first == words.end()) {
        if (words.empty()) return NoAction{};
        // Keeps the line itself rather than the split words, so it can be shown as it was sent.
        return Unknown{line};
    }
    // After this the command word is words[0], as the parsers expect: "xyz go depth 5" becomes "go
    // depth 5".
    words.erase(words.begin(), first);
    const std::string& name = words[0];
    if (name == "uci") return Identify{};
    if (name == "isready") return IsReady{};
    if (name == "ucinewgame") return NewGame{};
    if (name == "setoption") return parseSetOption(words);
    if (name == "position") return parsePosition(words);
    if (name == "go") return parseGo(words);
    if (name == "ponderhit") return PonderHit{};
    if (name == "stop") return Stop{};
    if (name == "quit") return Quit{};
    if (name == "d") return Display{};
    return NoAction{};
}

}  // namespace korvalen::app::uci
