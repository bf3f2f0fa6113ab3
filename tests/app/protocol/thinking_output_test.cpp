/*
 * Formats search reports as UCI info lines and XBoard post lines and compares the exact text. One
 * helper builds the reports, and the tests then vary the mate, time, table and bound fields that
 * change the output.
 */
#include "app/protocol/thinking_output.h"

#include <gtest/gtest.h>

namespace korvalen::app {
namespace {

// The selective depth is always depth + 4, so the expected lines show 9 for depth 5. A mate of 0
// means that the score is in centipawns.
korvalen::engine::SearchReport report(int depth, int centipawns, int mate, std::uint64_t nodes,
                                      std::int64_t millis, std::vector<std::string> pv) {
    korvalen::engine::SearchReport r;
    r.depth = depth;
    r.selectiveDepth = depth + 4;
    r.centipawns = centipawns;
    r.mateInMoves = mate;
    r.nodes = nodes;
    r.millis = millis;
    r.pv = std::move(pv);
    return r;
}

TEST(ThinkingOutput, UciInfoLines) {
    // The rate is nodes * 1000 / millis: 12000 * 1000 / 250 = 48000. A time of 0 counts as 1 ms,
    // so 40 nodes give 40000.
    EXPECT_EQ(uciInfoLine(report(5, 50, 0, 12000, 250, {"e2e4", "e7e5", "g1f3"})),
              "info depth 5 seldepth 9 score cp 50 nodes 12000 nps 48000 time 250 pv e2e4 e7e5 "
              "g1f3");
    // A search that took no measurable time still gives a rate, and no pv means no pv field.
    EXPECT_EQ(uciInfoLine(report(2, -18, 0, 40, 0, {})),
              "info depth 2 seldepth 6 score cp -18 nodes 40 nps 40000 time 0");
    // With a mate set, the centipawns are not printed.
    EXPECT_EQ(uciInfoLine(report(3, 31999, 1, 500, 10, {"h5f7"})),
              "info depth 3 seldepth 7 score mate 1 nodes 500 nps 50000 time 10 pv h5f7");
    EXPECT_EQ(uciScore(report(4, -31996, -2, 0, 0, {})), "mate -2");
    // The table's fill where the search measures it, and the bounds of a failed window.
    korvalen::engine::SearchReport measured = report(12, 35, 0, 2000000, 1000, {"d2d4"});
    measured.hashfull = 417;
    EXPECT_EQ(uciInfoLine(measured),
              "info depth 12 seldepth 16 score cp 35 nodes 2000000 nps 2000000 hashfull 417 time "
              "1000 pv d2d4");
    measured.lowerBound = true;
    EXPECT_EQ(uciScore(measured), "cp 35 lowerbound");
    measured.lowerBound = false;
    measured.upperBound = true;
    EXPECT_EQ(uciScore(measured), "cp 35 upperbound");
}

TEST(ThinkingOutput, XBoardPostLines) {
    // Time is in hundredths of a second, so 1234 ms becomes 123, but the rate uses the
    // milliseconds: 12,000,000 / 1234 = 9724, rounded down.
    EXPECT_EQ(xboardPostLine(report(5, 50, 0, 12000, 1234, {"e2e4", "e7e5"})),
              "5 50 123 12000 9 9724\te2e4 e7e5");
    // A mate in N is written as 100000 + N, negated for the side being mated.
    EXPECT_EQ(xboardScore(report(3, 31998, 2, 0, 0, {})), 100002);
    EXPECT_EQ(xboardScore(report(3, -31995, -3, 0, 0, {})), -100003);
    // Without moves the tab goes too.
    EXPECT_EQ(xboardPostLine(report(2, -100, 0, 7, 9, {})), "2 -100 0 7 6 777");
}

}  // namespace
}  // namespace korvalen::app
