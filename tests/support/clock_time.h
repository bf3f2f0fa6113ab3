#pragma once
// A player's clock brought down to what a test needs, the way a game spends it: the clock runs
// for some seconds of the fake wall clock and is held without counting a move.
#include <cstdint>

#include "logic/player.h"

namespace korvalen::test {

// Runs the player's clock for `seconds`, moving the fake wall clock `now` on by as much.
inline void useClockTime(logic::Player& player, int seconds, std::int64_t& now) {
    player.startClock();
    now += seconds;
    player.holdClock();
}

}  // namespace korvalen::test
