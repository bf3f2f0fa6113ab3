#pragma once
// The engine's thinking limit: started with a budget, polled for expiry, stopped to record how
// long the thinking took. Measured on the monotonic millisecond clock.
#include <cstdint>

namespace korvalen::logic {

class Timer {
public:
    void start(int seconds) { startMillis(static_cast<std::int64_t>(seconds) * 1000); }
    void startMillis(std::int64_t millis);
    void stop();
    // True once the deadline is reached; at once for a budget of 0 or less and when stopped.
    bool expired() const;
    int elapsed() const { return static_cast<int>(elapsedMillis_ / 1000); }  // whole seconds
    std::int64_t elapsedMillis() const { return elapsedMillis_; }

private:
    std::int64_t startTime_ = 0;
    std::int64_t deadline_ = 0;
    std::int64_t budget_ = 0;
    bool running_ = false;
    std::int64_t elapsedMillis_ = 0;
};

}  // namespace korvalen::logic
