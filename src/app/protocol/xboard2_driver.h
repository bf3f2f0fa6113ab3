#pragma once
// The XBoard/WinBoard engine protocol from version 2 on, which a front end asks for with
// "protover": one command a line, the engine's colour set by the front end (new, go, playother,
// white, black, force), its clock set by the front end too (level, st, time), and commands read
// while the engine thinks, so that "?", force, result, new and quit take effect at once. Each
// line is read into its command and carried out on an engine session.
#include <ostream>

#include "app/input_reader.h"
#include "app/search_caps.h"

namespace korvalen::app {

// Answers "protover" with the features of this version, then serves commands until quit or the
// end of input; the program's exit status.
int runXBoard2(InputReader& input, std::ostream& out, const SearchCaps& caps);

}  // namespace korvalen::app
