#include "app/protocol/xboard2_driver.h"

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/protocol/engine_session.h"
#include "app/protocol/input_notice.h"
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

const char* const VARIANTS_FEATURE = "feature variants=\"normal,fischerandom\"";
const char* const FEATURES =
    "feature ping=1 setboard=1 playother=1 usermove=1 time=1 draw=0 sigint=0 sigterm=0 reuse=1 "
    "analyze=1 colors=0 san=0 memory=1 smp=1 egt=\"syzygy\" done=1";

// The options an XBoard user sets in the engine's settings dialog, in the order of the
// session's table. The rest stay with UCI, whose front ends set engine options by name, or have
// a command of their own here (memory, cores).
const char* const XBOARD_OPTIONS[] = {"BookFile",          "BookRandom", "Search",
                                      "UCI_LimitStrength", "UCI_Elo",    "Clear Hash",
                                      "Move Overhead",     "Evaluation", "EvalFile"};

class XBoard2Driver {
public:
    XBoard2Driver(InputReader& input, std::ostream& out, const SearchCaps& caps);
    int run();

private:
    // What the engine is thinking about.
    enum class Phase {
        Idle,
        Thinking,   // its own move
        Pondering,  // the reply it expects, on the opponent's time
    };
    // A move found for the engine's side, with what playing it needs.
    struct Thought {
        std::unique_ptr<logic::Move> move;
        int movesMade = 0;             // the moves its side had made before it
        std::int64_t sinceMillis = 0;  // when the engine's own time began to run
    };

    // False when the command ends the session.
    bool carryOut(const xboard::Command& command);

    void newGame();
    // Analysis: searches the position without end until a command changes it or ends the
    // analysis; the loop then carries the command out and, still analysing, begins again.
    void analyse();
    SearchInput::Verdict sortDuringAnalysis(const std::string& line);
    void hint();
    void userMove(const std::string& move);
    void setBoard(const std::string& fen);
    void setSideToMove(logic::Color side);
    // Thinks and plays when the engine's side is on move and the game goes on; then, under
    // hard, ponders, and plays again on every hit.
    void engineMove();
    // The moves the side on move has made since the position was set up.
    int movesMade();
    engine::SearchLimits moveLimits(int movesMade) const;
    // Plays the thought's move and, under hard, ponders on the reply expected to it; the next
    // move to play when the opponent played that reply.
    std::optional<Thought> playAndPonder(Thought thought);
    bool playEngineMove(const Thought& thought);
    // Thinks about the position after the expected reply until the front end's next move or a
    // command that ends it; the reply is taken back again unless the opponent played it.
    std::optional<Thought> ponderOn(const std::string& reply);
    SearchInput::Verdict sortInput(const std::string& line);
    SearchInput::Verdict sortDuringSearch(const std::string& line);
    SearchInput::Verdict sortWhilePondering(const std::string& line);
    SearchInput::Verdict ponderHit();
    void reportResult();

    EngineSession session_;
    XBoardClock clock_;
    // The side the engine plays; none in force mode.
    std::optional<logic::Color> engineSide_ = logic::BLACK;
    int depthLimit_ = 0;  // from sd; 0: the engine's own
    bool post_ = false;
    bool ponder_ = false;  // hard; easy turns it off
    Phase phase_ = Phase::Idle;
    // Set while thinking by a command after which the move found must not be played.
    bool moveAbandoned_ = false;
    bool analysing_ = false;
    std::string analysisBest_;  // the best move of the analysis so far; "" before the first line
    bool hintWanted_ = false;   // a hint asked for before the analysis had a move
    // While pondering: the reply pondered on, whether the search still runs, and when the
    // opponent played the reply, the moves made before the engine's answer and the time.
    std::string pondered_;
    bool searching_ = false;
    std::optional<Thought> hit_;
};

