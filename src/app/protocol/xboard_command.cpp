#include "app/protocol/xboard_command.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "app/game.h"
#include "app/protocol/time_manager.h"
#include "app/protocol/words.h"
#include "logic/number_text.h"

namespace korvalen::app::xboard {

namespace {

// Commands of the protocol that this engine has nothing to do for.
const char* const NO_ACTIONS[] = {"random", "computer", "name",     "rating",   "ics",
                                  "draw",   "bk",       "accepted", "rejected", "otim"};

// The command word of a line and the rest of it, without the blanks around them.
std::pair<std::string, std::string> splitCommand(const std::string& line) {
    const char* blanks = " \t\r";
    std::size_t start = line.find_first_not_of(blanks);
    if (start == std::string::npos) return {};
    std::size_t end = line.find_first_of(blanks, start);
    if (end == std::string::npos) return {line.substr(start), ""};
    std::size_t rest = line.find_first_not_of(blanks, end);
    std::size_t last = line.find_last_not_of(blanks);
    return {line.substr(start, end - start),
            rest == std::string::npos ? "" : line.substr(rest, last + 1 - rest)};
}

// A time in `unit`s of a millisecond; front ends write whole numbers almost always, but
// fractions of a second do occur in increments.
std::optional<std::int64_t> readTime(const std::string& text, std::int64_t unit) {
    return logic::readDecimal(text, unit, {-MOST_CLOCK_MILLIS, MOST_CLOCK_MILLIS});
}

// BASE of a level command: minutes, or minutes:seconds.
std::optional<std::int64_t> baseMillis(const std::string& text) {
    std::size_t colon = text.find(':');
    if (colon == std::string::npos) return readTime(text, 60000);
    std::optional<std::int64_t> minutes = readTime(text.substr(0, colon), 60000);
    std::optional<std::int64_t> seconds = readTime(text.substr(colon + 1), 1000);
    if (!minutes || !seconds || *minutes < 0 || *seconds < 0) return std::nullopt;
    return *minutes + *seconds;
}

// "MPS BASE INC": MPS moves in BASE, INC seconds added after every move; MPS 0 is one period
// for the whole game.
std::optional<Level> readLevel(const std::string& arguments) {
    std::vector<std::string> fields = splitWords(arguments);
    if (fields.size() != 3) return std::nullopt;
    std::optional<std::int64_t> moves = logic::readDecimal(
        fields[0], 1, {std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
    std::optional<std::int64_t> base = baseMillis(fields[1]);
    std::optional<std::int64_t> increment = readTime(fields[2], 1000);
    if (!moves || !base || !increment || *moves < 0 || *base < 0 || *increment < 0)
        return std::nullopt;
    return Level{static_cast<int>(*moves), *base, *increment};
}

// The command that a known word with its arguments makes, or nothing when the arguments do not
// read.
std::optional<Command> withArguments(const std::string& word, const std::string& arguments) {
    if (word == "usermove") return UserMove{arguments};
    if (word == "ping") return Ping{arguments};
    if (word == "setboard") return SetBoard{arguments};
    if (word == "option") {
        // A button has no value: "option NAME".
        std::size_t equals = arguments.find('=');
        if (equals == std::string::npos) return SetOption{arguments, ""};
        return SetOption{arguments.substr(0, equals), arguments.substr(equals + 1)};
    }
    if (word == "egtpath") {
        // "egtpath TYPE PATH": only Syzygy tables are read; the path is the rest of the line.
        const std::size_t blank = arguments.find_first_of(" \t");
        if (blank == std::string::npos) return std::nullopt;
        if (arguments.substr(0, blank) != "syzygy") return NoAction{};
        const std::size_t path = arguments.find_first_not_of(" \t", blank);
        return SetOption{"SyzygyPath", path == std::string::npos ? "" : arguments.substr(path)};
    }
    if (word == "cores") {
        // The front end's number of cores is the engine's number of threads.
        std::optional<std::int64_t> cores =
            logic::readNumber(arguments, {1, std::numeric_limits<int>::max()});
        if (!cores) return std::nullopt;
        return SetOption{"Threads", std::to_string(*cores)};
    }
    if (word == "level") {
        if (std::optional<Level> level = readLevel(arguments)) return *level;
        return std::nullopt;
    }
    if (word == "st") {
        std::optional<std::int64_t> millis = readTime(arguments, 1000);
        if (!millis || *millis <= 0) return std::nullopt;
        return MoveTime{*millis};
    }
    if (word == "sd") {
        std::optional<std::int64_t> plies =
            logic::readNumber(arguments, {1, std::numeric_limits<int>::max()});
        if (!plies) return std::nullopt;
        return Depth{static_cast<int>(*plies)};
    }
    if (word == "memory") {
        std::optional<std::int64_t> megabytes =
            logic::readNumber(arguments, {1, std::numeric_limits<std::int64_t>::max()});
        if (!megabytes) return std::nullopt;
        return Memory{*megabytes};
    }
    std::optional<std::int64_t> millis = readTime(arguments, 10);  // time
    if (!millis) return std::nullopt;
    return EngineTime{*millis};
}

// The commands whose arguments, if any, do not matter.
std::optional<Command> withoutArguments(const std::string& word) {
    static const std::pair<const char*, Command> COMMANDS[] = {
        {"new", NewGame{}},         {"force", Force{}},      {"go", Go{}},
        {"playother", PlayOther{}}, {"white", White{}},      {"black", Black{}},
        {"?", MoveNow{}},           {"undo", TakeBack{1}},   {"remove", TakeBack{2}},
        {"result", Result{}},       {"post", Post{true}},    {"nopost", Post{false}},
        {"hard", Ponder{true}},     {"easy", Ponder{false}}, {"analyze", Analyze{}},
        {"exit", ExitAnalysis{}},   {".", StatusRequest{}},  {"hint", Hint{}},
        {"quit", Quit{}},
    };
    for (const auto& [name, command] : COMMANDS)
        if (word == name) return command;
    return std::nullopt;
}

bool isNoAction(const std::string& word) {
    return std::find(std::begin(NO_ACTIONS), std::end(NO_ACTIONS), word) != std::end(NO_ACTIONS);
}

bool takesArguments(const std::string& word) {
    for (const char* name : {"usermove", "ping", "setboard", "option", "cores", "egtpath", "level",
                             "st", "sd", "time", "memory"})
        if (word == name) return true;
    return false;
}

}  // namespace

Command parseCommand(const std::string& line) {
    auto [word, arguments] = splitCommand(line);
    if (word.empty()) return NoAction{};
    if (takesArguments(word)) {
        if (std::optional<Command> command = withArguments(word, arguments)) return *command;
        return BadArguments{arguments.empty() ? word : word + " " + arguments};
    }
    if (std::optional<Command> command = withoutArguments(word)) return *command;
    if (isNoAction(word)) return NoAction{};
    // The variants announced; any other is not known.
    if (word == "variant" && (arguments == "normal" || arguments == "fischerandom"))
        return Variant{arguments == "fischerandom"};
    // A front end that does not prefix its moves sends them bare.
    if (Game::isMoveText(word) && arguments.empty()) return UserMove{word};
    return Unknown{word};
}

}  // namespace korvalen::app::xboard
