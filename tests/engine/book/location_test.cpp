// The program as installed: `cmake --install` into a prefix of its own, then the installed
// program started from a folder that has no book, and the book looked for in each place.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/book/location.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace korvalen {
namespace {

using namespace std::chrono_literals;

TEST(Install, PutsTheProgramsTheBookAndTheManualUnderThePrefixAndTheBookIsFound) {
    test::TempFolder prefix;
    test::TempFolder elsewhere;
    ASSERT_FALSE(prefix.path().empty());
    ASSERT_FALSE(elsewhere.path().empty());
    test::ProgramResult install = test::runProgram(
        KORVALEN_CMAKE, "", {"--install", KORVALEN_BUILD_DIR, "--prefix", prefix.path()}, 120s);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;

    for (const char* program : {"korvalen", "korvalen-perft", "korvalen-book", "korvalen-bench"}) {
        std::filesystem::path path = prefix / (std::string("bin/") + program);
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
        EXPECT_NE(std::filesystem::status(path).permissions() & std::filesystem::perms::owner_exec,
                  std::filesystem::perms::none)
            << path;
    }
    const std::string book = test::fileContent(prefix / "share/korvalen/book");
    EXPECT_FALSE(book.empty());
    EXPECT_EQ(book, test::fileContent(KORVALEN_SOURCE_DIR "/data/book"));
    const std::string manual = test::fileContent(prefix / "share/man/man6/korvalen.6");
    EXPECT_FALSE(manual.empty());
    EXPECT_EQ(manual, test::fileContent(KORVALEN_SOURCE_DIR "/docs/korvalen.6"));

    // From a folder without data/book the installed program plays from the installed book.
    test::ProgramResult r =
        test::runProgram(prefix / "bin/korvalen", "hc\ne2e4\nquit\n", {}, 60s, elsewhere.path());
    EXPECT_EQ(r.err, "[info] move c7c5 thought in 0 seconds\n");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(BookLocation, TheWorkingDirectoryFirstThenBesideTheProgramThenTheInstalledBook) {
    const std::vector<std::string> places = engine::book::bookCandidates();
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(places[0], "data/book");
    // This test program lives in the build's tests folder.
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path();
    EXPECT_EQ(places[1], (folder.parent_path() / "data/book").string());
    EXPECT_EQ(places[2], (folder / "data/book").string());
    EXPECT_EQ(places[3], (folder.parent_path() / "share/korvalen/book").string());
    EXPECT_TRUE(places[4].ends_with("/share/korvalen/book")) << places[4];
    EXPECT_EQ(places[4].front(), '/') << places[4];
}

}  // namespace
}  // namespace korvalen
