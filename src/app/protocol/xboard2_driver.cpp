#include "app/protocol/xboard2_driver.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "app/game.h"
#include "app/protocol/protocol_position.h"
#include "app/protocol/thinking_output.h"
#include "app/protocol/words.h"
#include "app/protocol/xboard_driver.h"
#include "engine/opening_book.h"
#include "logic/board.h"
#include "logic/clock.h"
#include "logic/cpu_player.h"
#include "logic/log.h"
#include "logic/move.h"

namespace korvalen::app {

namespace {

const char* const FEATURES =
    "feature ping=1 setboard=1 playother=1 usermove=1 time=1 draw=0 sigint=0 sigterm=0 reuse=1 "
    "analyze=0 colors=0 san=0 done=1";

// Commands of the protocol that this engine has nothing to do for.
const char* const NO_OPS[] = {"random", "hard",   "easy",     "computer", "name",    "rating",
                              "ics",    "option", "memory",   "cores",    "egtpath", "draw",
                              "hint",   "bk",     "accepted", "rejected"};

// The command word of a line and the rest of it, without the blanks between them.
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

bool isNoOp(const std::string& command) {
    return std::any_of(std::begin(NO_OPS), std::end(NO_OPS),
                       [&](const char* name) { return command == name; });
}

}  // namespace

const XBoard2Driver::Command XBoard2Driver::commands[] = {
    {"new", &XBoard2Driver::newGame},
    {"force", &XBoard2Driver::force},
    {"go", &XBoard2Driver::go},
    {"playother", &XBoard2Driver::playOther},
    {"white", &XBoard2Driver::white},
    {"black", &XBoard2Driver::black},
    {"usermove", &XBoard2Driver::userMove},
    {"level", &XBoard2Driver::level},
    {"st", &XBoard2Driver::searchTime},
    {"sd", &XBoard2Driver::searchDepth},
    {"time", &XBoard2Driver::engineTime},
    {"otim", &XBoard2Driver::opponentTime},
    {"?", &XBoard2Driver::ignore},  // move now: only while thinking
    {"ping", &XBoard2Driver::ping},
    {"setboard", &XBoard2Driver::setBoard},
    {"undo", &XBoard2Driver::undo},
    {"remove", &XBoard2Driver::remove},
    {"result", &XBoard2Driver::result},
    {"post", &XBoard2Driver::post},
    {"nopost", &XBoard2Driver::noPost},
};

XBoard2Driver::XBoard2Driver(InputReader& input, std::ostream& out)
    : input_(input),
      out_(out),
      engine_(std::make_unique<logic::CPUPlayer>(logic::WHITE, Game::engineMaxDepth(), true)),
      position_(std::make_unique<ProtocolPosition>()) {
    logic::logEnabled = false;
    engine_->setBoard(&position_->board());
    engine_->setStopPoll([this] { return input_.poll(); });
    engine_->setReporter([this](const logic::SearchReport& report) {
        if (post_) say(xboardPostLine(report));
    });
    engineSide_ = logic::BLACK;
    engine::OpeningBook::loadDefault();
}

XBoard2Driver::~XBoard2Driver() = default;

void XBoard2Driver::say(const std::string& line) {
    out_ << line << '\n' << std::flush;
}

int XBoard2Driver::run() {
    say(FEATURES);
    std::string line;
    while (input_.nextLine(line))
        if (!handle(line)) break;
    return 0;
}

bool XBoard2Driver::handle(const std::string& line) {
    auto [command, arguments] = splitCommand(line);
    if (command.empty()) return true;
    if (command == "quit") return false;
    for (const Command& known : commands) {
        if (command == known.name) {
            (this->*known.handler)(arguments);
            return true;
        }
    }
    if (isNoOp(command)) return true;
    // A front end that does not prefix its moves sends them bare.
    if (Game::isMoveText(command) && arguments.empty()) {
        userMove(command);
        return true;
    }
    say("Error (unknown command): " + command);
    return true;
}

void XBoard2Driver::badArguments(const std::string& command, const std::string& arguments) {
    say("Error (bad arguments): " + command + (arguments.empty() ? "" : " " + arguments));
}

void XBoard2Driver::newGame(const std::string&) {
    adopt(std::make_unique<ProtocolPosition>());
    engineSide_ = logic::BLACK;
    depthLimit_ = 0;
    clock_.newGame();
    engine_->clearTable();
    engine::OpeningBook::loadDefault();
}

void XBoard2Driver::go(const std::string&) {
    engineSide_ = position_->board().sideToMove;
    engineMove();
}

void XBoard2Driver::playOther(const std::string&) {
    engineSide_ = logic::opposite(position_->board().sideToMove);
}

void XBoard2Driver::white(const std::string&) {
    setSideToMove(logic::WHITE);
    engineSide_ = logic::BLACK;
}

void XBoard2Driver::black(const std::string&) {
    setSideToMove(logic::BLACK);
    engineSide_ = logic::WHITE;
}

void XBoard2Driver::userMove(const std::string& move) {
    if (!position_->play(move)) {
        say("Illegal move: " + move);
        return;
    }
    reportResult();
    engineMove();
}

void XBoard2Driver::level(const std::string& arguments) {
    std::vector<std::string> fields = splitWords(arguments);
    if (fields.size() != 3 || !clock_.setLevel(fields[0], fields[1], fields[2]))
        badArguments("level", arguments);
}

void XBoard2Driver::searchTime(const std::string& seconds) {
    if (!clock_.setMoveTime(seconds)) badArguments("st", seconds);
}

void XBoard2Driver::searchDepth(const std::string& depth) {
    int value = 0;
    auto [end, error] = std::from_chars(depth.data(), depth.data() + depth.size(), value);
    if (error != std::errc() || end != depth.data() + depth.size() || value < 1) {
        badArguments("sd", depth);
        return;
    }
    depthLimit_ = value;
}

void XBoard2Driver::engineTime(const std::string& centiseconds) {
    if (!clock_.setRemaining(centiseconds)) badArguments("time", centiseconds);
}

void XBoard2Driver::opponentTime(const std::string&) {
    // The engine plans by its own clock alone.
}

void XBoard2Driver::ping(const std::string& number) {
    // Every earlier command is done by now: those read while thinking wait for the move.
    say("pong " + number);
}

void XBoard2Driver::setBoard(const std::string& fen) {
    std::string error;
    std::unique_ptr<ProtocolPosition> position = ProtocolPosition::fromFen(fen, &error);
    if (!position) {
        say("tellusererror Illegal position");
        return;
    }
    adopt(std::move(position));
}

void XBoard2Driver::adopt(std::unique_ptr<ProtocolPosition> position) {
    position_ = std::move(position);
    engine_->setBoard(&position_->board());
}

void XBoard2Driver::setSideToMove(logic::Color side) {
    logic::Board& board = position_->board();
    if (board.sideToMove == side) return;
    // The same placement with the other side on move, and without an en-passant square, which
    // only the side that was on move could have used.
    std::vector<std::string> fields = splitWords(board.toFen());
    if (fields.size() != 6) return;
    std::string fen = fields[0] + (logic::isWhite(side) ? " w " : " b ") + fields[2] + " - " +
                      fields[4] + ' ' + fields[5];
    std::string error;
    // A side left in check on the other's move is no position: then nothing changes.
    if (std::unique_ptr<ProtocolPosition> turned = ProtocolPosition::fromFen(fen, &error))
        adopt(std::move(turned));
}

void XBoard2Driver::takeBack(int moves) {
    for (int i = 0; i < moves; ++i) {
        std::unique_ptr<logic::Move> move(position_->board().popMove());
        if (!move) return;
    }
}

void XBoard2Driver::reportResult() {
    std::string line = xboardResultLine(position_->board());
    if (!line.empty()) say(line);
}

SearchInput::Verdict XBoard2Driver::sortDuringSearch(const std::string& line) {
    std::string command = splitCommand(line).first;
    if (command == "?") return SearchInput::Verdict::Stop;
    if (command == "force" || command == "result" || command == "new" || command == "quit") {
        // The game the move was for is over or has left the engine's hands.
        moveAbandoned_ = true;
        return SearchInput::Verdict::DeferAndStop;
    }
    // Everything else, ping included, is answered after the move.
    return SearchInput::Verdict::Defer;
}

void XBoard2Driver::engineMove() {
    logic::Board& board = position_->board();
    if (engineSide_ != board.sideToMove || board.isGameOver()) return;
    // Each side has made half of the moves since the position was set up, rounded down, when
    // it is on move.
    const int movesMade = static_cast<int>(board.history().size() / 2);
    TimeBudget budget = clock_.budget(movesMade);
    logic::SearchLimits limits;
    limits.maxDepth =
        depthLimit_ > 0 ? std::min(depthLimit_, Game::engineMaxDepth()) : Game::engineMaxDepth();
    limits.softMillis = budget.softMillis;
    limits.hardMillis = budget.hardMillis;

    moveAbandoned_ = false;
    input_.beginSearch([this](const std::string& line) { return sortDuringSearch(line); });
    const std::int64_t start = logic::monotonicMillis();
    std::unique_ptr<logic::Move> best(engine_->think(limits));
    if (!best || moveAbandoned_) return;
    const std::string text = best->toProtocolString();
    if (!position_->play(text)) {
        logic::logError("korvalen: the engine chose a move its own board refuses: " + text);
        return;
    }
    clock_.engineMoved(movesMade + 1, logic::monotonicMillis() - start);
    say("move " + text);
    reportResult();
}

}  // namespace korvalen::app
