#pragma once
// The Universal Chess Interface: the line protocol that most chess front ends, analysis tools
// and match runners speak. Entered from the mode prompt; serves commands until "quit" or the
// end of input. Each line is read into its command and carried out on the engine session.
#include <ostream>
#include <string>

#include "app/input_reader.h"
#include "app/protocol/engine_session.h"
#include "app/protocol/search_input.h"
#include "app/protocol/uci_command.h"
#include "app/search_caps.h"

namespace korvalen::app {

class UciDriver {
public:
    UciDriver(InputReader& input, std::ostream& out, const SearchCaps& caps = {});

    // Answers the "uci" that brought us here, then serves commands until quit or the end of
    // input; the program's exit status.
    int run();

private:
    // False when the command ends the session.
    bool carryOut(const uci::Command& command);
    void identify();
    void setPosition(const uci::Position& position);
    void go(const uci::Go& go);
    SearchInput::Verdict sortDuringSearch(const std::string& line);

    EngineSession session_;
};

}  // namespace korvalen::app
