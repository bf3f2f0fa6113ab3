#pragma once
// The engine's clock as an XBoard front end sets it: a time control from "level" or a fixed
// time a move from "st", and the time left from "time". It turns them into the budget of the
// engine's next move through the shared time management.
#include <cstdint>
#include <string>

#include "app/protocol/time_manager.h"
#include "logic/time_control.h"

namespace korvalen::app {

class XBoardClock {
public:
    // "level MPS BASE INC": MPS moves in BASE (minutes, or minutes:seconds), then BASE again,
    // INC seconds added after every move; MPS 0 is one period for the whole game. Restarts the
    // clock. False, with nothing changed, when the words do not read as a time control.
    bool setLevel(const std::string& movesPerControl, const std::string& base,
                  const std::string& increment);
    // "st SECONDS": that long for every move, whatever the clock says.
    bool setMoveTime(const std::string& seconds);
    // "time CENTISECONDS": what is left on the engine's clock, as the front end keeps it.
    bool setRemaining(const std::string& centiseconds);
    // A new game: the control starts again, the fixed move time is gone.
    void newGame();

    // The budget of the engine's next move, its side having made `movesMade` moves so far.
    TimeBudget budget(int movesMade) const;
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
