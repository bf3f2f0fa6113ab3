// The data store: where it is, its new files, and the manifest's lines.
#include "datagen/store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/temp_folder.h"

namespace korvalen::datagen {
namespace {

// Checks the store's functions directly, without starting a program. The folder rule takes its
// environment values as arguments, so the cases need not touch the real environment. The file and
// manifest tests work in temporary folders with a fixed time, which makes names and dates exact,
// and they also check that failure is reported through the return value.
TEST(Store, FolderComesFromTheOptionThenTheEnvironment) {
    struct Case {
        std::string option;
        const char* store;
        const char* xdg;
        const char* home;
        std::string folder;
    };
    // The option and the store variable are used as they stand, while the other two get a
    // subfolder appended. The fourth row shows that an empty variable counts as unset, and the
    // last that no source at all gives an empty folder.
    const std::vector<Case> cases = {
        {"given", "store", "xdg", "home", "given"},
        {"", "store", "xdg", "home", "store"},
        {"", nullptr, "xdg", "home", "xdg/korvalen/training"},
        {"", "", "", "home", "home/.cache/korvalen/training"},
        {"", nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(storeFolder(c.option, c.store, c.xdg, c.home), c.folder) << c.folder;
}

// The second makeStoreFolder call finds the folder already there and must still succeed. Both data
// files ask for the same second and seed; the first call leaves its file on disk, so the second
// has to take the suffix -2.
TEST(Store, MakesItsFolderAndNeverReusesAFileName) {
    const test::TempFolder temp;
    const std::string folder = temp / "cache/korvalen/training";
    std::string problem;
    ASSERT_TRUE(makeStoreFolder(folder, problem)) << problem;
    ASSERT_TRUE(makeStoreFolder(folder, problem)) << problem;
    const std::time_t now = 1735700000;  // 2025-01-01T02:53:20Z
    const std::optional<std::string> first = createDataFile(folder, now, 101);
    const std::optional<std::string> second = createDataFile(folder, now, 101);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, "20250101-025320-s101.bin");
    EXPECT_EQ(*second, "20250101-025320-s101-2.bin");
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + *second));

    // A regular file stands where the folder should be, so the call must fail and fill in problem.
    std::ofstream(temp / "file") << "x";
    EXPECT_FALSE(makeStoreFolder(temp / "file", problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(createDataFile(temp / "missing", now, 1));
}

TEST(Store, ManifestLinesAreJsonAppendedInOrder) {
    ManifestEntry entry;
    entry.file = "20250101-025320-s101.bin";
    entry.build = "12efd4c";
    entry.network = "09e985727f5e";
    // The quotes and the backslash must come out escaped, or the manifest line would not be valid
    // JSON.
    entry.networkName = "nets/\"new\"\\5.nnue";
    entry.nodes = 5000;
    entry.starts = "random:4,book:3,960:3";
    entry.randomPlies = 8;
    entry.seed = 101;
    entry.threads = 10;
    entry.games = 3;
    entry.positions = 300;
    entry.quiet = 200;
    entry.duplicates = 2;
    entry.date = 1735700000;
    entry.seconds = 12.3;
    // Made while interrupted is still false; the later change to entry affects the second line
    // alone.
    const std::string line = manifestLine(entry);
    EXPECT_EQ(line,
              "{\"file\": \"20250101-025320-s101.bin\", \"build\": \"12efd4c\", "
              "\"network\": \"09e985727f5e\", \"network_name\": \"nets/\\\"new\\\"\\\\5.nnue\", "
              "\"nodes\": 5000, \"starts\": \"random:4,book:3,960:3\", \"random_plies\": 8, "
              "\"seed\": 101, "
              "\"threads\": 10, \"games\": 3, \"positions\": 300, \"quiet\": 200, "
              "\"duplicates\": 2, \"date\": \"2025-01-01T02:53:20Z\", \"seconds\": 12.3, "
              "\"interrupted\": false}\n");

    const test::TempFolder temp;
    std::string problem;
    entry.interrupted = true;
    ASSERT_TRUE(appendManifestLine(temp.path(), line, problem)) << problem;
    ASSERT_TRUE(appendManifestLine(temp.path(), manifestLine(entry), problem)) << problem;
    const std::vector<std::string> lines =
        test::outputLines(test::fileContent(temp / MANIFEST_NAME));
    ASSERT_EQ(lines.size(), 2u);
    // outputLines drops the line end, so it is put back before comparing with the written text.
    EXPECT_EQ(lines[0] + "\n", line);
    EXPECT_NE(lines[1].find("\"interrupted\": true}"), std::string::npos);
    // Appending does not create a missing folder; it returns false.
    EXPECT_FALSE(appendManifestLine(temp / "missing", line, problem));
}

}  // namespace
}  // namespace korvalen::datagen
