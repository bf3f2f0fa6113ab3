// tools/datagen/store.py over a store that korvalen-datagen wrote: it lists the recorded files
// and those the manifest does not know, records a file made by hand with the counts it reads
// from the file, refuses a file twice, an unfinished one or one outside the store, and gives
// the trainer the paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datagen/store.h"
#include "engine/full/training/training_data.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace korvalen::datagen {
namespace {

namespace fs = std::filesystem;
namespace full = engine::full;
using test::ProgramResult;
using test::runProgram;

// SetUp has korvalen-datagen fill a fresh store, so each test starts with one generated file and
// its manifest line. The tests then run the Python script as a separate process through script()
// and judge it by exit status, printed text and the manifest read back from disk. Files made by
// hand come from writeRecords, and adoptArgs builds the command that records them. The store lasts
// from one script call to the next, so order matters: a file has to be adopted before a second
// adoption can be refused.
const std::string SCRIPT = KORVALEN_SOURCE_DIR "/tools/datagen/store.py";

// A Python 3 on the search path; empty when there is none.
std::string python() {
    // getenv gives null when PATH is unset, and a string must not be built from null; the empty
    // text makes the loop run zero times.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = folder + "/python3";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

class StoreScript : public ::testing::Test {
protected:
    void SetUp() override {
        interpreter_ = python();
        // A skip or a failed assertion in SetUp keeps the test body from running, so the bodies
        // can rely on an interpreter and a filled store.
        if (interpreter_.empty()) GTEST_SKIP() << "no python3 on the search path";
        const ProgramResult made =
            runProgram(KORVALEN_DATAGEN_BINARY, "",
                       {"--store-dir", store_, "--games", "2", "--nodes", "300", "--seed", "5"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    ProgramResult script(std::vector<std::string> args) {
        // The store option goes before the subcommand: {"list"} becomes the script, --store, the
        // folder, list.
        args.insert(args.begin(), {SCRIPT, "--store", store_});
        return runProgram(interpreter_, "", args);
    }

    // A file of `count` records, every other one quiet.
    void writeRecords(const std::string& path, int count) {
        full::TrainingWriter writer(path, false);
        for (int i = 0; i < count; ++i) {
            full::TrainingRecord record;
            record.board[0] = full::makePiece(full::WHITE_SIDE, full::KING);
            // The black king stands one square lower in each record, so the boards differ. At i =
            // 63 it would replace the white king on square 0, so count must not exceed 63.
            record.board[63 - i] = full::makePiece(full::BLACK_SIDE, full::KING);
            // With count 5 the records 0, 2 and 4 stay unflagged, which gives the 3 quiet ones
            // expected below.
            record.flags = i % 2 == 0 ? 0 : full::FLAG_CAPTURE;
            ASSERT_TRUE(writer.write(record));
        }
        ASSERT_TRUE(writer.close());
    }

    const std::vector<std::string> adoptArgs(const std::string& file) {
        return {"adopt",   file,   "--build",  "12efd4c",  "--network", "09e985727f5e",
                "--nodes", "5000", "--starts", "random:1", "--seed",    "101"};
    }

    std::string interpreter_;
    test::TempFolder temp_;
    // Declared after temp_ because members are initialised in declaration order and this one is
    // built from it.
    std::string store_ = temp_ / "store";
};

TEST_F(StoreScript, ListsAndRecordsFilesMadeByHand) {
    const std::string hand = store_ + "/by-hand.bin";
    writeRecords(hand, 5);
    const ProgramResult before = script({"list"});
    ASSERT_EQ(before.exitCode, 0) << before.err;
    EXPECT_NE(before.out.find("by-hand.bin: not in the manifest"), std::string::npos) << before.out;
    // The total leaves out the unrecorded file: two data files are in the folder, one is counted.
    EXPECT_NE(before.out.find("total: 1 files"), std::string::npos) << before.out;

    const ProgramResult adopted = script(adoptArgs(hand));
    ASSERT_EQ(adopted.exitCode, 0) << adopted.err;
    EXPECT_EQ(adopted.out, "by-hand.bin: 5 positions, 3 quiet, recorded\n");
    const std::vector<std::string> lines =
        test::outputLines(test::fileContent(store_ + "/" + MANIFEST_NAME));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find("\"file\": \"by-hand.bin\", \"build\": \"12efd4c\", "
                            "\"network\": \"09e985727f5e\""),
              std::string::npos)
        << lines[1];

    const ProgramResult after = script({"list"});
    EXPECT_EQ(after.out.find("not in the manifest"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find("total: 2 files"), std::string::npos) << after.out;
    const ProgramResult paths = script({"paths"});
    ASSERT_EQ(paths.exitCode, 0) << paths.err;
    const std::vector<std::string> listed = test::outputLines(paths.out);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1], hand);
    // The generated file was played at 300 nodes and the adopted one is recorded with 5000, so the
    // filter leaves one path.
    EXPECT_EQ(test::outputLines(script({"paths", "--nodes", "300"}).out).size(), 1u);
    const ProgramResult stats = script({"stats"});
    EXPECT_NE(stats.out.find("network 09e985727f5e, 5000 nodes: 1 files, 0 games, 5 positions, "
                             "3 quiet"),
              std::string::npos)
        << stats.out;
}

TEST_F(StoreScript, RefusesFilesItCannotRecordTruly) {
    const std::string hand = store_ + "/by-hand.bin";
    writeRecords(hand, 3);
    ASSERT_EQ(script(adoptArgs(hand)).exitCode, 0);
    // Its records are whole, so its place outside the store is the ground for refusal.
    const std::string outside = temp_ / "outside.bin";
    writeRecords(outside, 3);
    const std::string partial = store_ + "/partial.bin";
    writeRecords(partial, 3);
    // Three stray bytes leave an incomplete fourth record. The temporary stream closes at the end
    // of the statement, before the script reads the file.
    std::ofstream(partial, std::ios::binary | std::ios::app) << "xyz";
    for (const std::string& file : {hand, outside, partial}) {
        const ProgramResult refused = script(adoptArgs(file));
        EXPECT_NE(refused.exitCode, 0) << file;
        EXPECT_FALSE(refused.err.empty()) << file;
    }
    // The generated file's line and the first adoption's; the three refusals added nothing.
    EXPECT_EQ(test::outputLines(test::fileContent(store_ + "/" + MANIFEST_NAME)).size(), 2u);
    // A recorded file that grew since its line is told.
    std::ofstream(hand, std::ios::binary | std::ios::app) << std::string(32, '\0');
    // The 32 zero bytes make exactly one more record, hence 4 against 3.
    EXPECT_NE(script({"list"}).out.find("holds 4 records, its line says 3"), std::string::npos);
}

}  // namespace
}  // namespace korvalen::datagen
