// Every tool answers --help with its usage on standard output and status 0, as the program
// does.
#include <gtest/gtest.h>

#include <utility>

#include "support/program.h"

namespace korvalen {
namespace {

TEST(Tools, HelpGoesToStandardOutputWithStatusZero) {
    const std::pair<const char*, const char*> tools[] = {
        {KORVALEN_PERFT_BINARY, "usage: korvalen-perft "},
        {KORVALEN_BOOK_BINARY, "usage: korvalen-book "},
        {KORVALEN_BENCH_BINARY, "usage: korvalen-bench "},
        {KORVALEN_TRAIN_BINARY, "usage: korvalen-train "},
    };
    for (const auto& [tool, usage] : tools) {
        test::ProgramResult r = test::runProgram(tool, "", {"--help"});
        EXPECT_EQ(r.exitCode, 0) << tool;
        EXPECT_EQ(r.out.rfind(usage, 0), 0u) << tool << ": " << r.out;
        EXPECT_EQ(r.err, "") << tool;
    }
}

}  // namespace
}  // namespace korvalen
