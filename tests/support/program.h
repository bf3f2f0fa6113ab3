#pragma once
// Runs the real binaries for black-box tests: either with a whole scripted standard input, or
// as an interactive session that sends lines and waits for answers.
#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace korvalen::test {

// How long a black-box test waits for an answer: generous, since sanitizer builds on a busy
// machine are slow.
inline constexpr std::chrono::seconds ANSWER{30};

struct ProgramResult {
    std::string out;
    std::string err;
    int exitCode = -1;  // the exit status, or 128 + signal number
    bool timedOut = false;
};

// Runs `path` with `args`, feeds it `input` and closes its standard input, and collects both
// output streams until it exits. The working directory is the repository root unless given.
ProgramResult runProgram(const std::string& path, const std::string& input,
                         const std::vector<std::string>& args = {},
                         std::chrono::milliseconds timeout = std::chrono::seconds(60),
                         const std::string& workingDirectory = "");

// The lines of a program's output, without their line ends.
std::vector<std::string> outputLines(const std::string& text);
// The whole content of a file; empty when it cannot be read.
std::string fileContent(const std::string& path);

class ProgramSession {
public:
    explicit ProgramSession(const std::string& path, const std::string& workingDirectory = "");
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    void send(const std::string& text);  // written as given: add "\n" yourself
    void closeInput();
    // The next complete line of standard output, or nothing when none arrives in time.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Reads lines until one starts with `prefix`; returns it, or nothing on timeout or exit.
    std::optional<std::string> waitForLine(const std::string& prefix,
                                           std::chrono::milliseconds timeout);
    // Waits for the process to end; its exit status, or nothing on timeout (then it is killed).
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // Every line read so far, and the bytes of standard error.
    const std::vector<std::string>& lines() const { return lines_; }
    std::string errors();
    pid_t pid() const { return pid_; }

private:
    bool pump(std::chrono::milliseconds timeout);
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string pendingOut_;
    std::string errText_;
    std::vector<std::string> lines_;
    std::size_t nextLine_ = 0;
    std::optional<int> status_;
};

}  // namespace korvalen::test
