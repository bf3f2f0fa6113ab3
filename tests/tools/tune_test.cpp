// The tuner and the data generator as programs: the tuner writes the committed weights file
// byte for byte from the weights the program was built with, tunes on the sample data into a
// file of the same layout, and the generator's games read back as legal records, played with the
// network it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/full/training/training_data.h"
#include "support/network_files.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace {

using korvalen::test::fileContent;
using korvalen::test::outputLines;
using korvalen::test::runProgram;

const std::string WEIGHTS_FILE = KORVALEN_SOURCE_DIR "/src/engine/full/eval/evaluation_weights.h";
const std::string SAMPLE = KORVALEN_SOURCE_DIR "/tests/data/selfplay-sample.bin";

TEST(Tune, PrintsTheCommittedWeightsFile) {
    const korvalen::test::ProgramResult result = runProgram(KORVALEN_TUNE_BINARY, "", {"--print"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, fileContent(WEIGHTS_FILE));
}

TEST(Tune, WritesTunedWeightsInTheSameLayout) {
    const korvalen::test::TempFolder folder;
    const std::string written = folder / "weights.h";
    const korvalen::test::ProgramResult result = runProgram(
        KORVALEN_TUNE_BINARY, "", {"--epochs", "5", "--threads", "2", "--write", written, SAMPLE});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("K "), std::string::npos) << result.err;
    const std::vector<std::string> tuned = outputLines(fileContent(written));
    const std::vector<std::string> committed = outputLines(fileContent(WEIGHTS_FILE));
    ASSERT_EQ(tuned.size(), committed.size());
    for (std::size_t i = 0; i < tuned.size(); ++i) {
        // Comments and declarations are the same; only the numbers differ.
        if (committed[i].find('{') == std::string::npos ||
            committed[i].find("//") != std::string::npos) {
            EXPECT_EQ(tuned[i], committed[i]);
        }
    }
    EXPECT_TRUE(fileContent(written) != fileContent(WEIGHTS_FILE));
}

TEST(Tune, RefusesMissingArgumentsAndEmptyData) {
    EXPECT_EQ(runProgram(KORVALEN_TUNE_BINARY, "", {}).exitCode, 2);
    const korvalen::test::TempFolder folder;
    EXPECT_EQ(runProgram(KORVALEN_TUNE_BINARY, "", {folder / "missing.bin"}).exitCode, 1);
}

TEST(Datagen, WritesTheGamesItPlaysAsLegalRecords) {
    const korvalen::test::TempFolder folder;
    const std::string out = folder / "games.bin";
    const korvalen::test::ProgramResult result = runProgram(
        KORVALEN_DATAGEN_BINARY, "",
        {"--out", out, "--games", "2", "--nodes", "500", "--threads", "2", "--seed", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("done: 2 games"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("positions/s"), std::string::npos) << result.err;
    korvalen::engine::full::TrainingReader reader(out);
    int count = 0;
    for (korvalen::engine::full::TrainingRecord record; reader.next(record);)
        ++count;
    EXPECT_FALSE(reader.damaged());
    EXPECT_GT(count, 10);
    EXPECT_EQ(runProgram(KORVALEN_DATAGEN_BINARY, "", {"--games", "2"}).exitCode, 2);
}

// The games are played with the network the generator names, a file it reads as the engine does.
TEST(Datagen, PlaysWithTheNetworkItIsGivenAndRefusesAFileThatIsNone) {
    const korvalen::test::TempFolder folder;
    const std::vector<std::string> game = {"--out", folder / "games.bin", "--games", "1", "--nodes",
                                           "500"};
    std::vector<std::string> arguments = game;
    arguments.insert(arguments.end(), {"--network", korvalen::test::FIXTURE_NETWORK});
    const korvalen::test::ProgramResult named = runProgram(KORVALEN_DATAGEN_BINARY, "", arguments);
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(named.err.rfind("network " + korvalen::test::FIXTURE_NETWORK_NAME + "\n", 0), 0u)
        << named.err;
    arguments = game;
    arguments.insert(arguments.end(), {"--network", "/dev/zero"});
    const korvalen::test::ProgramResult refused =
        runProgram(KORVALEN_DATAGEN_BINARY, "", arguments);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "the network /dev/zero is not a regular file\n");
}

}  // namespace
