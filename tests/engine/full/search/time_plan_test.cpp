// The full search's use of its time: under a clock the planned time and the hard limit follow
// how settled the search looks (the best move's stability, the score's drop, the best move's
// share of the nodes); a fixed time a move is used to its end whatever the search looks like.
#include "engine/full/search/time_plan.h"

#include <gtest/gtest.h>

#include "support/engine_setup.h"

namespace korvalen::engine::full {
namespace {

using korvalen::test::fakeMillis;

class TimePlanTest : public korvalen::test::FrozenClocks {};

SearchLimits clocked(std::int64_t soft, std::int64_t hard) {
    SearchLimits limits;
    limits.softMillis = soft;
    limits.hardMillis = hard;
    return limits;
}

IterationOutcome outcome(int score, int stable, std::uint64_t bestNodes, std::uint64_t rootNodes) {
    IterationOutcome made;
    made.score = score;
    made.stableIterations = stable;
    made.bestMoveNodes = bestNodes;
    made.rootNodes = rootNodes;
    return made;
}

struct PlanCase {
    const char* name;
    IterationOutcome earlier;  // the iteration before, for the score's history
    IterationOutcome last;
    std::int64_t elapsed;  // when the last iteration ends
    bool begins;           // another iteration
    bool mustStop;         // the running one is cut at once
};

TEST_F(TimePlanTest, TheClockIsSpentByHowSettledTheSearchLooks) {
    // 1000 ms planned, 3000 allowed: at the neutral scale no iteration begins after 1000 ms and
    // the hard limit is 2500.
    const PlanCase cases[] = {
        {"neutral, early", outcome(30, 1, 0, 0), outcome(30, 2, 0, 0), 500, true, false},
        {"neutral, late", outcome(30, 1, 0, 0), outcome(30, 2, 0, 0), 1100, false, false},
        {"stable and most nodes on the best move", outcome(30, 3, 95000, 100000),
         outcome(30, 4, 95000, 100000), 480, false, false},
        {"stable: the hard limit comes early", outcome(30, 3, 95000, 100000),
         outcome(30, 4, 95000, 100000), 1200, false, true},
        {"a new best move with a falling score", outcome(80, 3, 0, 0), outcome(-70, 0, 0, 0), 1200,
         true, false},
        {"the effort spread over other moves", outcome(30, 1, 0, 0), outcome(30, 2, 20000, 100000),
         650, true, false},
        {"a rising score", outcome(30, 1, 0, 0), outcome(180, 2, 0, 0), 750, false, false},
        {"never beyond the drivers' hard limit", outcome(80, 3, 0, 0), outcome(-70, 0, 0, 0), 3000,
         false, true},
    };
    for (const PlanCase& c : cases) {
        TimePlan plan;
        const std::int64_t start = fakeMillis;
        plan.start(clocked(1000, 3000), nullptr);
        plan.beginNextIteration(c.earlier);
        fakeMillis = start + c.elapsed;
        EXPECT_EQ(plan.beginNextIteration(c.last), c.begins) << c.name;
        EXPECT_EQ(plan.mustStop(), c.mustStop) << c.name;
    }
}

TEST_F(TimePlanTest, AFixedTimeAMoveIsUsedToItsEnd) {
    for (const IterationOutcome& last :
         {outcome(30, 4, 99000, 100000), outcome(-300, 0, 1000, 100000)}) {
        TimePlan plan;
        const std::int64_t start = fakeMillis;
        plan.start(clocked(1000, 1000), nullptr);
        fakeMillis = start + 900;
        EXPECT_TRUE(plan.beginNextIteration(last));
        EXPECT_FALSE(plan.mustStop());
        fakeMillis = start + 1000;
        EXPECT_TRUE(plan.mustStop());
    }
}

}  // namespace
}  // namespace korvalen::engine::full