XBoard2Driver::XBoard2Driver(InputReader& input, std::ostream& out, const SearchCaps& caps)
    : session_(input, out, caps) {
    session_.setReporter([this](const engine::SearchReport& report) {
        // XBoard has no way to mark a score as a bound: only exact iterations are posted.
        const bool exact = !report.lowerBound && !report.upperBound;
        if ((post_ || analysing_) && exact) session_.say(xboardPostLine(report));
        if (!analysing_ || report.pv.empty()) return;
        analysisBest_ = report.pv.front();
        if (hintWanted_) hint();
    });
    session_.setNotice([this](const std::string& text) { session_.say("telluser " + text); });
}

// One option as XBoard's settings dialog takes it: feature option="BookFile -file data/book",
// "BookRandom -check 0", "Search -combo *full /// classic" (the default marked), "Hash -spin 16 1
// 4096", "Clear Hash -button".
std::string optionFeature(const EngineOption& option) {
    std::string text = option.name;
    switch (option.type) {
        case OptionType::File:
            text += " -file " + option.defaultValue;
            break;
        case OptionType::Check:
            // XBoard writes a check as 1 or 0.
            text += option.defaultValue == "true" ? " -check 1" : " -check 0";
            break;
        case OptionType::Spin:
            text += " -spin " + option.defaultValue + ' ' + std::to_string(option.min) + ' ' +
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
        case OptionType::String:
            text += " -string " + option.defaultValue;
            break;
        case OptionType::Button:
            text += " -button";
            break;
    }
    return "feature option=\"" + text + "\"";
}

std::vector<std::string> optionFeatures(const std::vector<EngineOption>& options) {
    std::vector<std::string> lines;
    for (const EngineOption& option : options)
        for (const char* name : XBOARD_OPTIONS)
            if (option.name == name) lines.push_back(optionFeature(option));
    return lines;
}

// "stat01: TIME NODES DEPTH MOVESLEFT TOTALMOVES", the time in centiseconds.
std::string statusLine(const SearchStatus& status) {
    return "stat01: " + std::to_string(status.millis / 10) + ' ' + std::to_string(status.nodes) +
           ' ' + std::to_string(status.depth) + ' ' + std::to_string(status.movesLeft) + ' ' +
           std::to_string(status.movesTotal);
}

int XBoard2Driver::run() {
    // Options are announced before the line that ends with done=1.
    session_.say(VARIANTS_FEATURE);
    for (const std::string& line : optionFeatures(session_.options()))
        session_.say(line);
    // Which network plays, as a comment, which front ends show in their logs without a dialog.
    session_.say("# " + session_.networkText());
    session_.say(FEATURES);
    std::string line;
    while (session_.nextLine(line)) {
        if (!carryOut(xboard::parseCommand(line))) break;
        if (analysing_) analyse();
    }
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
            [this](const Analyze&) { analysing_ = true; },
            // The engine stays in force mode, as it analysed.
            [this](const ExitAnalysis&) { analysing_ = false; },
            // Between two runs of the analysis: the next one answers.
            [this](const Hint&) { hintWanted_ = analysing_; },
            [this](const Ponder& ponder) { ponder_ = ponder.on; },
            // An unknown option, or a value that does not fit it, changes nothing and is told.
            [this](const SetOption& option) {
                std::string refusal;
                if (!session_.setOption(option.name, option.value, &refusal))
                    session_.say("telluser " + refusal);
            },
            // Fischer random chess: the front end then sets the position up by setboard.
            [this](const Variant& variant) {
                session_.setCastlingNotation(variant.chess960 ? CastlingNotation::Castles
                                                              : CastlingNotation::KingMove);
            },
            [this](const Unknown& unknown) {
                session_.say("Error (unknown command): " + printable(unknown.command));
            },
            [this](const BadArguments& bad) {
                session_.say("Error (bad arguments): " + printable(bad.line));
            },
            // "?" moves now only while thinking; the rest has nothing to do.
            [](const auto&) {},
        },
        command);
    return true;
}

void XBoard2Driver::newGame() {
    // A new game is standard chess until a variant command says otherwise.
    session_.setCastlingNotation(CastlingNotation::KingMove);
    session_.setPosition(session_.startPosition());
    engineSide_ = logic::BLACK;
    depthLimit_ = 0;
    clock_.newGame();
    session_.forgetGame();
}

