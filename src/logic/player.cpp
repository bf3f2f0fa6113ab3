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
    const int now = static_cast<int>(wallSeconds());
    if (clockRunning_) remainingTime_ -= now - clockStart_;
    clockRunning_ = false;
    ++movesMade_;
    if (remainingTime_ > 0 && movesMade_ % movesPerControl_ == 0) remainingTime_ += controlTime_;
}

}  // namespace korvalen::logic
