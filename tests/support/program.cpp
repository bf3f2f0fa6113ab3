/*
 * Starts child processes with their standard input, output and error on pipes and talks to them
 * through poll. Both ways of running a program start it with spawn and read it with drain.
 * runProgram does everything in one loop: it feeds the input, gathers both streams until they end
 * or the deadline passes, then reaps the child. A ProgramSession keeps the pipes open between
 * calls; its pump moves new output into the session's buffers, and readLine, wait and errors call
 * pump to make progress.
 */
#include "support/program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#ifndef KORVALEN_SOURCE_DIR
// Without a definition from the build, the default working directory is the one the test process
// itself runs in.
#define KORVALEN_SOURCE_DIR "."
#endif

namespace korvalen::test {

namespace {

using Clock = std::chrono::steady_clock;

// Turns a waitpid status into one number, as a shell does: exit code 2 stays 2, and death by
// SIGKILL (9) gives 128 + 9 = 137.
int exitStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Forks and executes `path`, handing back the parent's ends of the three pipes, which the caller
// must close, and the pid, which the caller must reap. Failures after the fork show up as exit
// codes of the child: 126 when the working directory cannot be entered, 127 when the program
// cannot be executed.
pid_t spawn(const std::string& path, const std::vector<std::string>& args,
            const std::string& workingDirectory, int& in, int& out, int& err) {
    int inPipe[2], outPipe[2], errPipe[2];
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The child's copy of inPipe[1] matters most: while the child itself held a write end, its
        // standard input would never reach the end.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            close(fd);
        std::string dir = workingDirectory.empty() ? KORVALEN_SOURCE_DIR : workingDirectory;
        // The directory changes before execv, so a relative `path` is resolved from the new one.
        // _exit skips the exit handlers and stream buffers copied from the parent.
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    // The parent must let go of the child's ends: an open write end here would keep out and err
    // from ever reporting their end.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    in = inPipe[1];
    out = outPipe[0];
    err = errPipe[0];
    // A write then takes what fits in the pipe instead of blocking, so runProgram can go on
    // reading while the child is slow to take its input.
    fcntl(in, F_SETFL, O_NONBLOCK);
    // Holds for the whole test process: writing to a child that has gone then fails with EPIPE
    // instead of killing the tests.
    signal(SIGPIPE, SIG_IGN);
    return pid;
}

// Moves what is readable from `fd` into `text`; false once the stream has ended.
bool drain(int fd, std::string& text) {
    char chunk[4096];
    // One read of at most 4096 bytes; longer output takes further calls.
    ssize_t count = read(fd, chunk, sizeof chunk);
    if (count > 0) {
        text.append(chunk, static_cast<std::size_t>(count));
        return true;
    }
    // Nothing to read yet, or an interrupted read, leaves the stream open; a count of 0 is its
    // end, and other errors are treated the same way.
    return count < 0 && (errno == EAGAIN || errno == EINTR);
}

}  // namespace

ProgramResult runProgram(const std::string& path, const std::string& input,
                         const std::vector<std::string>& args, std::chrono::milliseconds timeout,
                         const std::string& workingDirectory) {
    ProgramResult result;
    int in, out, err;
    pid_t pid = spawn(path, args, workingDirectory, in, out, err);
    std::size_t written = 0;
    // With nothing to send, the child sees the end of its input at once.
    if (input.empty()) {
        close(in);
        in = -1;
    }
    auto deadline = Clock::now() + timeout;
    // The loop follows the output streams, not the process: input still unsent does not keep it
    // going once both have ended.
    while (out >= 0 || err >= 0) {
        std::vector<pollfd> fds;
        if (in >= 0) fds.push_back({in, POLLOUT, 0});
        if (out >= 0) fds.push_back({out, POLLIN, 0});
        if (err >= 0) fds.push_back({err, POLLIN, 0});
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // On timeout the output gathered so far is kept, and the killed child is still reaped
        // below.
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        poll(fds.data(), fds.size(), static_cast<int>(left.count()));
        for (const pollfd& p : fds) {
            // A hang-up without data also sets revents; drain then reads 0 bytes and the stream is
            // closed.
            if (p.revents == 0) continue;
            if (p.fd == in) {
                ssize_t count = write(in, input.data() + written, input.size() - written);
                if (count > 0) written += static_cast<std::size_t>(count);
                // When the child no longer reads (EPIPE), the rest of the input counts as written,
                // so the pipe is closed and its output is still collected.
                if (count < 0 && errno != EAGAIN) written = input.size();
                if (written == input.size()) {
                    close(in);
                    in = -1;
                }
            } else if (p.fd == out && !drain(out, result.out)) {
                close(out);
                out = -1;
            } else if (p.fd == err && !drain(err, result.err)) {
                close(err);
                err = -1;
            }
        }
    }
    // After a normal end just `in` can still be open here; after a timeout the others can be too.
    for (int fd : {in, out, err})
        if (fd >= 0) close(fd);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = exitStatus(status);
    return result;
}

std::vector<std::string> outputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // A last line without a line end still counts: "a\nb" and "a\nb\n" both give two lines.
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramSession::ProgramSession(const std::string& path, const std::string& workingDirectory) {
    pid_ = spawn(path, {}, workingDirectory, in_, out_, err_);
    fcntl(out_, F_SETFL, O_NONBLOCK);
    fcntl(err_, F_SETFL, O_NONBLOCK);
}

ProgramSession::~ProgramSession() {
    // status_ is set once wait has reaped the child. From then on the pid may belong to another
    // process, so it must not be signalled; otherwise the child is killed and reaped here.
    if (!status_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    for (int fd : {in_, out_, err_})
        if (fd >= 0) close(fd);
}

// Keeps trying until the whole text is in the pipe, polling up to 100 ms whenever it is full.
// Other errors drop the rest silently, and after closeInput nothing is sent.
void ProgramSession::send(const std::string& text) {
    std::size_t written = 0;
    while (in_ >= 0 && written < text.size()) {
        ssize_t count = write(in_, text.data() + written, text.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EAGAIN) {
            pollfd p{in_, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            break;
        }
    }
}

void ProgramSession::closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

// Waits once for output and reads each ready stream once. False means both streams have ended; a
// timeout still returns true, so callers must watch their own deadline.
bool ProgramSession::pump(std::chrono::milliseconds timeout) {
    std::vector<pollfd> fds;
    if (out_ >= 0) fds.push_back({out_, POLLIN, 0});
    if (err_ >= 0) fds.push_back({err_, POLLIN, 0});
    if (fds.empty()) return false;
    if (poll(fds.data(), fds.size(), static_cast<int>(timeout.count())) <= 0) return true;
    for (const pollfd& p : fds) {
        if (p.revents == 0) continue;
        if (p.fd == out_ && !drain(out_, pendingOut_)) {
            close(out_);
            out_ = -1;
        } else if (p.fd == err_ && !drain(err_, errText_)) {
            close(err_);
            err_ = -1;
        }
    }
    std::size_t newline;
    // Text after the last line end stays in pendingOut_: "ab\ncd" yields the line "ab" and keeps
    // "cd" until its line end arrives.
    while ((newline = pendingOut_.find('\n')) != std::string::npos) {
        lines_.push_back(pendingOut_.substr(0, newline));
        pendingOut_.erase(0, newline + 1);
    }
    return true;
}

std::optional<std::string> ProgramSession::readLine(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    // Lines already read are served first, even with a timeout of zero; pump runs when none is
    // left.
    while (nextLine_ == lines_.size()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !pump(left)) return std::nullopt;
    }
    return lines_[nextLine_++];
}

std::optional<std::string> ProgramSession::waitForLine(const std::string& prefix,
                                                       std::chrono::milliseconds timeout) {
    // One deadline covers all the lines skipped on the way. Skipped lines are consumed for
    // readLine but remain in lines().
    auto deadline = Clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        std::optional<std::string> line = readLine(left);
        if (!line) return std::nullopt;
        // rfind from position 0 can match just at the start of the line.
        if (line->rfind(prefix, 0) == 0) return line;
    }
}

std::optional<int> ProgramSession::wait(std::chrono::milliseconds timeout) {
    auto deadline = Clock::now() + timeout;
    while (!status_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = exitStatus(status);
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            // Storing the status makes a later wait return it at once and keeps the destructor
            // from signalling the pid again.
            status_ = exitStatus(status);
            return std::nullopt;
        }
        // Reading while waiting keeps the child from stalling on a full pipe, and the 20 ms cap
        // bounds how late its exit is noticed. Once both streams have ended pump returns
        // immediately, so the sleep prevents a busy loop.
        if (!pump(std::chrono::milliseconds(std::min<long>(left.count(), 20)))) usleep(10000);
    }
    // Output can still lie in the pipes after the exit; it is read until both streams end.
    while (pump(std::chrono::milliseconds(0)) && (out_ >= 0 || err_ >= 0)) {
    }
    return status_;
}

std::string ProgramSession::errors() {
    // A single pump without waiting, so this adds at most one chunk of standard error per call,
    // and may add lines of output too.
    pump(std::chrono::milliseconds(0));
    return errText_;
}

}  // namespace korvalen::test
