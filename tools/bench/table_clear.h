#pragma once
// The time the full search's table takes to be emptied, for tables of several sizes: after a
// short search has stored a few entries, after a few more, and after a game has spread them
// over all of it.
#include <cstddef>
#include <vector>

namespace korvalen::bench {

// Prints one line per size in megabytes, clearing as a search of `threads` threads does; the
// status of the program.
int benchTableClear(const std::vector<std::size_t>& megabytes, int threads);

}  // namespace korvalen::bench
