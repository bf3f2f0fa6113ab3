// Every option the real program offers is documented: in the manual page's section of its
// protocol and in the README's table of options, so that an option added to the code alone is
// caught.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/program.h"

namespace korvalen {
namespace {

// The names of the options, each from its line of the answer, between `opening` and `closing`:
// `option name NAME type ...` under UCI, `feature option="NAME -TYPE ..."` under XBoard.
std::set<std::string> offeredOptions(const std::string& input, const std::string& opening,
                                     const std::string& closing) {
    const test::ProgramResult r = test::runProgram(KORVALEN_BINARY, input);
    std::set<std::string> names;
    for (const std::string& line : test::outputLines(r.out)) {
        const std::size_t end = line.find(closing, opening.size());
        if (line.rfind(opening, 0) == 0 && end != std::string::npos)
            names.insert(line.substr(opening.size(), end - opening.size()));
    }
    return names;
}

// The lines of the manual page's section under `heading` that set words in bold (.B, .BR, .BI),
// where it names the options.
std::string boldLinesOfSection(const std::string& heading) {
    const std::string page = test::fileContent(KORVALEN_SOURCE_DIR "/docs/korvalen.6");
    const std::size_t start = page.find(".SH " + heading + "\n");
    if (start == std::string::npos) return "";
    const std::size_t end = page.find("\n.SH ", start + 1);
    std::string bold;
    for (const std::string& line : test::outputLines(page.substr(start, end - start)))
        if (line.rfind(".B", 0) == 0) bold += line + "\n";
    return bold;
}

TEST(OptionPages, EveryUciOptionIsInTheManualPageAndTheReadmesTable) {
    const std::set<std::string> options = offeredOptions("uci\nquit\n", "option name ", " type ");
    ASSERT_GE(options.size(), 10u);
    const std::string page = boldLinesOfSection("UCI OPTIONS");
    const std::string readme = test::fileContent(KORVALEN_SOURCE_DIR "/README.md");
    for (const std::string& name : options) {
        EXPECT_NE(page.find(name), std::string::npos) << name << " is not in korvalen.6";
        EXPECT_NE(readme.find("\n| `" + name + "` |"), std::string::npos)
            << name << " is not in the README's table of options";
    }
}

TEST(OptionPages, EveryXBoardOptionIsInTheManualPage) {
    const std::set<std::string> options =
        offeredOptions("xboard\nprotover 2\nquit\n", "feature option=\"", " -");
    ASSERT_GE(options.size(), 5u);
    const std::string page = boldLinesOfSection("XBOARD OPTIONS");
    for (const std::string& name : options)
        EXPECT_NE(page.find(name), std::string::npos) << name << " is not in korvalen.6";
}

}  // namespace
}  // namespace korvalen
