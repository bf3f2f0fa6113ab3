/*
 * Checks the text that search reports become for the UCI and XBoard protocols. Each test builds a
 * report by hand, passes it to a formatter and compares the exact result, so field order and
 * spacing count as well as the numbers.
 */
#include "app/protocol/thinking_output.h"

#include <gtest/gtest.h>

namespace korvalen::app {
namespace {

logic::SearchReport report(int depth, int score, int mate, std::uint64_t nodes, std::int64_t millis,
                           std::vector<std::string> pv) {
    logic::SearchReport r;
    r.depth = depth;
    r.score = score;
    r.mateInMoves = mate;
    r.nodes = nodes;
    r.millis = millis;
    r.pv = std::move(pv);
    return r;
}

TEST(ThinkingOutput, CentipawnsFromSixteenthsOfAPawn) {
    EXPECT_EQ(centipawns(16), 100);
    EXPECT_EQ(centipawns(-16), -100);
    // 100/16 is 6.25; the fraction is cut towards zero, so 250 gives 1562 from 1562.5.
    EXPECT_EQ(centipawns(1), 6);
    EXPECT_EQ(centipawns(-1), -6);
    EXPECT_EQ(centipawns(0), 0);
    EXPECT_EQ(centipawns(250), 1562);
}

TEST(ThinkingOutput, UciInfoLines) {
    // 12000 nodes in 250 ms make 48000 per second.
    EXPECT_EQ(uciInfoLine(report(5, 8, 0, 12000, 250, {"e2e4", "e7e5", "g1f3"})),
              "info depth 5 score cp 50 nodes 12000 nps 48000 time 250 pv e2e4 e7e5 g1f3");
    // A search that took no measurable time still gives a rate, and no pv means no pv field.
    EXPECT_EQ(uciInfoLine(report(2, -3, 0, 40, 0, {})),
              "info depth 2 score cp -18 nodes 40 nps 40000 time 0");
    // A mate count other than zero replaces the centipawn score.
    EXPECT_EQ(uciInfoLine(report(3, 999990, 1, 500, 10, {"h5f7"})),
              "info depth 3 score mate 1 nodes 500 nps 50000 time 10 pv h5f7");
    EXPECT_EQ(uciScore(report(4, -999980, -2, 0, 0, {})), "mate -2");
}

TEST(ThinkingOutput, XBoardPostLines) {
    // XBoard takes time in hundredths of a second: 1234 ms become 123.
    EXPECT_EQ(xboardPostLine(report(5, 8, 0, 12000, 1234, {"e2e4", "e7e5"})),
              "5 50 123 12000 e2e4 e7e5");
    // Mate in 2 is 100000 + 2; being mated in 3 is -100000 - 3.
    EXPECT_EQ(xboardScore(report(3, 999990, 2, 0, 0, {})), 100002);
    EXPECT_EQ(xboardScore(report(3, -999990, -3, 0, 0, {})), -100003);
    EXPECT_EQ(xboardPostLine(report(2, -16, 0, 7, 9, {})), "2 -100 0 7");
}

}  // namespace
}  // namespace korvalen::app
