#include "app/input_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace korvalen::app {

namespace {
bool isBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
}  // namespace

bool InputReader::fill(bool wait) {
    if (eof_) return false;
    if (!wait) {
        pollfd pfd{fd_, POLLIN, 0};
        if (::poll(&pfd, 1, 0) <= 0) return false;
    }
    // What has been read is dropped once it is at least half the buffer, so that the buffer
    // holds little more than what is left to read, and every byte is moved at most once or so
    // on average however the input is cut into chunks.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        discarded_ += start_;
        buffer_.erase(0, start_);
        start_ = 0;
    }
    char chunk[4096];
    ssize_t count;
    do {
        count = ::read(fd_, chunk, sizeof chunk);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) {
        eof_ = true;
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(count));
    return true;
}

bool InputReader::readToken(std::string& token) {
    // How far past the token's start a blank has already been looked for: a token that
    // arrives in many chunks is scanned once, not once per chunk.
    std::size_t scanned = 0;
    for (;;) {
        while (start_ < buffer_.size() && isBlank(buffer_[start_]))
            ++start_;
        std::size_t end = start_ + scanned;
        while (end < buffer_.size() && !isBlank(buffer_[end]))
            ++end;
        if (end < buffer_.size() || (eof_ && end > start_)) {
            token.assign(buffer_, start_, end - start_);
            start_ = end;
            return true;
        }
        scanned = end - start_;
        if (!fill(true) && eof_ && start_ == buffer_.size()) return false;
    }
}

bool InputReader::readLine(std::string& line) {
    std::size_t scanned = 0;  // as in readToken, for the line end
    for (;;) {
        std::size_t newline = buffer_.find('\n', start_ + scanned);
        if (newline != std::string::npos) {
            std::size_t end = newline;
            if (end > start_ && buffer_[end - 1] == '\r') --end;
            line.assign(buffer_, start_, end - start_);
            start_ = newline + 1;
            return true;
        }
        if (eof_) {
            if (start_ == buffer_.size()) return false;
            line.assign(buffer_, start_, std::string::npos);
            start_ = buffer_.size();
            return true;
        }
        scanned = buffer_.size() - start_;
        fill(true);
    }
}

bool InputReader::lineAvailable() {
    std::size_t scanned = 0;
    while (buffer_.find('\n', start_ + scanned) == std::string::npos) {
        if (eof_) return true;
        scanned = buffer_.size() - start_;
        if (!fill(false)) return eof_;
    }
    return true;
}

std::string InputReader::readRestOfLine() {
    // readToken stops on the blank after its token, so the line's remainder starts here.
    while (start_ < buffer_.size() && buffer_[start_] != '\n' && isBlank(buffer_[start_]))
        ++start_;
    if (start_ < buffer_.size() && buffer_[start_] == '\n') {
        ++start_;
        return "";
    }
    std::string rest;
    if (!readLine(rest)) return "";
    std::size_t end = rest.size();
    while (end > 0 && isBlank(rest[end - 1]))
        --end;
    rest.resize(end);
    return rest;
}

bool InputReader::arrived(std::size_t& from, std::string_view word) {
    while (fill(false)) {
    }
    if (from < position()) from = position();
    std::size_t at = from - discarded_;
    // A token that began before `from` is not one of those to look at.
    if (at > start_ && !isBlank(buffer_[at - 1])) {
        while (at < buffer_.size() && !isBlank(buffer_[at]))
            ++at;
    }
    for (;;) {
        while (at < buffer_.size() && isBlank(buffer_[at]))
            ++at;
        std::size_t end = at;
        while (end < buffer_.size() && !isBlank(buffer_[end]))
            ++end;
        // A token still being typed is looked at once it is whole, unless it is already too long
        // to be the word: then it is passed over (its rest with it), so that a huge token is
        // not looked through again at every call.
        if (at == end) break;
        if (end == buffer_.size() && !eof_) {
            if (end - at > word.size()) at = end;
            break;
        }
        from = discarded_ + end;
        if (std::string_view(buffer_).substr(at, end - at) == word) return true;
        at = end;
    }
    from = discarded_ + at;
    return false;
}

}  // namespace korvalen::app
