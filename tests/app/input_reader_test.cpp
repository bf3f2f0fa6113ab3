// The input reader that every front end shares: tokens and lines, whole whatever the chunks they
// arrive in, from a pipe or from a text.
#include "app/input_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace korvalen::app {
namespace {

// Writes the text into a pipe in pieces of `chunk` bytes from a thread of its own, and closes
// the pipe after it; the reader reads the other end.
class ChunkedPipe {
public:
    ChunkedPipe(std::string text, std::size_t chunk) {
        EXPECT_EQ(pipe(fds_), 0);
        writer_ = std::thread([this, text = std::move(text), chunk] {
            for (std::size_t at = 0; at < text.size(); at += chunk) {
                const std::size_t size = std::min(chunk, text.size() - at);
                if (write(fds_[1], text.data() + at, size) != static_cast<ssize_t>(size)) break;
            }
            close(fds_[1]);
        });
    }
    ~ChunkedPipe() {
        writer_.join();
        close(fds_[0]);
    }
    ChunkedPipe(const ChunkedPipe&) = delete;
    ChunkedPipe& operator=(const ChunkedPipe&) = delete;
    int readEnd() const { return fds_[0]; }

private:
    int fds_[2] = {-1, -1};
    std::thread writer_;
};

std::vector<std::string> allTokens(InputReader& input) {
    std::vector<std::string> tokens;
    for (std::string token; input.readToken(token);)
        tokens.push_back(token);
    return tokens;
}

std::vector<std::string> allLines(InputReader& input) {
    std::vector<std::string> lines;
    for (std::string line; input.readLine(line);)
        lines.push_back(line);
    return lines;
}

// A token or a line far longer than any chunk (the console once read such a token in time that
// grew with the square of its length) comes out whole, with what is around it.
TEST(InputReader, TokensAndLinesComeWholeWhateverTheChunks) {
    const std::string letters(3'000'000, 'a');
    struct Case {
        std::string text;
        std::size_t chunk;
        std::vector<std::string> tokens;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hh\nabc def\nquit", 1, {"hh", "abc", "def", "quit"}, {"hh", "abc def", "quit"}},
        {"hh\nabc def\nquit", 7, {"hh", "abc", "def", "quit"}, {"hh", "abc def", "quit"}},
        {"hh\n" + letters + "\nquit\n", 4096, {"hh", letters, "quit"}, {"hh", letters, "quit"}},
        {"hh " + letters + " quit", 100000, {"hh", letters, "quit"}, {"hh " + letters + " quit"}},
    };
    for (const Case& c : cases) {
        {
            ChunkedPipe pipe(c.text, c.chunk);
            InputReader input(pipe.readEnd());
            EXPECT_EQ(allTokens(input), c.tokens) << c.chunk;
        }
        ChunkedPipe pipe(c.text, c.chunk);
        InputReader input(pipe.readEnd());
        EXPECT_EQ(allLines(input), c.lines) << c.chunk;
    }
}

// What has been read is dropped from the buffer as reading goes on; the offsets into the whole
// input stay right across it.
TEST(InputReader, OffsetsCountEveryByteThroughTheDroppedOnes) {
    std::string text;
    std::vector<std::size_t> ends;  // where each token ends in the input
    for (int i = 0; i < 20000; ++i) {
        text += (i % 1000 == 0 ? std::string(50'000, 'k') : "e2e4") + (i % 7 == 0 ? "\n" : " ");
        ends.push_back(text.size() - 1);
    }
    ChunkedPipe pipe(text, 3000);
    InputReader input(pipe.readEnd());
    std::string token;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        ASSERT_TRUE(input.readToken(token)) << i;
        ASSERT_EQ(input.position(), ends[i]) << i;
        ASSERT_LE(input.position(), input.received()) << i;
    }
    EXPECT_FALSE(input.readToken(token));
    EXPECT_EQ(input.received(), text.size());
}

// A word is found among the tokens that arrived whatever pieces they came in, and a token being
// typed that is already longer than the word is passed over without being taken for it.
TEST(InputReader, ArrivedFindsAWordThatCameInPieces) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    InputReader input(fds[0]);
    std::size_t from = 0;
    // Each piece is smaller than a pipe holds, and each call takes in all that arrived.
    const std::string pieces[] = {"e2e4 qu", "it", "x " + std::string(30'000, 'q'), "quit",
                                  " quit\n"};
    const bool found[] = {false, false, false, false, true};
    for (std::size_t i = 0; i < std::size(pieces); ++i) {
        ASSERT_EQ(write(fds[1], pieces[i].data(), pieces[i].size()),
                  static_cast<ssize_t>(pieces[i].size()));
        EXPECT_EQ(input.arrived(from, "quit"), found[i]) << i;
    }
    // Nothing was taken: the tokens are all still there.
    std::string token;
    ASSERT_TRUE(input.readToken(token));
    EXPECT_EQ(token, "e2e4");
    ASSERT_TRUE(input.readToken(token));
    EXPECT_EQ(token, "quitx");
    close(fds[1]);
    close(fds[0]);
}

TEST(InputReader, TokensAndLinesMixAndLineEndsAreDropped) {
    InputReader input(std::string("  xboard \r\nprotover 2\r\n\n\tlast line"));
    std::string text;
    ASSERT_TRUE(input.readToken(text));
    EXPECT_EQ(text, "xboard");
    // The rest of the token's line, its blank and carriage return left out.
    ASSERT_TRUE(input.readLine(text));
    EXPECT_EQ(text, " ");
    EXPECT_EQ(allLines(input), (std::vector<std::string>{"protover 2", "", "\tlast line"}));
    EXPECT_FALSE(input.readToken(text));
    EXPECT_TRUE(input.lineAvailable());  // the end of input counts as available
}

TEST(InputReader, ALineIsAvailableOnlyOnceItsEndHasArrived) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    InputReader input(fds[0]);
    EXPECT_FALSE(input.lineAvailable());
    ASSERT_EQ(write(fds[1], "isre", 4), 4);
    EXPECT_FALSE(input.lineAvailable());
    ASSERT_EQ(write(fds[1], "ady\nst", 6), 6);
    EXPECT_TRUE(input.lineAvailable());
    std::string line;
    ASSERT_TRUE(input.readLine(line));
    EXPECT_EQ(line, "isready");
    EXPECT_FALSE(input.lineAvailable());
    close(fds[1]);
    EXPECT_TRUE(input.lineAvailable());
    ASSERT_TRUE(input.readLine(line));
    EXPECT_EQ(line, "st");
    EXPECT_FALSE(input.readLine(line));
    close(fds[0]);
}

}  // namespace
}  // namespace korvalen::app
