#pragma once
// The program's arguments: none starts the console as ever; --help and --version answer and
// end; bench searches the bench positions, as distributed testing frameworks ask of every
// engine they build; analyse looks at the games of a PGN file with the engine.
#include <ostream>
#include <string>
#include <vector>

#include "app/search_caps.h"

namespace korvalen::app {

// The one line of usage, also written to standard error after a wrong argument.
inline constexpr const char* USAGE_LINE =
    "usage: korvalen [--help | --version | bench [DEPTH] | analyse GAME.pgn [OPTIONS]]";
// The exit status after an argument that is not understood.
inline constexpr int USAGE_STATUS = 2;

// Carries out the arguments (without the program's name); the program's exit status.
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   const SearchCaps& caps);

}  // namespace korvalen::app
