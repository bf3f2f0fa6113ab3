#pragma once
// The XBoard/WinBoard engine protocol from version 2 on, which a front end asks for with
// "protover": one command a line, the engine's colour set by the front end (new, go, playother,
// white, black, force), its clock set by the front end too (level, st, time), and commands read
// while the engine thinks, so that "?", force, result, new and quit take effect at once. Each
// line is read into its command and carried out on the engine session.
#include <optional>
#include <ostream>
#include <string>

#include "app/input_reader.h"
#include "app/protocol/engine_session.h"
#include "app/protocol/search_input.h"
#include "app/protocol/xboard_clock.h"
#include "app/protocol/xboard_command.h"
#include "app/search_caps.h"
#include "logic/types.h"

namespace korvalen::app {

class XBoard2Driver {
public:
    XBoard2Driver(InputReader& input, std::ostream& out, const SearchCaps& caps = {});

    // Answers "protover" with the features of this version, then serves commands until quit or
    // the end of input; the program's exit status.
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

}  // namespace korvalen::app
