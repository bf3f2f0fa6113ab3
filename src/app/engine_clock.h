#pragma once
// How the engine's players of a console game take their time. Until a person sets another, by
// the program's own clock (40 moves in 5 minutes) and budget; otherwise a fixed time a move, as
// XBoard's st, or a control of moves in minutes with an increment, as XBoard's level, which
// the players' clocks keep and the time management that the protocols share plans.
#include <optional>
#include <string>

#include "engine/search_limits.h"

namespace korvalen::logic {
class Player;
}

namespace korvalen::app {

class EngineClock {
public:
    // The program's own.
    EngineClock() = default;
    static EngineClock moveTime(int seconds);
    // `moves` moves (0: the whole game) in `seconds`, `increment` seconds after every move.
    static EngineClock control(int moves, int seconds, int increment);

    // Gives the player's clock this control, from now on; the program's own needs nothing.
    void setUp(logic::Player& player) const;
    // The limits of the next move of an engine player with this clock; nothing for the
    // program's own budget, which the player keeps itself.
    std::optional<engine::SearchLimits> limitsFor(const logic::Player& player) const;
    // As the console tells it: "The engine thinks 5 seconds a move."
    std::string description() const;

private:
    bool programsOwn_ = true;
    int moveSeconds_ = 0;  // 0: the control counts
    int moves_ = 0;
    int seconds_ = 0;
    int increment_ = 0;
};

}  // namespace korvalen::app