void XBoard2Driver::userMove(const std::string& move) {
    if (!session_.play(move)) {
        session_.say("Illegal move: " + printable(move));
        return;
    }
    // In analysis the front end keeps the game; the engine neither claims a result nor moves.
    if (analysing_) return;
    reportResult();
    engineMove();
}

void XBoard2Driver::analyse() {
    engineSide_.reset();
    analysisBest_.clear();
    session_.analyse([this](const std::string& line) { return sortDuringAnalysis(line); });
}

SearchInput::Verdict XBoard2Driver::sortDuringAnalysis(const std::string& line) {
    using Verdict = SearchInput::Verdict;
    return std::visit(Overloaded{
                          [this](const xboard::StatusRequest&) {
                              session_.say(statusLine(session_.status()));
                              return Verdict::Handled;
                          },
                          [this](const xboard::Hint&) {
                              hint();
                              return Verdict::Handled;
                          },
                          // Every earlier command is done: the analysis goes on.
                          [this](const xboard::Ping& ping) {
                              session_.say("pong " + ping.number);
                              return Verdict::Handled;
                          },
                          [this](const xboard::Post& post) {
                              post_ = post.on;
                              return Verdict::Handled;
                          },
                          // There is no move to make now.
                          [](const xboard::MoveNow&) { return Verdict::Handled; },
                          [](const xboard::NoAction&) { return Verdict::Handled; },
                          // The rest changes the position or the mode, or is answered: the
                          // loop carries it out, and the analysis begins again.
                          [](const auto&) { return Verdict::DeferAndStop; },
                      },
                      xboard::parseCommand(line));
}

void XBoard2Driver::hint() {
    hintWanted_ = analysisBest_.empty();
    if (!hintWanted_) session_.say("Hint: " + analysisBest_);
}

void XBoard2Driver::setBoard(const std::string& fen) {
    std::string error;
    std::unique_ptr<ProtocolPosition> position = session_.positionFromFen(fen, &error);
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
    if (std::unique_ptr<ProtocolPosition> turned = session_.positionFromFen(fen, &error))
        session_.setPosition(std::move(turned));
}

void XBoard2Driver::reportResult() {
    std::string line = xboardResultLine(session_.board());
    if (!line.empty()) session_.say(line);
}

SearchInput::Verdict XBoard2Driver::sortInput(const std::string& line) {
    return phase_ == Phase::Pondering ? sortWhilePondering(line) : sortDuringSearch(line);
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

// The front end writes a promotion's letter in either case, and may leave out a queen's.
bool namesMove(std::string text, const std::string& move) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text == move || (move.size() == 5 && move[4] == 'q' && text == move.substr(0, 4));
}

SearchInput::Verdict XBoard2Driver::sortWhilePondering(const std::string& line) {
    using namespace xboard;
    using Verdict = SearchInput::Verdict;
    const Command command = parseCommand(line);
    return std::visit(
        Overloaded{
            [this](const UserMove& move) {
                // On a miss the ponder move is taken back and the front end's is played then.
                return namesMove(move.move, pondered_) ? ponderHit() : Verdict::DeferAndStop;
            },
            // Pondering is no thinking on the engine's move: these are answered at once.
            [this](const Ping& ping) {
                session_.say("pong " + ping.number);
                return Verdict::Handled;
            },
            [this](const EngineTime& time) {
                clock_.setRemaining(time.millis);
                return Verdict::Handled;
            },
            [this](const Post& post) {
                post_ = post.on;
                return Verdict::Handled;
            },
            [this](const Ponder& ponder) {
                ponder_ = ponder.on;
                return ponder.on ? Verdict::Handled : Verdict::Stop;
            },
            [](const NoAction&) { return Verdict::Handled; },
            [](const MoveNow&) { return Verdict::Handled; },
            // Anything else is for the position before the expected reply: the ponder search
            // ends, and the command is carried out after it.
            [](const auto&) { return Verdict::DeferAndStop; },
        },
        command);
}

