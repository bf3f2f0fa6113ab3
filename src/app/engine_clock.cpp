/*
 * Holds the engine's clock in one of three forms: the program's own, a fixed time for each move,
 * or a control of moves, time and increment. The two factories clear `programsOwn_` and fill in
 * one form, and the other methods tell the forms apart by that flag and by whether `moveSeconds_`
 * is above zero. For a control, setUp gives the player the time to count down, and limitsFor later
 * reads what is left of it to budget one search.
 */
#include "app/engine_clock.h"

#include <algorithm>

#include "app/protocol/time_manager.h"
#include "logic/board.h"
#include "logic/player.h"
#include "logic/time_control.h"

namespace korvalen::app {

namespace {

// The plural is used for every count but 1, zero included: "1 move", "0 seconds".
std::string counted(int count, const std::string& one) {
    return std::to_string(count) + " " + one + (count == 1 ? "" : "s");
}

// 30 seconds, 5 minutes, 2 minutes 30 seconds.
std::string duration(int seconds) {
    // Minutes are the largest unit, so 3600 seconds read "60 minutes".
    if (seconds < 60) return counted(seconds, "second");
    std::string text = counted(seconds / 60, "minute");
    return seconds % 60 == 0 ? text : text + " " + counted(seconds % 60, "second");
}

}  // namespace

EngineClock EngineClock::moveTime(int seconds) {
    EngineClock clock;
    clock.programsOwn_ = false;
    clock.moveSeconds_ = seconds;
    return clock;
}

EngineClock EngineClock::control(int moves, int seconds, int increment) {
    EngineClock clock;
    clock.programsOwn_ = false;
    clock.moves_ = moves;
    clock.seconds_ = seconds;
    clock.increment_ = increment;
    return clock;
}

// A fixed time a move needs no countdown, and the program's own clock is left as the player has
// it.
void EngineClock::setUp(logic::Player& player) const {
    if (!programsOwn_ && moveSeconds_ == 0) player.setTimeControl(moves_, seconds_, increment_);
}

std::optional<engine::SearchLimits> EngineClock::limitsFor(const logic::Player& player) const {
    // No limits from here means that the program's own clock decides.
    if (programsOwn_) return std::nullopt;
    ClockState clock;
    if (moveSeconds_ > 0) {
        clock.moveTimeMillis = moveSeconds_ * std::int64_t{1000};
    } else {
        // An overrun clock can be below zero and counts as no time left.
        clock.remainingMillis = std::max(player.remainingTime(), 0) * std::int64_t{1000};
        clock.incrementMillis = increment_ * std::int64_t{1000};
        // Moves left to the next control, from `moves_` down to 1 and never 0: with 40 moves, 0
        // made leave 40, 39 leave 1, and 40 start again at 40. The test also keeps the remainder
        // from dividing by zero when the control is the whole game.
        if (moves_ > 0) clock.movesToGo = moves_ - player.movesMade() % moves_;
        if (player.board() != nullptr) clock.gamePly = player.board()->gamePly();
    }
    const TimeBudget budget = allocateTime(clock);
    engine::SearchLimits limits;
    limits.softMillis = budget.softMillis;
    limits.hardMillis = budget.hardMillis;
    return limits;
}

std::string EngineClock::description() const {
    if (programsOwn_) {
        return "The engine's clock: " + counted(logic::CONTROL_MOVES, "move") + " in " +
               duration(logic::CONTROL_SECONDS) + ", as the program keeps it.";
    }
    if (moveSeconds_ > 0)
        return "The engine thinks " + counted(moveSeconds_, "second") + " a move.";
    // A control of 40 moves, 150 seconds and 2 more a move reads "The engine's clock: 40 moves in
    // 2 minutes 30 seconds, 2 seconds added a move."
    std::string text = "The engine's clock: " +
                       (moves_ > 0 ? counted(moves_, "move") : std::string("the whole game")) +
                       " in " + duration(seconds_);
    if (increment_ > 0) text += ", " + counted(increment_, "second") + " added a move";
    return text + ".";
}

}  // namespace korvalen::app
