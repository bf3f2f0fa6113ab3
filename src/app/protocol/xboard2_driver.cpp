#include "app/protocol/xboard2_driver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/protocol/engine_session.h"
#include "app/protocol/overloaded.h"
#include "app/protocol/protocol_position.h"
#include "app/protocol/thinking_output.h"
#include "app/protocol/words.h"
#include "app/protocol/xboard_clock.h"
#include "app/protocol/xboard_command.h"
#include "app/protocol/xboard_driver.h"
#include "logic/board.h"
#include "logic/clock.h"
#include "logic/log.h"
#include "logic/move.h"

namespace korvalen::app {

namespace {

const char* const FEATURES =
    "feature ping=1 setboard=1 playother=1 usermove=1 time=1 draw=0 sigint=0 sigterm=0 reuse=1 "
    "analyze=0 colors=0 san=0 memory=1 done=1";

class XBoard2Driver {
public:
    XBoard2Driver(InputReader& input, std::ostream& out, const SearchCaps& caps);
    int run();

private:
    // False when the command ends the session.
    bool carryOut(const xboard::Command& command);

    void newGame();
    void userMove(const std::string& move);
    void setBoard(const std::string& fen);
    void setSideToMove(logic::Color side);
    // Thinks and plays when the engine's side is on move and the game goes on.
    void engineMove();
    SearchInput::Verdict sortDuringSearch(const std::string& line);
    void reportResult();

