// Every tool answers --help with its usage on standard output and status 0, as the program
// does, and a wrong argument with its usage on standard error and status 2.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/program.h"

namespace korvalen {
namespace {

// Read by plain search rather than std::regex, which draws GCC's maybe-uninitialized warning
// under the sanitizers.
bool isOptionCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Every "--name" of the text.
std::set<std::string> optionsNamed(const std::string& text) {
    std::set<std::string> names;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
        std::size_t end = at + 2;
        while (end < text.size() && isOptionCharacter(text[end]))
            ++end;
        if (end > at + 2) names.insert(text.substr(at, end - at));
        at = end;
    }
    return names;
}

const std::pair<const char*, const char*> TOOLS[] = {
    {KORVALEN_PERFT_BINARY, "usage: korvalen-perft "},
    {KORVALEN_BOOK_BINARY, "usage: korvalen-book "},
    {KORVALEN_BENCH_BINARY, "usage: korvalen-bench "},
    {KORVALEN_DATAGEN_BINARY, "usage: korvalen-datagen "},
    {KORVALEN_TUNE_BINARY, "usage: korvalen-tune "},
    {KORVALEN_TRAIN_BINARY, "usage: korvalen-train "},
};

TEST(Tools, HelpGoesToStandardOutputWithStatusZero) {
    for (const auto& [tool, usage] : TOOLS) {
        test::ProgramResult r = test::runProgram(tool, "", {"--help"});
        EXPECT_EQ(r.exitCode, 0) << tool;
        EXPECT_EQ(r.out.rfind(usage, 0), 0u) << tool << ": " << r.out;
        EXPECT_EQ(r.err, "") << tool;
    }
}

// The usage names the options; the lines after it must say what each one does, so that an
// option added to the usage alone is caught.
TEST(Tools, HelpExplainsEveryOptionOfItsUsage) {
    for (const auto& [tool, usage] : TOOLS) {
        const std::string help = test::runProgram(tool, "", {"--help"}).out;
        const std::size_t usageEnd = help.find("\n\n");
        ASSERT_NE(usageEnd, std::string::npos) << tool << ": no text after the usage\n" << help;
        const std::string usageText = help.substr(0, usageEnd);
        const std::string explanation = help.substr(usageEnd);
        const std::set<std::string> named = optionsNamed(usageText);
        const std::set<std::string> explained = optionsNamed(explanation);
        EXPECT_FALSE(named.empty()) << tool;
        for (const std::string& name : named)
            EXPECT_TRUE(explained.count(name)) << tool << " does not explain " << name;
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
