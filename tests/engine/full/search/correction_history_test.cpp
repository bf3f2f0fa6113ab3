// The correction of the static evaluation by pawn structure: it moves toward the errors the
// searches report, more for deeper ones, never beyond its limit, forgets old errors as new ones
// come, and keeps each side to move and each pawn structure apart.
#include "engine/full/search/correction_history.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

namespace full = korvalen::engine::full;
using full::BLACK_SIDE;
using full::CorrectionHistory;
using full::WHITE_SIDE;

// The pawns of the initial position, and those after 1. e4 e5.
constexpr full::Bitboard WHITE_START = 0x000000000000ff00ULL;
constexpr full::Bitboard BLACK_START = 0x00ff000000000000ULL;
constexpr full::Bitboard WHITE_E4 = 0x000000001000ef00ULL;
constexpr full::Bitboard BLACK_E5 = 0x00ef001000000000ULL;

class CorrectionHistoryTest : public ::testing::Test {
protected:
    void SetUp() override { history_->clear(); }
    int correction(full::Side side = WHITE_SIDE) const {
        return history_->correction(side, WHITE_START, BLACK_START);
    }
    void update(int depth, int difference, full::Side side = WHITE_SIDE) {
        history_->update(side, WHITE_START, BLACK_START, depth, difference);
    }
    // The tables are large: on the heap, as the search keeps them.
    std::unique_ptr<CorrectionHistory> history_ = std::make_unique<CorrectionHistory>();
};

TEST_F(CorrectionHistoryTest, StartsAtNothing) {
    EXPECT_EQ(correction(WHITE_SIDE), 0);
    EXPECT_EQ(correction(BLACK_SIDE), 0);
}

// Step by step toward the error, never past it however deep the search, and at last within a
// centipawn of it.
TEST_F(CorrectionHistoryTest, MovesTowardTheErrorWithoutPassingIt) {
    for (const int depth : {0, 8, 100, 1000}) {
        for (const int error : {40, -40, 7, -3}) {
            history_->clear();
            const int sign = error > 0 ? 1 : -1;
            int before = 0;
            for (int step = 0; step < 3000; ++step) {
                update(depth, error);
                const int now = correction();
                ASSERT_LE(std::abs(now), std::abs(error)) << error << ", depth " << depth;
                ASSERT_GE(now * sign, before * sign) << error << ", depth " << depth;
                before = now;
            }
            EXPECT_LE(std::abs(correction() - error), 1) << error << ", depth " << depth;
        }
    }
}

TEST_F(CorrectionHistoryTest, NeverGoesBeyondItsLimit) {
    for (const int error : {full::CORRECTION_LIMIT + 1, 5000, -5000, -32000}) {
        history_->clear();
        for (int step = 0; step < 500; ++step) {
            update(30, error);
            ASSERT_LE(std::abs(correction()), full::CORRECTION_LIMIT) << error;
        }
        const int limit = error > 0 ? full::CORRECTION_LIMIT : -full::CORRECTION_LIMIT;
        EXPECT_LE(std::abs(correction() - limit), 1) << error;
    }
}

TEST_F(CorrectionHistoryTest, ADeeperSearchMovesItFurther) {
    for (int step = 0; step < 4; ++step)
        update(1, 80);
    const int shallow = correction();
    history_->clear();
    for (int step = 0; step < 4; ++step)
        update(12, 80);
    EXPECT_GT(correction(), shallow);
    EXPECT_GT(shallow, 0);
}

// Errors of the same size the other way, or none, bring it back: what is learnt decays.
TEST_F(CorrectionHistoryTest, ForgetsOldErrorsAsNewOnesCome) {
    for (int step = 0; step < 200; ++step)
        update(8, 60);
    ASSERT_GE(correction(), 59);
    int before = correction();
    for (int step = 0; step < 200; ++step) {
        update(8, 0);
        EXPECT_LE(correction(), before);
        before = correction();
    }
    EXPECT_LE(correction(), 1);
    for (int step = 0; step < 200; ++step)
        update(8, -60);
    EXPECT_LE(correction(), -59);
}

TEST_F(CorrectionHistoryTest, KeepsSidesAndPawnStructuresApart) {
    for (int step = 0; step < 50; ++step)
        update(8, 50);
    EXPECT_GT(correction(WHITE_SIDE), 40);
    EXPECT_EQ(correction(BLACK_SIDE), 0);
    EXPECT_EQ(history_->correction(WHITE_SIDE, WHITE_E4, BLACK_E5), 0);
    EXPECT_EQ(history_->correction(WHITE_SIDE, WHITE_START, BLACK_E5), 0);
    history_->clear();
    EXPECT_EQ(correction(WHITE_SIDE), 0);
}

}  // namespace
