#include "app/protocol/xboard_clock.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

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

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// "12", "-3" or "0.75" times `unit`, truncated; nothing for any other text. Front ends write
// whole numbers almost always, but fractions of a second do occur in increments.
std::optional<std::int64_t> scaled(const std::string& text, std::int64_t unit) {
    const char* at = text.data();
    const char* end = at + text.size();
    bool negative = at != end && *at == '-';
    if (negative) ++at;
    std::int64_t whole = 0;
    auto [stop, error] = std::from_chars(at, end, whole);
    if (error != std::errc() || whole < 0 || whole > INT32_MAX) return std::nullopt;
    std::int64_t value = whole * unit;
    if (stop != end) {
        if (*stop != '.' || stop + 1 == end || !std::all_of(stop + 1, end, isDigit))
            return std::nullopt;
        std::int64_t place = unit;
        for (const char* digit = stop + 1; digit != end && place >= 10; ++digit) {
            place /= 10;
            value += (*digit - '0') * place;
        }
    }
    return negative ? -value : value;
}

// BASE of a level command: minutes, or minutes:seconds.
std::optional<std::int64_t> baseMillis(const std::string& text) {
    std::size_t colon = text.find(':');
    if (colon == std::string::npos) return scaled(text, 60000);
    std::optional<std::int64_t> minutes = scaled(text.substr(0, colon), 60000);
    std::optional<std::int64_t> seconds = scaled(text.substr(colon + 1), 1000);
    if (!minutes || !seconds || *minutes < 0 || *seconds < 0) return std::nullopt;
    return *minutes + *seconds;
}

}  // namespace

bool XBoardClock::setLevel(const std::string& movesPerControl, const std::string& base,
                           const std::string& increment) {
    std::optional<std::int64_t> moves = scaled(movesPerControl, 1);
    std::optional<std::int64_t> baseTime = baseMillis(base);
    std::optional<std::int64_t> incrementTime = scaled(increment, 1000);
    if (!moves || !baseTime || !incrementTime || *moves < 0 || *baseTime < 0 || *incrementTime < 0)
        return false;
    movesPerControl_ = static_cast<int>(*moves);
    baseMillis_ = *baseTime;
    incrementMillis_ = *incrementTime;
    remainingMillis_ = baseMillis_;
    return true;
}

bool XBoardClock::setMoveTime(const std::string& seconds) {
    std::optional<std::int64_t> millis = scaled(seconds, 1000);
    if (!millis || *millis <= 0) return false;
    moveTimeMillis_ = *millis;
    return true;
}

bool XBoardClock::setRemaining(const std::string& centiseconds) {
    std::optional<std::int64_t> millis = scaled(centiseconds, 10);
    if (!millis) return false;
    // A clock that has run out still leaves the engine a move to make.
    remainingMillis_ = std::max<std::int64_t>(*millis, 0);
    return true;
}

void XBoardClock::newGame() {
    moveTimeMillis_ = -1;
    remainingMillis_ = baseMillis_;
}

TimeBudget XBoardClock::budget(int movesMade) const {
    ClockState clock;
    if (moveTimeMillis_ >= 0) {
        // The front end resets its clock for every move: the time left says nothing more.
        clock.moveTimeMillis = afterDelay(moveTimeMillis_);
        return allocateTime(clock);
    }
    clock.remainingMillis = afterDelay(remainingMillis_);
    clock.incrementMillis = incrementMillis_;
    if (movesPerControl_ > 0) clock.movesToGo = movesPerControl_ - movesMade % movesPerControl_;
    return allocateTime(clock);
}

void XBoardClock::engineMoved(int movesMade, std::int64_t millis) {
    remainingMillis_ = std::max<std::int64_t>(remainingMillis_ - millis, 0) + incrementMillis_;
    if (movesPerControl_ > 0 && movesMade % movesPerControl_ == 0) remainingMillis_ += baseMillis_;
}

}  // namespace korvalen::app
