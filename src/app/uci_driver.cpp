/*
 * Runs a UCI session: each input line is reduced to its first known command, which acts on a
 * position and an engine that are kept from one command to the next. The engine works on the board
 * inside the current position, so replacing the position means handing the engine the new board as
 * well. A go command turns its words into search limits, and its search runs inside the handler.
 * Lines that arrive meanwhile go through a second sorter, which answers some at once and leaves
 * those that change the game for the main loop.
 */
#include "app/uci_driver.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "app/game.h"
#include "app/protocol_position.h"
#include "app/thinking_output.h"
#include "app/time_manager.h"
#include "app/words.h"
#include "engine/opening_book.h"
#include "engine/transposition_table.h"
#include "logic/board.h"
#include "logic/cpu_player.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/perft.h"

namespace korvalen::app {

namespace {

constexpr const char* ENGINE_AUTHOR = "the KorVALEN developers";
// Both bounds are announced to the front end and also applied to what it sends, so the two cannot
// drift apart.
constexpr int HASH_MIN_MEGABYTES = 1;
constexpr int HASH_MAX_MEGABYTES = 1024;
// Serves as the engine's depth, as the upper bound of a requested depth and as the depth of a go
// that names none.
constexpr int MAX_DEPTH = 30;

using Words = std::vector<std::string>;

// Joins the words from `from` up to but not including `to` with single blanks; an empty range
// gives an empty string.
std::string joinWords(const Words& words, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from) text += ' ';
        text += words[i];
    }
    return text;
}

// True for an empty range too, so "5." reads as 5. The cast matters because std::isdigit is
// undefined for negative char values.
bool allDigits(const char* from, const char* to) {
    return std::all_of(from, to,
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// A whole number; a fractional part, which some front ends write for times, is dropped.
std::optional<std::int64_t> number(const std::string& word) {
    std::int64_t value = 0;
    const char* end = word.data() + word.size();
    auto [stop, error] = std::from_chars(word.data(), end, value);
    // Covers an empty word, one that does not start with a number, and a value too large for 64
    // bits.
    if (error != std::errc()) return std::nullopt;
    // "1500.75" stops at the point and gives 1500, while "15x" and "1.5x" are refused.
    bool fraction = stop != end && *stop == '.' && allDigits(stop + 1, end);
    if (stop != end && !fraction) return std::nullopt;
    return value;
}

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The size of the table the engine starts with, as the Hash option shows it.
int builtInTableMegabytes() {
    constexpr std::size_t MEGABYTE = 1024 * 1024;
    // Rounded to the nearest megabyte and never below 1: a table of 1.5 megabytes is shown as 2.
    std::size_t bytes = engine::TranspositionTable::largeSize * sizeof(engine::TableEntry);
    return static_cast<int>(std::max<std::size_t>((bytes + MEGABYTE / 2) / MEGABYTE, 1));
}

bool isCommand(const std::string& word) {
    // Commands that need no action are listed too: if "register" were missing, "register name go"
    // would be taken for a go.
    static const char* const commands[] = {"uci",      "isready",  "ucinewgame", "setoption",
                                           "position", "go",       "stop",       "quit",
                                           "debug",    "register", "ponderhit"};
    return std::find(std::begin(commands), std::end(commands), word) != std::end(commands);
}

// What a go command asks for.
struct GoRequest {
    // Index 0 is White and 1 is Black; -1 means that no clock was sent, which is not the same as a
    // clock at 0.
    std::int64_t millis[2] = {-1, -1};   // wtime, btime
    std::int64_t increment[2] = {0, 0};  // winc, binc
    int movesToGo = 0;
    std::int64_t moveTime = -1;
    int depth = 0;
    std::uint64_t nodes = 0;
    bool infinite = false;
    int perftDepth = 0;
};

// Reads keyword and number pairs in any order. In "searchmoves e2e4 depth 6" the first two words
// have no number after them and are passed over one at a time, so depth 6 is still found.
GoRequest parseGo(const Words& words) {
    GoRequest request;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "infinite") {
            request.infinite = true;
            continue;
        }
        std::optional<std::int64_t> value;
        if (i + 1 < words.size()) value = number(words[i + 1]);
        if (!value) continue;  // unknown or without its number: ignored
        bool known = true;
        if (word == "wtime") {
            // A clock below zero becomes 0, as a negative value would read as no clock at all.
            request.millis[0] = std::max<std::int64_t>(*value, 0);
        } else if (word == "btime") {
            request.millis[1] = std::max<std::int64_t>(*value, 0);
        } else if (word == "winc") {
            request.increment[0] = *value;
        } else if (word == "binc") {
            request.increment[1] = *value;
        } else if (word == "movestogo") {
            request.movesToGo = static_cast<int>(std::clamp<std::int64_t>(*value, 0, 1000));
        } else if (word == "movetime") {
            request.moveTime = std::max<std::int64_t>(*value, 0);
        } else if (word == "depth") {
            // At least 1, because 0 stands for no depth given.
            request.depth = static_cast<int>(std::clamp<std::int64_t>(*value, 1, MAX_DEPTH));
        } else if (word == "nodes") {
            request.nodes = static_cast<std::uint64_t>(std::max<std::int64_t>(*value, 1));
        } else if (word == "perft") {
            request.perftDepth = static_cast<int>(std::clamp<std::int64_t>(*value, 0, 64));
        } else {
            known = false;
        }
        // Steps over the number only if the keyword was known; the loop itself steps over the
        // keyword.
        if (known) ++i;
    }
    return request;
}

