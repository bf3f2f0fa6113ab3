#pragma once
// The engine's clock as an XBoard front end sets it: a time control from "level" or a fixed
// time a move from "st", and the time left from "time". It turns them into the budget of the
// engine's next move through the shared time management.
#include <cstdint>

#include "app/protocol/time_manager.h"
#include "logic/time_control.h"

namespace korvalen::app {

class XBoardClock {
public:
    // `movesPerControl` moves in `baseMillis`, then the base again, `incrementMillis` added
    // after every move; 0 moves is one period for the whole game. Restarts the clock.
    void setLevel(int movesPerControl, std::int64_t baseMillis, std::int64_t incrementMillis);
    // That long for every move, whatever the clock says.
    void setMoveTime(std::int64_t millis);
    // What is left on the engine's clock, as the front end keeps it.
    void setRemaining(std::int64_t millis);
    // A new game: the control starts again, the fixed move time is gone.
    void newGame();

    // The budget of the engine's next move, its side having made `movesMade` moves so far
    // under this clock and the game `gamePly` half-moves, each move losing `overheadMillis` on
    // its way (the Move Overhead option).
    TimeBudget budget(int movesMade, int gamePly, std::int64_t overheadMillis = 0) const;
    // The engine's move, its side's `movesMade`-th, took `millis`: the clock runs on by itself
    // until the front end tells it the time again.
    void engineMoved(int movesMade, std::int64_t millis);

    std::int64_t remainingMillis() const { return remainingMillis_; }
    int movesPerControl() const { return movesPerControl_; }

private:
    // Until a front end says otherwise, the program's own control.
    int movesPerControl_ = logic::CONTROL_MOVES;
    std::int64_t baseMillis_ = logic::CONTROL_SECONDS * std::int64_t{1000};
    std::int64_t incrementMillis_ = 0;
    std::int64_t moveTimeMillis_ = -1;  // negative: no fixed time
    std::int64_t remainingMillis_ = baseMillis_;
};

}  // namespace korvalen::app
