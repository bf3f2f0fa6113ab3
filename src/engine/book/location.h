#pragma once
// Where the opening book is looked for when no file is named, so that the program finds it
// from any working directory: first "data/book" there; then beside the program, in a build or
// a copy of the repository (the program's folder's ../data/book and data/book); then where an
// installation put it (the program's ../share/korvalen/book, which holds wherever the
// installed tree was moved to, and the installation prefix the program was built for).
#include <string>
#include <vector>

namespace korvalen::engine::book {

// The places in the order they are tried; the folder of the program comes from the system,
// and its places are left out when it cannot be found.
std::vector<std::string> bookCandidates();

// The first candidate that is a file; "data/book" when none is, so that loading it finds no
// book as before.
std::string findBook();

}  // namespace korvalen::engine::book