logic::SearchLimits searchLimits(const GoRequest& request, logic::Color side) {
    logic::SearchLimits limits;
    limits.maxDepth = request.depth > 0 ? request.depth : MAX_DEPTH;
    limits.maxNodes = request.nodes;
    limits.infinite = request.infinite;
    // Leaves before any time is allotted, so clocks sent along with infinite are ignored, while
    // depth and nodes still hold.
    if (request.infinite) return limits;
    // Only the clock of the side to move counts.
    int us = logic::isWhite(side) ? 0 : 1;
    ClockState clock;
    clock.remainingMillis = request.millis[us];
    clock.incrementMillis = request.increment[us];
    clock.movesToGo = request.movesToGo;
    clock.moveTimeMillis = request.moveTime;
    TimeBudget budget = allocateTime(clock);
    limits.softMillis = budget.softMillis;
    limits.hardMillis = budget.hardMillis;
    return limits;
}

}  // namespace

UciDriver::UciDriver(InputReader& input, std::ostream& out)
    : input_(input),
      out_(out),
      engine_(std::make_unique<logic::CPUPlayer>(logic::WHITE, MAX_DEPTH, true)),
      position_(std::make_unique<ProtocolPosition>()) {
    logic::logEnabled = false;
    // The engine gets the address of a board that position_ owns, so this must be repeated
    // whenever position_ is replaced.
    engine_->setBoard(&position_->board());
    engine_->setUseBook(useBook_);
    // This callback and the reporter capture `this`, so the driver must stay where it is while the
    // engine can call them.
    engine_->setStopPoll([this] { return input_.poll(); });
    engine_->setReporter([this](const logic::SearchReport& report) { say(uciInfoLine(report)); });
    engine::OpeningBook::loadDefault();
}

UciDriver::~UciDriver() = default;

void UciDriver::say(const std::string& line) {
    // Flushed line by line, since a front end may be waiting for just this answer.
    out_ << line << '\n' << std::flush;
}

int UciDriver::run() {
    identify();
    std::string line;
    while (input_.nextLine(line))
        if (!handle(line)) break;
    return 0;
}

// Returns false only for quit, which ends the loop in run().
bool UciDriver::handle(const std::string& line) {
    Words words = splitWords(line);
    // Unknown words before a command are skipped, as the protocol asks.
    auto command = std::find_if(words.begin(), words.end(), isCommand);
    if (command == words.end()) return true;
    // From here on words[0] is the command, and the handlers count their arguments from words[1].
    words.erase(words.begin(), command);
    const std::string& name = words[0];
    if (name == "quit") return false;
    if (name == "uci") {
        identify();
    } else if (name == "isready") {
        say("readyok");
    } else if (name == "ucinewgame") {
        newGame();
    } else if (name == "setoption") {
        setOption(words);
    } else if (name == "position") {
        setPosition(words);
    } else if (name == "go") {
        go(words);
    }
    // stop without a search, debug, register and ponderhit: nothing to do.
    return true;
}

void UciDriver::identify() {
    say("id name " + Game::version());
    say(std::string("id author ") + ENGINE_AUTHOR);
    // The default is fixed text, so useBook_ has to start out true for it to hold.
    say("option name OwnBook type check default true");
    say("option name Hash type spin default " + std::to_string(builtInTableMegabytes()) + " min " +
        std::to_string(HASH_MIN_MEGABYTES) + " max " + std::to_string(HASH_MAX_MEGABYTES));
    say("uciok");
}

// Position and options are left as they are.
void UciDriver::newGame() {
    engine_->clearTable();
    engine::OpeningBook::loadDefault();
}

