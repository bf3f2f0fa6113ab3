#pragma once
// Diagnostic lines for a person at the console. While a log is on, each line goes to standard
// error as "[error] message" or "[info] message", flushed; while it is off, nowhere. Every
// object that writes them keeps its own log, set by whoever made it: a front end that reads
// standard output only turns its objects' logs off.
#include <string_view>

namespace korvalen::logic {

class Log {
public:
    constexpr Log() = default;
    constexpr explicit Log(bool on) : on_(on) {}

    constexpr bool on() const { return on_; }
    void error(std::string_view message) const;
    void info(std::string_view message) const;

private:
    bool on_ = true;
};

// The log of the objects under a protocol.
inline constexpr Log SILENT{false};

}  // namespace korvalen::logic
