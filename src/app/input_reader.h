#pragma once
// Standard input through one buffer of our own, so that the console, the XBoard driver and the
// UCI driver share what has been read, and a driver can look for input without blocking while
// the engine thinks.
#include <string>
#include <utility>

namespace korvalen::app {

class InputReader {
public:
    explicit InputReader(int fd = 0) : fd_(fd) {}
    // Input that is all there from the start: `text`, then its end.
    explicit InputReader(std::string text) : fd_(-1), buffer_(std::move(text)), eof_(true) {}

    // The next whitespace-separated token; false at the end of input.
    bool readToken(std::string& token);
    // The next line without its line end; false at the end of input with nothing left.
    bool readLine(std::string& line);
    // Whether a whole line can be read without blocking (or the input has ended).
    bool lineAvailable();

private:
    // Reads more bytes; with `wait` false it returns at once when nothing is there.
    bool fill(bool wait);
    int fd_;
    std::string buffer_;
    std::size_t start_ = 0;
    bool eof_ = false;
};

}  // namespace korvalen::app
