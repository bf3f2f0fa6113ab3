// The strength scale: levels and Elo figures read onto handicaps that grow as the strength
// falls, the top level without any; and the noisy evaluation of a weakened full search, which
// is the same for the same seed and gone without a trace when it is turned off.
#include "engine/strength.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "engine/full/nnue/built_in_network.h"
#include "engine/full/search/search.h"
#include "logic/board.h"
#include "logic/move.h"
#include "support/engine_setup.h"

namespace {

namespace engine = korvalen::engine;
namespace logic = korvalen::logic;

// Every search of the NoisySearch tests starts from this position, so their node counts can be
// compared.
const char* const MIDDLEGAME = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8";

TEST(Strength, TheTopLevelIsTheFullEngineAndEveryOtherIsHandicapped) {
    // A default Strength stands for no handicap at all, which is why the top level and the top
    // figure are compared with it. One Elo point below the top must already be limited.
    EXPECT_EQ(engine::strengthForLevel(engine::MAX_LEVEL), engine::Strength{});
    EXPECT_FALSE(engine::Strength{}.limited());
    for (int level = engine::MIN_LEVEL; level < engine::MAX_LEVEL; ++level)
        EXPECT_TRUE(engine::strengthForLevel(level).limited()) << level;
    EXPECT_EQ(engine::eloForLevel(engine::MIN_LEVEL), engine::MIN_ELO);
    EXPECT_EQ(engine::eloForLevel(engine::MAX_LEVEL), engine::MAX_ELO);
    EXPECT_EQ(engine::strengthForElo(engine::MAX_ELO), engine::Strength{});
    EXPECT_TRUE(engine::strengthForElo(engine::MAX_ELO - 1).limited());
}

// The calibration plays each anchor at its own figure: that figure must be its handicap
// exactly, whatever its neighbours are.
TEST(Strength, AnAnchorsFigureIsPlayedWithItsOwnHandicaps) {
    const auto& anchors = engine::STRENGTH_ANCHORS;
    // The last anchor is left out: with five anchors, i would run from 0 to 3.
    for (std::size_t i = 0; i + 1 < std::size(anchors); ++i) {
        const engine::Strength strength = engine::strengthForElo(anchors[i].elo);
        EXPECT_EQ(strength.maxNodes, static_cast<std::uint64_t>(anchors[i].nodes))
            << anchors[i].elo;
        EXPECT_EQ(strength.maxDepth, anchors[i].depth) << anchors[i].elo;
        EXPECT_EQ(strength.evalNoise, anchors[i].noise) << anchors[i].elo;
    }
}

TEST(Strength, HandicapsShrinkAsTheFigureRises) {
    // Neighbouring figures may share a handicap, so equality is allowed here. The top figure is
    // left out because it means no handicap, not a larger one. ASSERT ends the test at the first
    // bad step instead of reporting a long run of them.
    for (int elo = engine::MIN_ELO + 1; elo < engine::MAX_ELO; ++elo) {
        const engine::Strength lower = engine::strengthForElo(elo - 1);
        const engine::Strength higher = engine::strengthForElo(elo);
        ASSERT_GE(higher.maxNodes, lower.maxNodes) << elo;
        ASSERT_GE(higher.maxDepth, lower.maxDepth) << elo;
        ASSERT_LE(higher.evalNoise, lower.evalNoise) << elo;
    }
    for (int level = engine::MIN_LEVEL + 1; level < engine::MAX_LEVEL; ++level) {
        const engine::Strength lower = engine::strengthForLevel(level - 1);
        const engine::Strength higher = engine::strengthForLevel(level);
        EXPECT_GT(engine::eloForLevel(level), engine::eloForLevel(level - 1)) << level;
        // Levels lie further apart than single points, so each must gain nodes and Elo strictly,
        // while depth and noise may stay the same from one level to the next.
        EXPECT_GT(higher.maxNodes, lower.maxNodes) << level;
        EXPECT_GE(higher.maxDepth, lower.maxDepth) << level;
        EXPECT_LE(higher.evalNoise, lower.evalNoise) << level;
    }
}

TEST(Strength, EloOutsideTheRangeIsHeldAtItsEnds) {
    EXPECT_EQ(engine::strengthForElo(0), engine::strengthForElo(engine::MIN_ELO));
    EXPECT_EQ(engine::strengthForElo(engine::MAX_ELO + 1000), engine::Strength{});
    // Without this check, a function that gave the same strength for every figure could satisfy
    // the clamping at the lower end.
    EXPECT_NE(engine::strengthForElo(engine::MIN_ELO), engine::strengthForElo(engine::MAX_ELO));
}

TEST(Strength, TheTighterOfTheLimitsAndTheHandicapsHolds) {
    engine::Strength strength;
    strength.maxNodes = 5000;
    strength.maxDepth = 6;
    struct Case {
        int depth;
        std::uint64_t nodes;
        int heldDepth;
        std::uint64_t heldNodes;
    };
    // A node limit of 0 means none was set, so the first case must yield 5000 and not the smaller
    // number 0. In the second the caller's 4 and 800 are tighter and stay; in the third 9 and
    // 20000 are cut to 6 and 5000.
    const Case cases[] = {
        {engine::DEFAULT_MAX_DEPTH, 0, 6, 5000},
        {4, 800, 4, 800},
        {9, 20000, 6, 5000},
    };
    for (const Case& c : cases) {
        korvalen::engine::SearchLimits limits;
        limits.maxDepth = c.depth;
        limits.maxNodes = c.nodes;
        limits.softMillis = 300;
        const korvalen::engine::SearchLimits held = strength.applyTo(limits);
        EXPECT_EQ(held.maxDepth, c.heldDepth) << c.depth;
        EXPECT_EQ(held.maxNodes, c.heldNodes) << c.nodes;
        // The handicaps cap depth and nodes only; the caller's time limit must come through
        // unchanged.
        EXPECT_EQ(held.softMillis, 300);
    }
}

// Runs are compared by move and node count, so a run may depend only on the position, the depth,
// the noise and the seed. The shared helper sets all of these anew on each call, whatever the
// searcher did before.
class NoisySearch : public korvalen::test::FrozenClocks {
protected:
    // The node count is the finer measure: two searches can settle on the same move after visiting
    // different trees.
    struct Outcome {
        std::string move;
        std::uint64_t nodes;
        bool operator==(const Outcome&) const = default;
    };