void UciDriver::setOption(const Words& words) {
    auto nameAt = std::find(words.begin(), words.end(), "name");
    if (nameAt == words.end()) return;
    // Option names may have several words: the name runs up to "value", or to the end of the line
    // for an option without one.
    auto valueAt = std::find(nameAt, words.end(), "value");
    std::size_t nameStart = static_cast<std::size_t>(nameAt - words.begin()) + 1;
    std::size_t nameEnd = static_cast<std::size_t>(valueAt - words.begin());
    std::string option = lowerCase(joinWords(words, nameStart, nameEnd));
    std::string value =
        valueAt == words.end() ? std::string() : joinWords(words, nameEnd + 1, words.size());
    if (option == "ownbook") {
        std::string flag = lowerCase(value);
        if (flag != "true" && flag != "false") return;
        useBook_ = flag == "true";
        engine_->setUseBook(useBook_);
    } else if (option == "search") {
        // Accepted although identify() does not announce it; any other kind leaves the setting
        // alone.
        std::string kind = lowerCase(value);
        if (kind == "full") engine_->setSearchKind(logic::SearchKind::Full);
        if (kind == "classic") engine_->setSearchKind(logic::SearchKind::Classic);
    } else if (option == "hash") {
        std::optional<std::int64_t> megabytes = number(value);
        if (!megabytes) return;
        // Out-of-range sizes are clamped, not refused: 0 becomes 1 and 4096 becomes 1024.
        engine_->resizeTable(static_cast<std::size_t>(
            std::clamp<std::int64_t>(*megabytes, HASH_MIN_MEGABYTES, HASH_MAX_MEGABYTES)));
    }
}

// Builds the new position aside and installs it only when the whole line has been read, so a bad
// FEN or an illegal move leaves the old one in force.
void UciDriver::setPosition(const Words& words) {
    std::size_t next = 2;
    std::unique_ptr<ProtocolPosition> position;
    if (words.size() > 1 && words[1] == "startpos") {
        position = std::make_unique<ProtocolPosition>();
    } else if (words.size() > 1 && words[1] == "fen") {
        auto movesAt = std::find(words.begin() + 2, words.end(), "moves");
        // With a six-field FEN, "moves" is word 8: words 2 to 7 form the FEN, and word 9 is
        // reported as move 1.
        next = static_cast<std::size_t>(movesAt - words.begin());
        std::string fen = joinWords(words, 2, next);
        std::string error;
        position = ProtocolPosition::fromFen(fen, &error);
        if (!position) {
            say("info string bad FEN \"" + fen + "\" (" + error + "); position unchanged");
            return;
        }
    } else {
        say("info string position needs startpos or fen; position unchanged");
        return;
    }
    if (next < words.size() && words[next] == "moves") {
        for (std::size_t i = next + 1; i < words.size(); ++i) {
            if (!position->play(words[i])) {
                say("info string illegal move " + words[i] + " (move " + std::to_string(i - next) +
                    " of the list); position unchanged");
                return;
            }
        }
    }
    // Destroys the old position and its board, so the engine must be given the new board before it
    // is used again.
    position_ = std::move(position);
    engine_->setBoard(&position_->board());
}

// Called for lines that arrive while go() is searching, so it must not touch the position or the
// engine's settings.
SearchInput::Verdict UciDriver::sortDuringSearch(const std::string& line) {
    Words words = splitWords(line);
    auto command = std::find_if(words.begin(), words.end(), isCommand);
    if (command == words.end()) return SearchInput::Verdict::Handled;
    if (*command == "stop") return SearchInput::Verdict::Stop;
    // Quit has to end the search and still reach handle() afterwards, as only that ends run().
    if (*command == "quit") return SearchInput::Verdict::DeferAndStop;
    // Answered in the middle of the search, because UCI expects readyok without waiting for the
    // search to finish.
    if (*command == "isready") {
        say("readyok");
        return SearchInput::Verdict::Handled;
    }
    if (*command == "debug" || *command == "register" || *command == "ponderhit")
        return SearchInput::Verdict::Handled;
    // Anything else changes the game: it waits until this search has answered.
    return SearchInput::Verdict::Defer;
}

void UciDriver::go(const Words& words) {
    GoRequest request = parseGo(words);
    logic::Board& board = position_->board();
    // Perft only counts moves: it returns before the search input is set up and sends no bestmove.
    if (request.perftDepth > 0) {
        // Divided by root move, as other engines answer go perft, so counts compare line by line.
        logic::printPerft(board, request.perftDepth, true, out_);
        out_ << std::flush;
        return;
    }
    logic::SearchLimits limits = searchLimits(request, board.sideToMove);
    // Must come before think(), whose stop poll reads the input that this sorter judges.
    input_.beginSearch([this](const std::string& line) { return sortDuringSearch(line); });
    // The caller owns the move that think() returns; null means there was none to play.
    std::unique_ptr<logic::Move> best(engine_->think(limits));
    // Under infinite the answer waits for stop, even when the search has ended by itself.
    if (limits.infinite) input_.waitForStop();
    if (!best) {
        // Without a move, a side in check is mated and any other is stalemated. The null move 0000
        // is still sent, as a front end waits for a bestmove after its go.
        say(board.inCheck(board.sideToMove) ? "info depth 0 score mate 0"
                                            : "info depth 0 score cp 0");
        say("bestmove 0000");
        return;
    }
    say("bestmove " + best->toProtocolString());
}

}  // namespace korvalen::app
