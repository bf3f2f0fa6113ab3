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
    if (remainingTime_ > 0 && movesMade_ % movesPerControl_ == 0) {
        remainingTime_ += controlTime_;
        ++controlsAdded_;
    }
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
    if (movesMade_ % movesPerControl_ == 0 && controlsAdded_ == movesMade_ / movesPerControl_) {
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
    movesMade_ = other.movesMade_;
    controlsAdded_ = other.controlsAdded_;
}

}  // namespace korvalen::logic
