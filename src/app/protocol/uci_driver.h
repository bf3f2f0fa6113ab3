#pragma once
// The Universal Chess Interface: the line protocol that most chess front ends, analysis tools
// and match runners speak. Entered from the mode prompt; each line is read into its command
// and carried out on an engine session.
#include <ostream>

#include "app/input_reader.h"
#include "app/search_caps.h"

namespace korvalen::app {

// Answers the "uci" that brought us here, then serves commands until quit or the end of input;
// the program's exit status.
int runUci(InputReader& input, std::ostream& out, const SearchCaps& caps);

}  // namespace korvalen::app
