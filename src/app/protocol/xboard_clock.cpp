#include "app/protocol/xboard_clock.h"

#include <algorithm>

#include "logic/saturating.h"

namespace korvalen::app {

namespace {

// Debian's xboard reads an engine's output only between jobs of its own, such as drawing the
// move it has just passed on: a move line was seen waiting there some 75 ms, and that time is
// on the engine's clock. Kept back from the time the engine plans with, on top of the shared
// margin for the trip itself, so that even the last move before a control leaves time over.
constexpr std::int64_t FRONT_END_DELAY_MILLIS = 200;

std::int64_t afterDelay(std::int64_t millis) {
    return std::max<std::int64_t>(millis - FRONT_END_DELAY_MILLIS, 0);
}

}  // namespace

void XBoardClock::setLevel(int movesPerControl, std::int64_t baseMillis,
                           std::int64_t incrementMillis) {
    movesPerControl_ = movesPerControl;
    baseMillis_ = baseMillis;
    incrementMillis_ = incrementMillis;
    remainingMillis_ = baseMillis_;
}

void XBoardClock::setMoveTime(std::int64_t millis) {
    moveTimeMillis_ = millis;
}

void XBoardClock::setRemaining(std::int64_t millis) {
    // A clock that has run out still leaves the engine a move to make.
    remainingMillis_ = std::max<std::int64_t>(millis, 0);
}

void XBoardClock::newGame() {
    moveTimeMillis_ = -1;
    remainingMillis_ = baseMillis_;
}

TimeBudget XBoardClock::budget(int movesMade, int gamePly, std::int64_t overheadMillis) const {
    ClockState clock;
    if (moveTimeMillis_ >= 0) {
        // The front end resets its clock for every move: the time left says nothing more.
        clock.moveTimeMillis = afterDelay(moveTimeMillis_);
        return allocateTime(clock, overheadMillis);
    }
    clock.remainingMillis = afterDelay(remainingMillis_);
    clock.incrementMillis = incrementMillis_;
    clock.gamePly = gamePly;
    if (movesPerControl_ > 0) clock.movesToGo = movesPerControl_ - movesMade % movesPerControl_;
    return allocateTime(clock, overheadMillis);
}

void XBoardClock::engineMoved(int movesMade, std::int64_t millis) {
    using logic::saturatingAdd;
    remainingMillis_ = saturatingAdd(
        std::max<std::int64_t>(logic::saturatingSubtract(remainingMillis_, millis), 0),
        incrementMillis_);
    if (movesPerControl_ > 0 && movesMade % movesPerControl_ == 0)
        remainingMillis_ = saturatingAdd(remainingMillis_, baseMillis_);
}

}  // namespace korvalen::app
