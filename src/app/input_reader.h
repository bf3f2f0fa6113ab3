#pragma once
// Standard input through one buffer of our own, so that the console, the XBoard driver and the
// UCI driver share what has been read, and a driver can look for input without blocking while
// the engine thinks.
#include <cstddef>
#include <string>
#include <string_view>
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
    // What is left of the line of the last token read, without its blanks; empty when that
    // token ended the line. Takes the line end too.
    std::string readRestOfLine();

    // Offsets into everything read from the input: where the next token or line starts, and
    // where the bytes received so far end.
    std::size_t position() const { return discarded_ + start_; }
    std::size_t received() const { return discarded_ + buffer_.size(); }
    // Takes in what has arrived, without blocking, and says whether `word` is one of the whole
    // tokens that begin at or after the offset `from`, which moves past the tokens looked at.
    // Nothing is taken from the input: the tokens are still there for readToken.
    bool arrived(std::size_t& from, std::string_view word);

private:
    // Reads more bytes; with `wait` false it returns at once when nothing is there.
    bool fill(bool wait);
    int fd_;
    std::string buffer_;
    std::size_t start_ = 0;
    // Bytes dropped from the front of the buffer once they were all read.
    std::size_t discarded_ = 0;
    bool eof_ = false;
};

}  // namespace korvalen::app
