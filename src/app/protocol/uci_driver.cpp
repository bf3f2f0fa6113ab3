#include "app/protocol/uci_driver.h"

#include <cstdio>
#include <memory>
#include <string>

#include "app/game.h"
#include "app/protocol/engine_session.h"
#include "app/protocol/input_notice.h"
#include "app/protocol/overloaded.h"
#include "app/protocol/protocol_position.h"
#include "app/protocol/thinking_output.h"
#include "app/protocol/time_manager.h"
#include "app/protocol/uci_command.h"
#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::app {

namespace {

constexpr const char* ENGINE_AUTHOR = "the KorVALEN developers";

std::string typeWord(OptionType type) {
    switch (type) {
        case OptionType::Check:
            return "check";
        case OptionType::Spin:
            return "spin";
        case OptionType::Combo:
            return "combo";
        case OptionType::String:
        case OptionType::File:
            return "string";
        default:
            return "button";
    }
}

// "option name Hash type spin default 16 min 1 max 1024"
std::string optionLine(const EngineOption& option) {
    std::string line = "option name " + option.name + " type " + typeWord(option.type);
    if (option.type != OptionType::Button) line += " default " + option.defaultValue;
    if (option.type == OptionType::Spin)
        line += " min " + std::to_string(option.min) + " max " + std::to_string(option.max);
    for (const std::string& choice : option.choices)
        line += " var " + choice;
    return line;
}

engine::SearchLimits searchLimits(const uci::Go& go, const logic::Board& board,
                                  std::int64_t overheadMillis) {
    engine::SearchLimits limits;
    if (go.depth > 0) limits.maxDepth = go.depth;
    limits.maxNodes = go.nodes;
    limits.searchMoves = go.searchMoves;
    limits.infinite = go.infinite;
    if (go.infinite) return limits;
    int us = logic::isWhite(board.sideToMove) ? 0 : 1;
    ClockState clock;
    clock.remainingMillis = go.millis[us];
    clock.incrementMillis = go.increment[us];
    clock.movesToGo = go.movesToGo;
    clock.moveTimeMillis = go.moveTime;
    clock.gamePly = board.gamePly();
    TimeBudget budget = allocateTime(clock, overheadMillis);
    limits.softMillis = budget.softMillis;
    limits.hardMillis = budget.hardMillis;
    return limits;
}

void identify(EngineSession& session) {
    session.say("id name " + Game::version());
    session.say(std::string("id author ") + ENGINE_AUTHOR);
    for (const EngineOption& option : session.options())
        session.say(optionLine(option));
    // Which network plays, before uciok so that a front end reads it with the rest.
    session.say("info string " + session.networkText());
    session.say("uciok");
}

void setPosition(EngineSession& session, const uci::Position& request) {
    std::unique_ptr<ProtocolPosition> position;
    switch (request.from) {
        case uci::Position::From::Start:
            position = session.startPosition();
            break;
        case uci::Position::From::Fen: {
            std::string error;
            position = session.positionFromFen(request.fen, &error);
            if (!position) {
                session.say("info string bad FEN \"" + printable(request.fen) + "\" (" +
                            printable(error) + "); position unchanged");
                return;
            }
            break;
        }
        case uci::Position::From::Nothing:
            session.say("info string position needs startpos or fen; position unchanged");
            return;
    }
    for (std::size_t i = 0; i < request.moves.size(); ++i) {
        if (!position->play(request.moves[i])) {
            session.say("info string illegal move " + printable(request.moves[i]) + " (move " +
                        std::to_string(i + 1) + " of the list); position unchanged");
            return;
        }
    }
    session.setPosition(std::move(position));
}

// What a search under go has heard of the front end so far.
struct GoState {
    // The limits of the engine's own move, from the clocks of the go command.
    engine::SearchLimits moveLimits;
    bool pondering = false;  // go ponder, and neither ponderhit nor stop yet
    bool searching = true;   // false once the search has ended and its answer waits
};

SearchInput::Verdict ponderHit(EngineSession& session, GoState& state) {
    if (!state.pondering) return SearchInput::Verdict::Handled;
    state.pondering = false;
    // A running search now thinks about the engine's move, under its clocks from now on; one
    // that has ended has its answer ready, unless the move itself is to be thought until stop.
    if (state.searching) {
        session.ponderHit(state.moveLimits);
        return SearchInput::Verdict::Handled;
    }
    return state.moveLimits.infinite ? SearchInput::Verdict::Handled : SearchInput::Verdict::Stop;
}

// Answered at once, while the engine thinks too: it changes nothing.
void tellUnknown(EngineSession& session, const uci::Unknown& unknown) {
    session.say("info string unknown command: " + printable(unknown.line));
}

SearchInput::Verdict sortDuringSearch(EngineSession& session, GoState& state,
                                      const std::string& line) {
    return std::visit(Overloaded{
                          [&](const uci::Stop&) {
                              state.pondering = false;
                              return SearchInput::Verdict::Stop;
                          },
                          [&](const uci::PonderHit&) { return ponderHit(session, state); },
                          [](const uci::Quit&) { return SearchInput::Verdict::DeferAndStop; },
                          [&](const uci::IsReady&) {
                              session.say("readyok");
                              return SearchInput::Verdict::Handled;
                          },
                          [](const uci::NoAction&) { return SearchInput::Verdict::Handled; },
                          [&](const uci::Unknown& unknown) {
                              tellUnknown(session, unknown);
                              return SearchInput::Verdict::Handled;
                          },
                          // Anything else changes the game: it waits until this search has
                          // answered.
                          [](const auto&) { return SearchInput::Verdict::Defer; },
                      },
                      uci::parseCommand(line));
}

// "bestmove e2e4 ponder e7e5", the reply the search expects given when it has one.
std::string bestMoveLine(EngineSession& session, const logic::Move& best) {
    std::string line = "bestmove " + session.moveText(best);
    std::string reply = session.expectedReply(best);
    if (!reply.empty()) line += " ponder " + reply;
    return line;
}

void go(EngineSession& session, const uci::Go& go) {
    logic::Board& board = session.board();
    GoState state;
    auto sort = [&](const std::string& line) { return sortDuringSearch(session, state, line); };
    for (const std::string& note : go.notes)
        session.say("info string " + note);
    if (go.perftDepth) {
        if (*go.perftDepth < 0) {
            session.say("info string go perft needs a depth");
        } else if (!session.perft(*go.perftDepth, sort)) {
            session.say("info string perft stopped");
        }
        return;
    }
    state.moveLimits = searchLimits(go, board, session.moveOverheadMillis());
    state.pondering = go.ponder;
    engine::SearchLimits limits = state.moveLimits;
    // A ponder search has no time limit: the time it takes is the opponent's.
    if (go.ponder) limits.infinite = true;
    std::unique_ptr<logic::Move> best = session.think(limits, sort);
    state.searching = false;
    // While pondering, and under infinite, the answer waits for ponderhit or stop, even when
    // the search has ended by itself.
    if (state.pondering || state.moveLimits.infinite) session.waitForStop();
    if (!best) {
        session.say(board.inCheck(board.sideToMove) ? "info depth 0 score mate 0"
                                                    : "info depth 0 score cp 0");
        session.say("bestmove 0000");
        return;
    }
    session.say(bestMoveLine(session, *best));
}

void setOption(EngineSession& session, const uci::SetOption& option) {
    if (option.name.empty()) {
        session.say("info string setoption needs name NAME [value VALUE]");
        return;
    }
    std::string refusal;
    if (!session.setOption(option.name, option.value, &refusal))
        session.say("info string " + refusal);
}

// The board as the console shows it, then "Fen: ..." and "Key: ..." (the Polyglot key in hex).
void display(EngineSession& session) {
    const logic::Board& board = session.board();
    char key[17];
    std::snprintf(key, sizeof key, "%016llX", static_cast<unsigned long long>(board.key()));
    session.out() << board.diagram();
    session.say("Fen: " + board.toFen());
    session.say(std::string("Key: ") + key);
}

bool carryOut(EngineSession& session, const uci::Command& command) {
    if (std::holds_alternative<uci::Quit>(command)) return false;
    std::visit(Overloaded{
                   [&](const uci::Identify&) { identify(session); },
                   [&](const uci::IsReady&) { session.say("readyok"); },
                   [&](const uci::NewGame&) { session.forgetGame(); },
                   [&](const uci::SetOption& option) { setOption(session, option); },
                   [&](const uci::Position& position) { setPosition(session, position); },
                   [&](const uci::Go& request) { go(session, request); },
                   [&](const uci::Display&) { display(session); },
                   [&](const uci::Unknown& unknown) { tellUnknown(session, unknown); },
                   // stop and ponderhit without a search, debug and register: nothing to do.
                   [](const auto&) {},
               },
               command);
    return true;
}

}  // namespace

int runUci(InputReader& input, std::ostream& out, const SearchCaps& caps) {
    EngineSession session(input, out, caps);
    session.setReporter([&session](const engine::SearchReport& report) {
        session.say(uciInfoLine(report, session.chancesOf(report)));
    });
    session.setNotice([&session](const std::string& text) { session.say("info string " + text); });
    session.tellUnopenedBook(true);
    identify(session);
    std::string line;
    while (session.nextLine(line))
        if (!carryOut(session, uci::parseCommand(line))) break;
    return 0;
}

}  // namespace korvalen::app
