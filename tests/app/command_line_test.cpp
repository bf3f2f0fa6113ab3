// The program's arguments, given to the real binary: --help and --version on standard output,
// a wrong argument refused on standard error, bench ending in its signature and rate, and no
// argument at all the console as ever.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/program.h"

namespace korvalen {
namespace {

using namespace std::chrono_literals;

const char* const USAGE_LINE =
    "usage: korvalen [--help | --version | bench [DEPTH] | analyse GAME.pgn [OPTIONS]]\n";

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    test::ProgramResult help = test::runProgram(KORVALEN_BINARY, "", {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind(USAGE_LINE, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("bench [DEPTH]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("analyse GAME.pgn [--time MS] [--depth N] [--out FILE]"),
              std::string::npos)
        << help.out;
    EXPECT_EQ(help.err, "");
    test::ProgramResult version = test::runProgram(KORVALEN_BINARY, "", {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "KorVALEN 0.2b\n");
    EXPECT_EQ(version.err, "");
}

// A line naming the argument refused, then the usage line, as command-line tools answer.
TEST(CommandLine, AWrongArgumentIsNamedBeforeTheUsageLine) {
    const struct {
        std::vector<std::string> arguments;
        std::string named;
    } wrong[] = {
        {{"--bogus"}, "unknown argument '--bogus'"},
        {{"-h"}, "unknown argument '-h'"},
        {{"--helpme"}, "unknown argument '--helpme'"},
        {{"help"}, "unknown argument 'help'"},
        {{"--help", "--version"}, "unexpected argument '--version'"},
        {{"--version", "x"}, "unexpected argument 'x'"},
        {{"bench", "deep"}, "bench DEPTH is a number from 1 to 64, not 'deep'"},
        {{"bench", "0"}, "bench DEPTH is a number from 1 to 64, not '0'"},
        {{"bench", "5", "6"}, "unexpected argument '6'"},
        {{"xboard"}, "unknown argument 'xboard'"},
        {{""}, "unknown argument ''"},
    };
    for (const auto& [arguments, named] : wrong) {
        test::ProgramResult r = test::runProgram(KORVALEN_BINARY, "uci\nquit\n", arguments);
        EXPECT_EQ(r.exitCode, 2) << arguments.front();
        EXPECT_EQ(r.out, "") << arguments.front();
        EXPECT_EQ(r.err, "korvalen: " + named + "\n" + USAGE_LINE) << arguments.front();
    }
}

// A build whose built-in network does not read stops at start-up, whatever it was asked,
// rather than play with a network of zeros.
TEST(CommandLine, ABuiltInNetworkThatDoesNotReadStopsTheProgram) {
    const std::size_t networkBytes =
        test::fileContent(KORVALEN_SOURCE_DIR "/data/network.nnue").size();
    const std::string told = "korvalen: the built-in network has 1024 bytes instead of " +
                             std::to_string(networkBytes) +
                             "; the program was built with a broken data/network.nnue\n";
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{}, {"--version"}, {"bench", "2"}}) {
        const test::ProgramResult r =
            test::runProgram(KORVALEN_CUT_NETWORK_BINARY, "uci\nquit\n", arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, told);
    }
}

TEST(CommandLine, WithoutArgumentsTheConsoleGreets) {
    test::ProgramResult r = test::runProgram(KORVALEN_BINARY, "quit\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("KorVALEN 0.2b -- ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Game mode? (hc, cc, ch, hh, quit) > "), std::string::npos) << r.out;
}

// The total nodes of a bench run, from its last line "N nodes M nps", or -1.
long long benchNodes(const test::ProgramResult& r) {
    const std::vector<std::string> lines = test::outputLines(r.out);
    static const std::regex LAST_LINE("([0-9]+) nodes ([0-9]+) nps");
    std::smatch match;
    if (lines.empty() || !std::regex_match(lines.back(), match, LAST_LINE)) return -1;
    return std::stoll(match[1]);
}

// The full search's signature as recorded beside the bench tool.
long long recordedFullSignature() {
    std::ifstream record(KORVALEN_SOURCE_DIR "/tools/bench/signatures.txt");
    for (std::string line; std::getline(record, line);) {
        std::istringstream words(line);
        std::string search;
        int depth = 0;
        long long nodes = 0;
        if (words >> search >> depth >> nodes && search == "full") return nodes;
    }
    return -1;
}

TEST(CommandLine, BenchEndsInTheSignatureOfTheFullSearch) {
    test::ProgramResult full = test::runProgram(KORVALEN_BINARY, "", {"bench"}, 300s);
    EXPECT_EQ(full.exitCode, 0) << full.err;
    EXPECT_EQ(benchNodes(full), recordedFullSignature()) << full.out;
    EXPECT_EQ(test::outputLines(full.out).size(), 9u) << "a line a position, then the total";
    // The same nodes on every run; fewer at a lower depth.
    test::ProgramResult first = test::runProgram(KORVALEN_BINARY, "", {"bench", "5"});
    test::ProgramResult second = test::runProgram(KORVALEN_BINARY, "", {"bench", "5"});
    EXPECT_GT(benchNodes(first), 0) << first.out;
    EXPECT_EQ(benchNodes(first), benchNodes(second));
    EXPECT_LT(benchNodes(first), benchNodes(full));
    EXPECT_EQ(first.err, "");
}

}  // namespace
}  // namespace korvalen
