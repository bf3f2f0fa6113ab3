// Every tool answers --help with its usage on standard output and status 0, as the program
// does, and a wrong argument with its usage on standard error and status 2.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/program.h"

namespace korvalen {
namespace {

TEST(Tools, HelpGoesToStandardOutputWithStatusZero) {
    const std::pair<const char*, const char*> tools[] = {
        {KORVALEN_PERFT_BINARY, "usage: korvalen-perft "},
        {KORVALEN_BOOK_BINARY, "usage: korvalen-book "},
        {KORVALEN_BENCH_BINARY, "usage: korvalen-bench "},
        {KORVALEN_DATAGEN_BINARY, "usage: korvalen-datagen "},
        {KORVALEN_TRAIN_BINARY, "usage: korvalen-train "},
    };
    for (const auto& [tool, usage] : tools) {
        test::ProgramResult r = test::runProgram(tool, "", {"--help"});
        EXPECT_EQ(r.exitCode, 0) << tool;
        EXPECT_EQ(r.out.rfind(usage, 0), 0u) << tool << ": " << r.out;
        EXPECT_EQ(r.err, "") << tool;
    }
}

// An argument a tool cannot use gets its usage on standard error and status 2, never a guess
// (korvalen-bench --clear abc once timed a table of 1 MB).
TEST(Tools, AWrongArgumentGetsTheUsageOnStandardErrorWithStatusTwo) {
    const struct {
        const char* tool;
        std::vector<std::string> arguments;
        const char* usage;
    } cases[] = {
        {KORVALEN_BENCH_BINARY, {"--clear", "abc"}, "usage: korvalen-bench "},
        {KORVALEN_BENCH_BINARY, {"--clear", "0"}, "usage: korvalen-bench "},
        {KORVALEN_BENCH_BINARY, {"--clear", "-5"}, "usage: korvalen-bench "},
        {KORVALEN_BENCH_BINARY, {"--clear", "1", "lots"}, "usage: korvalen-bench "},
        {KORVALEN_BENCH_BINARY, {"--threads", "0"}, "usage: korvalen-bench "},
        {KORVALEN_BENCH_BINARY, {"1"}, "usage: korvalen-bench "},
        {KORVALEN_BOOK_BINARY, {"export"}, "usage: korvalen-book "},
    };
    for (const auto& c : cases) {
        test::ProgramResult r = test::runProgram(c.tool, "", c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.tool << " " << c.arguments.front();
        EXPECT_EQ(r.err.rfind(c.usage, 0), 0u) << c.tool << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.tool;
    }
}

}  // namespace
}  // namespace korvalen
