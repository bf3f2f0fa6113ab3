// korvalen-datagen as a program: a run into the store writes a file and the manifest line
// that tells it truly (the network file it played with too), writes no position twice, records
// a run cut short by a signal, and fails with a message and status 1 where it cannot write or
// cannot start a game; with endgame tables, games end at the positions they know.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datagen/store.h"
#include "engine/full/nnue/built_in_network.h"
#include "engine/full/training/training_data.h"
#include "logic/board.h"
#include "support/network_files.h"
#include "support/program.h"
#include "support/syzygy_oracle.h"
#include "support/temp_folder.h"

namespace korvalen::datagen {
namespace {

namespace fs = std::filesystem;
namespace full = engine::full;
using test::runProgram;

// The build passes in the path of the program as a macro. The tests start it as a process of its
// own, so they see only its exit status, its error output and its files.
const std::string DATAGEN = KORVALEN_DATAGEN_BINARY;
using test::FIXTURE_NETWORK;

// Reads the file to its end and hands back all the records in the order they were written.
std::vector<full::TrainingRecord> readAll(const std::string& path) {
    full::TrainingReader reader(path);
    std::vector<full::TrainingRecord> records;
    for (full::TrainingRecord record; reader.next(record);)
        records.push_back(record);
    // The loop above stops in the same way at a damaged record as at the end of the file, so only
    // this check tells the two apart. It does not end the test, and the records read so far are
    // still returned.
    EXPECT_FALSE(reader.damaged()) << path;
    return records;
}

// The value of a field of a manifest line, as its text: a number, true or false, or a string
// without its quotes.
std::string field(const std::string& line, const std::string& name) {
    // The closing quote and the colon belong to the key, so asking for "network" does not find
    // "network_name".
    const std::string key = "\"" + name + "\": ";
    const std::size_t at = line.find(key);
    // A field that is absent gives an empty text, which then fails the comparison with the
    // expected value.
    if (at == std::string::npos) return "";
    std::size_t begin = at + key.size();
    // A string runs to the next quote, so commas inside it, as in a mix of starts, stay part of
    // the value. For "test-build" the closing quote stands 11 characters after the opening one,
    // and 10 characters are taken. Escaped quotes are not understood.
    if (line[begin] == '"') return line.substr(begin + 1, line.find('"', begin + 1) - begin - 1);
    // A bare value ends at the comma before the next field or at the brace that closes the line.
    return line.substr(begin, line.find_first_of(",}", begin) - begin);
}

std::vector<std::string> manifestLines(const std::string& folder) {
    return test::outputLines(test::fileContent(folder + "/" + MANIFEST_NAME));
}

// The line tells the file's positions and quiet positions as they are in it.
void expectLineTellsTheFile(const std::string& folder, const std::string& line) {
    // The line names the file relative to the store folder, so the two are joined before reading.
    const std::vector<full::TrainingRecord> records = readAll(folder + "/" + field(line, "file"));
    std::size_t quiet = 0;
    for (const full::TrainingRecord& record : records)
        quiet += record.isQuiet() ? 1 : 0;
    EXPECT_EQ(field(line, "positions"), std::to_string(records.size())) << line;
    EXPECT_EQ(field(line, "quiet"), std::to_string(quiet)) << line;
    // Without this an empty file with a line of zeros would pass both comparisons above.
    EXPECT_GT(records.size(), 0u) << line;
}

TEST(DatagenRun, StoreRunWritesAFileItsManifestLineTellsTruly) {
    const test::TempFolder folder;
    const std::string store = folder / "store";
    const test::ProgramResult result = runProgram(
        DATAGEN, "",
        {"--store-dir", store, "--games", "6", "--nodes", "300", "--threads", "2", "--seed", "9",
         "--starts", "random:1,book:1,960:1", "--build-id", "test-build"});
    // The checks below read what the run left in the store, so they make sense only after a run
    // that succeeded.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("done: 6 games"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("ratio "), std::string::npos) << result.err;
    const std::vector<std::string> lines = manifestLines(store);
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines.front();
    expectLineTellsTheFile(store, line);
    // These values are either given on the command line above or follow from it: without --network
    // the program plays with the built-in network, and a run that reaches its number of games is
    // not interrupted.
    const std::map<std::string, std::string> expected = {
        {"build", "test-build"},
        {"network", full::builtInNetwork()->name},
        {"network_name", "built-in"},
        {"nodes", "300"},
        {"starts", "random:1,book:1,960:1"},
        {"seed", "9"},
        {"threads", "2"},
        {"games", "6"},
        {"interrupted", "false"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(field(line, name), value) << name << " in " << line;
    // The date changes from run to run, so only its length is compared.
    EXPECT_EQ(field(line, "date").size(), 20u) << line;
}

TEST(DatagenRun, WritesNoPositionTwiceAndChess960RecordsReadBack) {
    const test::TempFolder folder;
    const std::string out = folder / "games.bin";
    // Without random plies every game from the initial position begins alike.
    const test::ProgramResult result =
        runProgram(DATAGEN, "",
                   {"--out", out, "--games", "12", "--nodes", "200", "--random-plies", "0",
                    "--starts", "random:1,960:1", "--seed", "4"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The run must have met duplicates, or the check for repeats below would say nothing about
    // dropping them. The comma and the space before the zero keep a count such as 10 from
    // matching.
    EXPECT_EQ(result.err.find(", 0 duplicates dropped"), std::string::npos) << result.err;
    std::set<std::string> seen;
    int chess960Castling = 0;
    for (const full::TrainingRecord& record : readAll(out)) {
        const std::string fen = full::recordFen(record);
        // The insertion reports false for a text that is already in the set, which is how a
        // position written twice shows up.
        EXPECT_TRUE(seen.insert(fen).second) << fen;
        std::string error;
        // The last argument has the FEN read by Chess960 rules. Without it, castling rights of a
        // king or rook away from the usual squares could not be relied on to read back.
        const std::unique_ptr<logic::Board> board(
            logic::Board::fromFen(fen, nullptr, nullptr, &error, true));
        ASSERT_TRUE(board) << fen << ": " << error;
        // Square 4 is e1, where the king stands in ordinary chess. The low two castling bits are
        // white's, so a record counts when white may still castle with a king elsewhere, such as
        // on g1. A Chess960 start with the king on e1 is left out, as it does not show the
        // difference.
        const bool kingAtHome = record.board[4] == full::makePiece(full::WHITE_SIDE, full::KING);
        chess960Castling += (record.castling & 3) != 0 && !kingAtHome ? 1 : 0;
    }
    // At least one such record has to be there, or the reading back above would not have covered
    // Chess960 castling.
    EXPECT_GT(chess960Castling, 0);
}

TEST(DatagenRun, StoreComesFromTheEnvironmentAndASignalEndsTheRunRecorded) {
    const test::TempFolder folder;
    const std::string store = folder / "store";
    // The shell gives the program its environment and becomes it.
    test::ProgramSession session("/bin/sh");
    // Because of exec, the process keeps the shell's id, so the signal sent below reaches the
    // generator and not a shell around it. The number of positions is far beyond what the test
    // waits for, which leaves the signal to end the run.
    session.send("exec env " + std::string(STORE_VARIABLE) + "=" + store + " " + DATAGEN +
                 " --store --positions 100000000 --nodes 300 --threads 2\n");
    // Until the first records are on the disk.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The store may not exist yet when this is first called. With the error code passed in, the
    // iterator is then simply at its end instead of throwing, and the answer is false.
    const auto written = [&] {
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::directory_iterator(store, ignored))
            if (entry.path().extension() == ".bin" && entry.file_size(ignored) > 0) return true;
        return false;
    };
    while (!written() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The wait above also ends at its deadline, so the condition is asked once more, and a run
    // that wrote nothing fails here with its error output.
    ASSERT_TRUE(written()) << session.errors();
    kill(session.pid(), SIGTERM);
    const std::optional<int> status = session.wait(std::chrono::seconds(60));
    // Status 0 means that the program caught the signal and finished in good order. An empty
    // optional does not equal 0 either, so a missing status fails as well.
    ASSERT_EQ(status, 0) << session.errors();
    EXPECT_NE(session.errors().find("interrupted: "), std::string::npos) << session.errors();
    const std::vector<std::string> lines = manifestLines(store);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(field(lines[0], "interrupted"), "true");
    // The counts must match the file even though the run stopped at an arbitrary point, so the
    // line has to be written from what really reached the disk.
    expectLineTellsTheFile(store, lines[0]);
}

TEST(DatagenRun, TheManifestNamesTheNetworkFileItPlayedWith) {
    const test::TempFolder folder;
    const std::string store = folder / "store";
    const test::ProgramResult result = runProgram(
        DATAGEN, "",
        {"--store-dir", store, "--games", "1", "--nodes", "300", "--network", FIXTURE_NETWORK});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = manifestLines(store);
    ASSERT_EQ(lines.size(), 1u);
    // The two fields differ: one holds the network's own name, the other the path just as the
    // command line gave it.
    EXPECT_EQ(field(lines[0], "network"), test::FIXTURE_NETWORK_NAME);
    EXPECT_EQ(field(lines[0], "network_name"), FIXTURE_NETWORK);
}

TEST(DatagenRun, AWriteErrorFailsTheRun) {
    // This Linux device can be opened, but each write to it fails as if the disk were full.
    // Systems without it skip the test.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const test::ProgramResult result =
        runProgram(DATAGEN, "", {"--out", "/dev/full", "--games", "2", "--nodes", "300"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("write error on /dev/full"), std::string::npos) << result.err;
    // A run that lost its records must not report itself as finished.
    EXPECT_EQ(result.err.find("done:"), std::string::npos) << result.err;
}

TEST(DatagenRun, OpeningsThatStartNoGameFailTheRun) {
    // Each case leaves the program without a usable opening in another way: no lines at all, lines
    // that are unreadable or already over, and legal positions whose games yield no records.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"empty", ""},
        {"unreadable, mated and stalemated",
         "no position\n7k/6Q1/6K1/8/8/8/8/8 b - -\n"
         "7k/8/6QK/8/8/8/8/8 b - -\n"},
        // Legal, but so one-sided that every game is dropped before its first record.
        {"won already", "k7/8/8/8/8/8/8/1QQQK3 w - -\n7k/8/8/8/8/8/8/KRRR4 b - -\n"},
    };
    for (const auto& [what, content] : files) {
        const test::TempFolder folder;
        const std::string epd = folder / "openings.epd";
        std::ofstream(epd) << content;
        // With no random plies the openings are played just as they stand, so chance cannot turn
        // one of them into a playable start.
        const test::ProgramResult result =
            runProgram(DATAGEN, "",
                       {"--out", folder / "games.bin", "--games", "5", "--nodes", "100",
                        "--random-plies", "0", "--openings", epd},
                       std::chrono::seconds(120));
        // A program that kept looking for an opening would never end by itself. The limit of two
        // minutes turns that into a failure instead of a test that hangs.
        EXPECT_FALSE(result.timedOut) << what;
        EXPECT_EQ(result.exitCode, 1) << what << ": " << result.err;
        EXPECT_NE(result.err.find("no playable opening in " + epd), std::string::npos)
            << what << ": " << result.err;
    }
}

// A game that reaches the tables right after a capture ends there, with their result: here the
// rook takes the pawn into a drawn KRvKR, which the score alone would play on for long.
TEST(DatagenRun, TheTablesEndTheGamesAtThePositionsTheyKnow) {
    const test::TempFolder folder;
    const std::string epd = folder / "openings.epd";
    // Five men stand on the board, and the rook on d1 can take the pawn on d5, which leaves four.
    std::ofstream(epd) << "r7/4k3/8/3p4/8/8/4K3/3R4 w - -\n";
    // Plays the same opening with or without the tables, each into a file of its own, so that the
    // two games can be compared by length.
    const auto played = [&](bool tables) {
        const std::string out = folder / (tables ? "tables.bin" : "plain.bin");
        std::vector<std::string> args = {"--out",          out, "--games",    "1", "--nodes", "500",
                                         "--random-plies", "0", "--openings", epd};
        if (tables) args.insert(args.end(), {"--syzygy", test::SYZYGY_FOLDER});
        const test::ProgramResult result = runProgram(DATAGEN, "", args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        if (tables) {
            // Thirty-five is the number of tables for three and four men together. The start with
            // its five men is therefore not covered, and the game can be ended only after a
            // capture.
            EXPECT_NE(result.err.find("Found 35 tablebases (35 with DTZ)\n"), std::string::npos)
                << result.err;
            EXPECT_NE(result.err.find("by tables 1"), std::string::npos) << result.err;
        }
        return readAll(out);
    };
    const std::vector<full::TrainingRecord> adjudicated = played(true);
    ASSERT_FALSE(adjudicated.empty());
    // A draw is 0 from either side's view, so the side to move needs no attention here.
    for (const full::TrainingRecord& record : adjudicated)
        EXPECT_EQ(record.result, 0);
    EXPECT_LT(adjudicated.size(), played(false).size());
}

// Status 2 with the usage text marks a command line that was refused, as opposed to status 1 for a
// run that failed.
TEST(DatagenRun, RefusesCommandLinesThatAreNone) {
    // In order: no output is named, two outputs are named, --append goes with the store, nothing
    // says when to stop, a weight is zero, openings are wanted without a file, a file is given
    // that the mix does not use, and an option is unknown.
    const std::vector<std::vector<std::string>> commandLines = {
        {"--games", "2"},
        {"--out", "x.bin", "--store", "--games", "2"},
        {"--store", "--append", "--games", "2"},
        {"--out", "x.bin"},
        {"--out", "x.bin", "--games", "2", "--starts", "random:0"},
        {"--out", "x.bin", "--games", "2", "--starts", "openings"},
        {"--out", "x.bin", "--games", "2", "--starts", "book", "--openings", "a.epd"},
        {"--out", "x.bin", "--games", "2", "--bogus", "1"},
    };
    for (const std::vector<std::string>& args : commandLines) {
        const test::ProgramResult result = runProgram(DATAGEN, "", args);
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_NE(result.err.find("usage: korvalen-datagen"), std::string::npos) << args.back();
    }
}

}  // namespace
}  // namespace korvalen::datagen
