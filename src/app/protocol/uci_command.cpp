/*
 * Reads one line of UCI text into a typed command, without touching the engine or the game. A line
 * is split into words, everything before the first command word is dropped, and the word found
 * picks the parser for the rest. The parser of go walks its words by index, and each step hands
 * back the last word it used. Bad input is not thrown: it comes back as notes, empty fields or an
 * unknown command, for the driver to answer.
 */
#include "app/protocol/uci_command.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "app/protocol/input_notice.h"
#include "app/protocol/time_manager.h"
#include "app/protocol/words.h"
#include "logic/number_text.h"

namespace korvalen::app::uci {

namespace {

using Words = std::vector<std::string>;

// A word missing here is skipped like noise, so a new command needs an entry here and a branch in
// parseCommand. One with an entry alone, such as debug, ends as NoAction.
const char* const COMMAND_WORDS[] = {"uci",      "isready",  "ucinewgame", "setoption",
                                     "position", "go",       "stop",       "quit",
                                     "debug",    "register", "ponderhit",  "d"};

bool isCommandWord(const std::string& word) {
    return std::find(std::begin(COMMAND_WORDS), std::end(COMMAND_WORDS), word) !=
           std::end(COMMAND_WORDS);
}

// Takes the words from the first index up to, but not including, the second; equal indexes give an
// empty text.
std::string joinWords(const Words& words, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) text += ' ';
        text += words[i];
    }
    return text;
}

// Names and values may hold several words. In "setoption name Move Overhead value 30" the name is
// words 2 to 3, as "value" stands at 4, and the value starts at 5.
SetOption parseSetOption(const Words& words) {
    SetOption option;
    auto nameAt = std::find(words.begin(), words.end(), "name");
    // The name stays empty, which the driver answers with the usage.
    if (nameAt == words.end()) return option;
    auto valueAt = std::find(nameAt, words.end(), "value");
    std::size_t nameStart = static_cast<std::size_t>(nameAt - words.begin()) + 1;
    std::size_t nameEnd = static_cast<std::size_t>(valueAt - words.begin());
    option.name = joinWords(words, nameStart, nameEnd);
    // Without "value" the name has run to the end of the line and the value stays empty.
    if (valueAt != words.end()) option.value = joinWords(words, nameEnd + 1, words.size());
    return option;
}

