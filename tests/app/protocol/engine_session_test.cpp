// The engine session that the protocol drivers share, driven in-process: input from a text,
// output to a buffer, the search held within the caps.
#include "app/protocol/engine_session.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "app/input_reader.h"
#include "app/protocol/uci_driver.h"
#include "engine/full/nnue/built_in_network.h"
#include "logic/board.h"
#include "logic/move.h"
#include "support/network_files.h"

namespace korvalen::app {
namespace {

TEST(EngineSession, OptionsAreSetByNameInAnyCaseWithValuesThatFit) {
    InputReader input(std::string{});
    std::ostringstream out;
    EngineSession session(input, out, {});
    struct Case {
        const char* name;
        const char* value;
        bool set;
    };
    const Case cases[] = {
        {"OwnBook", "false", true},    {"ownbook", "TRUE", true}, {"OwnBook", "yes", false},
        {"Hash", "16", true},          {"HASH", "16.5", true},    {"Hash", "0", true},
        {"Hash", "99999999999", true}, {"Hash", "many", false},   {"Hash", "", false},
        {"NoSuchOption", "1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(session.setOption(c.name, c.value), c.set) << c.name << " " << c.value;
    EXPECT_EQ(out.str(), "");
}

TEST(EngineSession, AUciSessionRunsOnATextAndABuffer) {
    InputReader input(
        "isready\n"
        "position startpos moves e2e4 e7e5\n"
        "go perft 1\n"
        "quit\n"
        "isready\n");
    std::ostringstream out;
    EXPECT_EQ(runUci(input, out, {}), 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("option name OwnBook type check default true\n"), std::string::npos);
    EXPECT_NE(text.find("\nreadyok\n"), std::string::npos);
    EXPECT_NE(text.find("Nodes searched: 29\n"), std::string::npos);
    // Nothing after quit is read.
    EXPECT_EQ(text.find("readyok"), text.rfind("readyok"));
}

// A session whose input stays open and silent while the engine thinks, so that only the limits
// and the caps end a search.
class QuietSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(pipe(pipe_), 0); }
    void TearDown() override {
        close(pipe_[0]);
        close(pipe_[1]);
    }

    // The depth of the last iteration that a search within `limits` and `caps` completes.
    int deepestIteration(korvalen::engine::SearchLimits limits, const SearchCaps& caps) {
        InputReader input(pipe_[0]);
        std::ostringstream out;
        EngineSession session(input, out, caps);
        EXPECT_TRUE(session.setOption("OwnBook", "false"));
        int deepest = 0;
        session.setReporter(
            [&](const korvalen::engine::SearchReport& report) { deepest = report.depth; });
        std::unique_ptr<logic::Move> best =
            session.think(limits, [](const std::string&) { return SearchInput::Verdict::Defer; });
        EXPECT_NE(best, nullptr);
        return deepest;
    }

    int pipe_[2] = {-1, -1};
};

TEST_F(QuietSession, TheCapsHoldEverySearchWhateverItAsksFor) {
    korvalen::engine::SearchLimits deep;
    deep.maxDepth = 6;
    SearchCaps shallow;
    shallow.maxDepth = 3;
    EXPECT_EQ(deepestIteration(deep, shallow), 3);
    EXPECT_EQ(deepestIteration(deep, SearchCaps{}), 6);

    korvalen::engine::SearchLimits deeper;
    deeper.maxDepth = 10;
    EXPECT_EQ(deepestIteration(deeper, SearchCaps{}), 10);
    SearchCaps fewNodes;
    fewNodes.maxNodes = 3000;
    EXPECT_LT(deepestIteration(deeper, fewNodes), 10);
}

// What a search of the initial position to depth 5 found: its score and its nodes.
std::pair<int, std::uint64_t> searchedBy(EngineSession& session) {
    korvalen::engine::SearchLimits limits;
    limits.maxDepth = 5;
    korvalen::engine::SearchReport last;
    session.setReporter([&](const korvalen::engine::SearchReport& report) { last = report; });
    std::unique_ptr<logic::Move> best =
        session.think(limits, [](const std::string&) { return SearchInput::Verdict::Defer; });
    EXPECT_NE(best, nullptr);
    return {last.centipawns, last.nodes};
}

// Each session owns its network: one that loads a file changes nothing for another.
TEST_F(QuietSession, TwoSessionsInOneProcessEvaluateWithTheirOwnNetworks) {
    InputReader inputs[3] = {InputReader(pipe_[0]), InputReader(pipe_[0]), InputReader(pipe_[0])};
    std::ostringstream out;
    EngineSession alone(inputs[0], out, {});
    ASSERT_TRUE(alone.setOption("OwnBook", "false"));
    const std::pair<int, std::uint64_t> builtIn = searchedBy(alone);

    EngineSession loading(inputs[1], out, {});
    EngineSession other(inputs[2], out, {});
    for (EngineSession* session : {&loading, &other})
        ASSERT_TRUE(session->setOption("OwnBook", "false"));
    ASSERT_TRUE(loading.setOption("EvalFile", korvalen::test::FIXTURE_NETWORK));
    EXPECT_EQ(loading.networkText(), "network " + korvalen::test::FIXTURE_NETWORK_NAME + " (" +
                                         korvalen::test::FIXTURE_NETWORK + ")");
    EXPECT_EQ(other.networkText(),
              "network " + korvalen::engine::full::builtInNetwork()->name + " (built-in)");
    const std::pair<int, std::uint64_t> fixture = searchedBy(loading);
    EXPECT_EQ(searchedBy(other), builtIn);
    EXPECT_NE(fixture, builtIn);
}

}  // namespace
}  // namespace korvalen::app
