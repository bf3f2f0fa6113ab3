#include "logic/player.h"

#include "logic/clock.h"

namespace korvalen::logic {

void Player::startClock() {
    if (clockRunning_) return;
    clockStart_ = static_cast<int>(wallSeconds());
    clockRunning_ = true;
}

// The move's time is charged before the control test, so a move that uses up the last second
// earns no addition.
void Player::stopClock() {
    holdClock();
    ++movesMade_;
    if (remainingTime_ > 0 && completesControl()) {
        remainingTime_ += controlTime_;
        ++controlsAdded_;
    }
    remainingTime_ += increment_;
}

void Player::setTimeControl(int moves, int seconds, int increment) {
    movesPerControl_ = moves;
    controlTime_ = seconds;
    increment_ = increment;
    remainingTime_ = seconds;
    movesMade_ = 0;
    controlsAdded_ = 0;
    // A running clock counts from now.
    if (clockRunning_) clockStart_ = static_cast<int>(wallSeconds());
}

void Player::holdClock() {
    const int now = static_cast<int>(wallSeconds());
    if (clockRunning_) remainingTime_ -= now - clockStart_;
    clockRunning_ = false;
}

// Once a control has gone without its addition the time is gone, and no later control earns
// one; so the move that completed control n earned it exactly when n additions were made.
void Player::retractMove() {
    if (movesMade_ == 0) return;
    remainingTime_ -= increment_;
    if (completesControl() && controlsAdded_ == movesMade_ / movesPerControl_) {
        remainingTime_ -= controlTime_;
        --controlsAdded_;
    }
    --movesMade_;
}

void Player::takeClockOf(const Player& other) {
    remainingTime_ = other.remainingTime_;
    controlTime_ = other.controlTime_;
    clockStart_ = other.clockStart_;
    clockRunning_ = other.clockRunning_;
    movesPerControl_ = other.movesPerControl_;
    increment_ = other.increment_;
    movesMade_ = other.movesMade_;
    controlsAdded_ = other.controlsAdded_;
}

}  // namespace korvalen::logic
