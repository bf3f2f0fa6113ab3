#pragma once
// The Syzygy prober's speed: WDL and DTZ probes a second over random legal positions of every
// material found and the positions one move after them, by one thread and by several at once;
// then the full search on endgames whose captures lead into the tables, with and without them.
#include <string>

namespace korvalen::bench {

// Prints the figures for the tables of the path, probing with one thread and with `threads`;
// the status of the program (1 when the path holds no tables).
int benchTablebases(const std::string& path, int threads);

}  // namespace korvalen::bench