    EngineSession session_;
    XBoardClock clock_;
    // The side the engine plays; none in force mode.
    std::optional<logic::Color> engineSide_ = logic::BLACK;
    int depthLimit_ = 0;  // from sd; 0: the engine's own
    bool post_ = false;
    // Set while thinking by a command after which the move found must not be played.
    bool moveAbandoned_ = false;
};

XBoard2Driver::XBoard2Driver(InputReader& input, std::ostream& out, const SearchCaps& caps)
    : session_(input, out, caps) {
    session_.setReporter([this](const engine::SearchReport& report) {
        // XBoard has no way to mark a score as a bound: only exact iterations are posted.
        if (post_ && !report.lowerBound && !report.upperBound) session_.say(xboardPostLine(report));
    });
}

// The options a front end can offer in a dialog: files, choices, and the strength, for which
// the protocol has no command of its own. feature option="BookFile -file data/book",
// "Search -combo *full /// classic" (the default marked), "UCI_LimitStrength -check 0",
// "UCI_Elo -spin 2100 1000 2100". The rest stay with UCI, whose front ends set engine options
// by name and type, or have a command of their own.
bool offeredToXBoard(const EngineOption& option) {
    return option.type == OptionType::File || option.type == OptionType::Combo ||
           option.name == "UCI_LimitStrength" || option.name == "UCI_Elo";
}

std::string optionFeature(const EngineOption& option) {
    std::string text = option.name;
    switch (option.type) {
        case OptionType::Check:
            text += std::string(" -check ") + (option.defaultValue == "true" ? "1" : "0");
            break;
        case OptionType::Spin:
            text += " -spin " + option.defaultValue + " " + std::to_string(option.min) + " " +
                    std::to_string(option.max);
            break;
        case OptionType::Combo:
            text += " -combo";
            for (std::size_t i = 0; i < option.choices.size(); ++i) {
                const std::string& choice = option.choices[i];
                text += i == 0 ? " " : " /// ";
                if (choice == option.defaultValue) text += "*";
                text += choice;
            }
            break;
        default:
            text += " -file " + option.defaultValue;
            break;
    }
    return "feature option=\"" + text + "\"";
}

std::vector<std::string> optionFeatures(const std::vector<EngineOption>& options) {
    std::vector<std::string> lines;
    for (const EngineOption& option : options)
        if (offeredToXBoard(option)) lines.push_back(optionFeature(option));
    return lines;
}

int XBoard2Driver::run() {
    // Options are announced before the line that ends with done=1.
    for (const std::string& line : optionFeatures(session_.options()))
        session_.say(line);
    session_.say(FEATURES);
    std::string line;
    while (session_.nextLine(line))
        if (!carryOut(xboard::parseCommand(line))) break;
    return 0;
}

bool XBoard2Driver::carryOut(const xboard::Command& command) {
    using namespace xboard;
    if (std::holds_alternative<Quit>(command)) return false;
    const logic::Color onMove = session_.board().sideToMove;
    std::visit(
        Overloaded{
            [this](const NewGame&) { newGame(); },
            [this](const Force&) { engineSide_.reset(); },
            [this, onMove](const Go&) {
                engineSide_ = onMove;
                engineMove();
            },
            [this, onMove](const PlayOther&) { engineSide_ = logic::opposite(onMove); },
            [this](const White&) {
                setSideToMove(logic::WHITE);
                engineSide_ = logic::BLACK;
            },
            [this](const Black&) {
                setSideToMove(logic::BLACK);
                engineSide_ = logic::WHITE;
            },
            [this](const UserMove& move) { userMove(move.move); },
            [this](const Level& level) {
                clock_.setLevel(level.movesPerControl, level.baseMillis, level.incrementMillis);
            },
            [this](const MoveTime& time) { clock_.setMoveTime(time.millis); },
            [this](const Depth& depth) { depthLimit_ = depth.plies; },
            [this](const EngineTime& time) { clock_.setRemaining(time.millis); },
            // The table's size, held within the range of the engine's option for it.
            [this](const Memory& memory) {
                session_.setOption("Hash", std::to_string(memory.megabytes));
            },
            // Every earlier command is done by now: those read while thinking wait for the move.
            [this](const Ping& ping) { session_.say("pong " + ping.number); },
            [this](const SetBoard& board) { setBoard(board.fen); },
            [this](const TakeBack& takeBack) { session_.takeBack(takeBack.moves); },
            [this](const Result&) { engineSide_.reset(); },
            [this](const Post& post) { post_ = post.on; },
            // An unknown option, or a value that does not fit it, is passed over.
            [this](const SetOption& option) { session_.setOption(option.name, option.value); },
            [this](const Unknown& unknown) {
                session_.say("Error (unknown command): " + unknown.command);
            },
            [this](const BadArguments& bad) { session_.say("Error (bad arguments): " + bad.line); },
            // "?" moves now only while thinking; the rest has nothing to do.
            [](const auto&) {},
        },
        command);
    return true;
}

void XBoard2Driver::newGame() {
    session_.setPosition(std::make_unique<ProtocolPosition>());
    engineSide_ = logic::BLACK;
    depthLimit_ = 0;
    clock_.newGame();
    session_.forgetGame();
}

void XBoard2Driver::userMove(const std::string& move) {
    if (!session_.play(move)) {
        session_.say("Illegal move: " + move);
        return;
    }
    reportResult();
    engineMove();
}

void XBoard2Driver::setBoard(const std::string& fen) {
    std::string error;
    std::unique_ptr<ProtocolPosition> position = ProtocolPosition::fromFen(fen, &error);
    if (!position) {
        session_.say("tellusererror Illegal position");
        return;
    }
    session_.setPosition(std::move(position));
}

void XBoard2Driver::setSideToMove(logic::Color side) {
    logic::Board& board = session_.board();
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
        session_.setPosition(std::move(turned));
}

void XBoard2Driver::reportResult() {
    std::string line = xboardResultLine(session_.board());
    if (!line.empty()) session_.say(line);
}

SearchInput::Verdict XBoard2Driver::sortDuringSearch(const std::string& line) {
    const xboard::Command command = xboard::parseCommand(line);
    if (std::holds_alternative<xboard::MoveNow>(command)) return SearchInput::Verdict::Stop;
    if (std::holds_alternative<xboard::Force>(command) ||
        std::holds_alternative<xboard::Result>(command) ||
        std::holds_alternative<xboard::NewGame>(command) ||
        std::holds_alternative<xboard::Quit>(command)) {
        // The game the move was for is over or has left the engine's hands.
        moveAbandoned_ = true;
        return SearchInput::Verdict::DeferAndStop;
    }
    // Everything else, ping included, is answered after the move.
    return SearchInput::Verdict::Defer;
}

void XBoard2Driver::engineMove() {
    logic::Board& board = session_.board();
    if (engineSide_ != board.sideToMove || board.isGameOver()) return;
    // Each side has made half of the moves since the position was set up, rounded down, when
    // it is on move.
    const int movesMade = static_cast<int>(board.history().size() / 2);
    TimeBudget budget = clock_.budget(movesMade);
    engine::SearchLimits limits;
    if (depthLimit_ > 0) limits.maxDepth = depthLimit_;
    limits.softMillis = budget.softMillis;
    limits.hardMillis = budget.hardMillis;

    moveAbandoned_ = false;
    const std::int64_t start = logic::monotonicMillis();
    std::unique_ptr<logic::Move> best =
        session_.think(limits, [this](const std::string& line) { return sortDuringSearch(line); });
    if (!best || moveAbandoned_) return;
    const std::string text = best->toProtocolString();
    if (!session_.play(text)) {
        logic::logError("korvalen: the engine chose a move its own board refuses: " + text);
        return;
    }
    clock_.engineMoved(movesMade + 1, logic::monotonicMillis() - start);
    session_.say("move " + text);
    reportResult();
}

}  // namespace

int runXBoard2(InputReader& input, std::ostream& out, const SearchCaps& caps) {
    XBoard2Driver driver(input, out, caps);
    return driver.run();
}

}  // namespace korvalen::app