SearchInput::Verdict XBoard2Driver::ponderHit() {
    // From now on the engine thinks about its own move, on its own clock.
    phase_ = Phase::Thinking;
    const int made = movesMade();
    hit_ = Thought{nullptr, made, logic::monotonicMillis()};
    if (!searching_) return SearchInput::Verdict::Stop;  // its answer is ready
    session_.ponderHit(moveLimits(made));
    return SearchInput::Verdict::Handled;
}

int XBoard2Driver::movesMade() {
    // Each side has made half of the moves since the position was set up, rounded down, when
    // it is on move.
    return static_cast<int>(session_.board().history().size() / 2);
}

engine::SearchLimits XBoard2Driver::moveLimits(int movesMade) const {
    TimeBudget budget =
        clock_.budget(movesMade, session_.board().gamePly(), session_.moveOverheadMillis());
    engine::SearchLimits limits;
    if (depthLimit_ > 0) limits.maxDepth = depthLimit_;
    limits.softMillis = budget.softMillis;
    limits.hardMillis = budget.hardMillis;
    return limits;
}

void XBoard2Driver::engineMove() {
    logic::Board& board = session_.board();
    if (analysing_ || engineSide_ != board.sideToMove || board.isGameOver()) return;
    Thought thought{nullptr, movesMade(), logic::monotonicMillis()};
    moveAbandoned_ = false;
    phase_ = Phase::Thinking;
    thought.move = session_.think(moveLimits(thought.movesMade),
                                  [this](const std::string& line) { return sortInput(line); });
    phase_ = Phase::Idle;
    std::optional<Thought> next = std::move(thought);
    while (next)
        next = playAndPonder(std::move(*next));
}

std::optional<XBoard2Driver::Thought> XBoard2Driver::playAndPonder(Thought thought) {
    if (!thought.move || moveAbandoned_) return std::nullopt;
    // Asked before the move is played: the reply is the search's for this position.
    const std::string reply = ponder_ ? session_.expectedReply(*thought.move) : "";
    if (!playEngineMove(thought) || reply.empty()) return std::nullopt;
    return ponderOn(reply);
}

bool XBoard2Driver::playEngineMove(const Thought& thought) {
    const std::string text = thought.move->toProtocolString();
    const std::string written = session_.moveText(*thought.move);
    if (!session_.play(text)) {
        session_.log().error("korvalen: the engine chose a move its own board refuses: " + text);
        return false;
    }
    clock_.engineMoved(thought.movesMade + 1, logic::monotonicMillis() - thought.sinceMillis);
    session_.say("move " + written);
    reportResult();
    return true;
}

std::optional<XBoard2Driver::Thought> XBoard2Driver::ponderOn(const std::string& reply) {
    logic::Board& board = session_.board();
    if (board.isGameOver() || !session_.play(reply)) return std::nullopt;
    if (board.isGameOver() || engineSide_ != board.sideToMove) {
        session_.takeBack(1);
        return std::nullopt;
    }
    engine::SearchLimits limits;
    if (depthLimit_ > 0) limits.maxDepth = depthLimit_;
    limits.infinite = true;  // the opponent's time: only its move or a command ends it
    pondered_ = reply;
    hit_.reset();
    moveAbandoned_ = false;
    phase_ = Phase::Pondering;
    searching_ = true;
    std::unique_ptr<logic::Move> best =
        session_.think(limits, [this](const std::string& line) { return sortInput(line); });
    searching_ = false;
    // A ponder search that has ended by itself waits for the opponent's move all the same.
    if (phase_ == Phase::Pondering) session_.waitForStop();
    phase_ = Phase::Idle;
    if (!hit_) {
        session_.takeBack(1);
        return std::nullopt;
    }
    std::optional<Thought> next = std::move(hit_);
    hit_.reset();
    next->move = std::move(best);
    return next;
}

}  // namespace

int runXBoard2(InputReader& input, std::ostream& out, const SearchCaps& caps) {
    XBoard2Driver driver(input, out, caps);
    return driver.run();
}

}  // namespace korvalen::app