    // A search to a fixed depth with that noise, by a searcher that may have searched before.
    static Outcome search(engine::full::Search& searcher, int noise, std::uint64_t seed) {
        std::string error;
        std::unique_ptr<logic::Board> board(
            logic::Board::fromFen(MIDDLEGAME, nullptr, nullptr, &error));
        EXPECT_TRUE(board) << error;
        searcher.setEvalNoise(noise, seed);
        // Entries left by an earlier run could cut this one short and change its node count, so a
        // reused searcher would no longer match a fresh one.
        searcher.clearTable();
        korvalen::engine::SearchLimits limits;
        limits.maxDepth = 7;
        std::unique_ptr<logic::Move> move(searcher.run(*board, limits, nullptr));
        EXPECT_TRUE(move);
        // EXPECT_TRUE does not stop the function, so a null move still has to be turned into some
        // text here.
        return {move ? move->toProtocolString() : "none", searcher.nodes()};
    }
};

TEST_F(NoisySearch, TheSameSeedErrsTheSameWay) {
    engine::full::Search first(engine::full::builtInNetwork(), 4);
    engine::full::Search second(engine::full::builtInNetwork(), 4);
    EXPECT_EQ(search(first, 150, 11), search(second, 150, 11));
    // The noise must really reach the search, or the equality above would prove nothing. Both
    // calls may share one searcher, in either order, because each sets its noise and clears the
    // table first.
    EXPECT_NE(search(first, 150, 11).nodes, search(first, 0, 11).nodes);
}

TEST_F(NoisySearch, WithoutNoiseTheSearchIsAsIfItHadNeverBeenWeakened) {
    engine::full::Search weakened(engine::full::builtInNetwork(), 4);
    // The outcome is dropped on purpose: this run is there to leave behind whatever a noisy search
    // might leave.
    search(weakened, 300, 5);
    engine::full::Search fresh(engine::full::builtInNetwork(), 4);
    // The seeds differ, 5 against 0, so this also shows that a seed has no effect once the noise
    // is 0.
    EXPECT_EQ(search(weakened, 0, 5), search(fresh, 0, 0));
}

}  // namespace