Position parsePosition(const Words& words) {
    Position position;
    // Where "moves" stands after "position startpos"; the FEN branch moves it on.
    std::size_t next = 2;
    if (words.size() > 1 && words[1] == "startpos") {
        position.from = Position::From::Start;
    } else if (words.size() > 1 && words[1] == "fen") {
        position.from = Position::From::Fen;
        // The FEN is spread over several words, so it runs to "moves" or the end of the line. With
        // six fields, at words 2 to 7, "moves" is found at 8.
        auto movesAt = std::find(words.begin() + 2, words.end(), "moves");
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

// The go parameters that take a number, with the numbers they take.
struct NumberParameter {
    const char* word;
    std::int64_t min;
    std::int64_t max;
};

// Each word here must also be in GO_WORDS, or it could be taken for the value of the parameter
// before it. The upper limits of movestogo and depth fit an int, which the casts in store rely on.
constexpr NumberParameter NUMBER_PARAMETERS[] = {
    {"wtime", 0, MOST_CLOCK_MILLIS},
    {"btime", 0, MOST_CLOCK_MILLIS},
    {"winc", 0, MOST_CLOCK_MILLIS},
    {"binc", 0, MOST_CLOCK_MILLIS},
    {"movestogo", 0, 1000},
    {"movetime", 0, MOST_CLOCK_MILLIS},
    {"depth", 1, std::numeric_limits<int>::max()},
    {"nodes", 1, std::numeric_limits<std::int64_t>::max()},
};

const NumberParameter* numberParameter(const std::string& word) {
    for (const NumberParameter& parameter : NUMBER_PARAMETERS)
        if (word == parameter.word) return &parameter;
    return nullptr;
}

// Index 0 is White and 1 is Black, the order in which the driver picks the side to move. The last
// branch takes whatever is not named above it as nodes, so a new number parameter needs a branch
// of its own.
void store(Go& go, const std::string& word, std::int64_t value) {
    if (word == "wtime" || word == "btime") {
        go.millis[word == "wtime" ? 0 : 1] = value;
    } else if (word == "winc" || word == "binc") {
        go.increment[word == "winc" ? 0 : 1] = value;
    } else if (word == "movestogo") {
        go.movesToGo = static_cast<int>(value);
    } else if (word == "movetime") {
        go.moveTime = value;
    } else if (word == "depth") {
        go.depth = static_cast<int>(value);
    } else {
        go.nodes = static_cast<std::uint64_t>(value);
    }
}

// These words end a searchmoves list and are never read as a value. Without "depth" here, "go
// searchmoves e2e4 depth 5" would take "depth" and "5" for moves.
const char* const GO_WORDS[] = {"wtime",    "btime", "winc",       "binc", "movestogo",
                                "movetime", "depth", "nodes",      "mate", "infinite",
                                "ponder",   "perft", "searchmoves"};

bool isGoWord(const std::string& word) {
    return std::find(std::begin(GO_WORDS), std::end(GO_WORDS), word) != std::end(GO_WORDS);
}

// The word after words[i], when there is one that is no parameter itself.
const std::string* valueAfter(const Words& words, std::size_t i) {
    return i + 1 < words.size() && !isGoWord(words[i + 1]) ? &words[i + 1] : nullptr;
}

// Reads the number of the parameter at words[i] into the request, held within its range; a
// number missing, unreadable or held is told in the request's notes. The index of the last word
// used.
std::size_t readNumberParameter(const Words& words, std::size_t i, const NumberParameter& parameter,
                                Go& go) {
    const std::string range = numberRange(parameter.min, parameter.max);
    const std::string* text = valueAfter(words, i);
    if (text == nullptr) {
        go.notes.push_back(std::string(parameter.word) + " needs " + range);
        // The next word is left for parseGo: "go depth nodes 500" notes the missing depth and
        // still reads the nodes.
        return i;
    }
    // Read over the full range first, so that a number out of the parameter's own range can be
    // told from one within it: movestogo 5000 is read as 5000, held to 1000 and noted.
    const std::optional<std::int64_t> asked = goNumber(
        *text, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    if (!asked) {
        go.notes.push_back(refusedValue(parameter.word, *text, range));
        // The unreadable word counts as used, or parseGo would report it again as an unknown
        // parameter.
        return i + 1;
    }
    const std::int64_t value = std::clamp(*asked, parameter.min, parameter.max);
    if (value != *asked) go.notes.push_back(heldValue(parameter.word, *text, value, range));
    store(go, parameter.word, value);
    return i + 1;
}

Go parseGo(const Words& words) {
    Go go;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "searchmoves") {
            // The moves run to the next parameter; the search passes over those not legal.
            while (i + 1 < words.size() && !isGoWord(words[i + 1]))
                go.searchMoves.push_back(words[++i]);
        } else if (word == "infinite" || word == "ponder") {
            (word == "infinite" ? go.infinite : go.ponder) = true;
        } else if (word == "perft") {
            // A depth below 1 counts the position itself, as perft 0 does.
            std::optional<std::int64_t> depth;
            if (const std::string* text = valueAfter(words, i)) {
                depth = goNumber(*text, 0, MOST_PERFT_DEPTH);
                if (!depth)
                    go.notes.push_back(refusedValue(word, *text, numberRange(0, MOST_PERFT_DEPTH)));
                ++i;
            }
            // A missing or unreadable depth still sets the field, to -1, so the driver asks for a
            // depth instead of starting a search.
            go.perftDepth = depth ? static_cast<int>(*depth) : -1;
        } else if (word == "mate") {
            // The search knows no mate limit: it searches as if the parameter were not there.
            if (valueAfter(words, i) != nullptr) ++i;
            // The number after mate has been passed over, so it draws no second note.
            go.notes.push_back("go mate is not supported: searching without it");
        } else if (const NumberParameter* parameter = numberParameter(word)) {
            i = readNumberParameter(words, i, *parameter, go);
        } else {
            go.notes.push_back("unknown go parameter \"" + printable(word) + "\"");
        }
    }
    return go;
}

}  // namespace

Command parseCommand(const std::string& line) {
    Words words = splitWords(line);
    auto first = std::find_if(words.begin(), words.end(), isCommandWord);
    if (first == words.end()) {
        if (words.empty()) return NoAction{};
        return Unknown{line};
    }
    // Puts the command at index 0, from which the parsers count their fixed positions: "hello go
    // depth 5" becomes "go depth 5".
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
