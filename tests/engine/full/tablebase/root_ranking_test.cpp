// The root moves ranked by DTZ and by WDL: against the oracle's best-ranked moves and its
// DTZ-optimal move, with the half-move clock and repetitions spoiling wins that the fifty-move
// rule would turn into draws, and the scores the ranks give.
#include "engine/full/tablebase/root_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/full/score.h"
#include "support/engine_positions.h"
#include "support/model_fixture.h"
#include "support/syzygy_oracle.h"

namespace {

namespace full = korvalen::engine::full;
using korvalen::test::BothPositions;
using korvalen::test::SYZYGY_FOLDER;

const full::Tablebases& tables() {
    static const full::Tablebases found(SYZYGY_FOLDER);
    return found;
}

std::set<std::string> bestRanked(const std::vector<full::RankedMove>& ranked) {
    int best = -full::TB_RANK_WIN - 1;
    for (const full::RankedMove& move : ranked)
        best = std::max(best, move.rank);
    std::set<std::string> moves;
    for (const full::RankedMove& move : ranked)
        if (move.rank == best) moves.insert(move.move.text());
    return moves;
}

// A winning distance is better the shorter it is, a losing one the longer; a win beats a draw,
// a draw a loss.
bool betterDistance(int a, int b) {
    const auto worth = [](int distance) {
        return distance > 0 ? 1000 - distance : distance < 0 ? -1000 - distance : 0;
    };
    return worth(a) > worth(b);
}

TEST(RootRanking, TheBestRankedMovesAreTheOraclesAndSoIsTheBestMove) {
    for (const korvalen::test::OracleRow& row : korvalen::test::oracleRows()) {
        BothPositions both(row.fen);
        const std::optional<std::vector<full::RankedMove>> ranked =
            full::rankByDtz(tables(), both.position, true);
        ASSERT_TRUE(ranked) << row.fen;
        const std::set<std::string> expected(row.topRank.begin(), row.topRank.end());
        EXPECT_EQ(bestRanked(*ranked), expected) << row.fen;
        if (row.bestMove == "-") continue;
        const auto oracleMove = std::find_if(
            ranked->begin(), ranked->end(),
            [&](const full::RankedMove& move) { return move.move.text() == row.bestMove; });
        ASSERT_NE(oracleMove, ranked->end()) << row.fen;
        for (const full::RankedMove& move : *ranked)
            EXPECT_FALSE(betterDistance(move.distance, oracleMove->distance))
                << row.fen << ": " << move.move.text() << " beats " << row.bestMove;
    }
}

TEST(RootRanking, TheClockAndRepetitionsSpoilSlowWins) {
    // KQvK with white to move: Qb1 wins in 11 plies; d4 (the quickest) in fewer.
    const std::string placement = "8/8/8/8/8/2k5/8/KQ6 w - - ";
    struct Case {
        int clock;
        bool safeWinLeft;
    };
    for (const Case c : {Case{0, true}, Case{80, true}, Case{95, false}}) {
        BothPositions both(placement + std::to_string(c.clock) + " 60");
        const std::optional<std::vector<full::RankedMove>> ranked =
            full::rankByDtz(tables(), both.position, true);
        ASSERT_TRUE(ranked);
        const int best =
            std::max_element(ranked->begin(), ranked->end(), [](const auto& a, const auto& b) {
                return a.rank < b.rank;
            })->rank;
        EXPECT_EQ(best == full::TB_RANK_WIN, c.safeWinLeft) << c.clock;
        // Every move that keeps the win within the clock is ranked alike.
        for (const full::RankedMove& move : *ranked) {
            if (move.distance > 0 && move.distance + c.clock <= 99) {
                EXPECT_EQ(move.rank, full::TB_RANK_WIN) << move.move.text();
            }
        }
    }
}

TEST(RootRanking, ARepetitionLeavesOnlyTheQuickestWins) {
    // The queen went away and came back: the root has occurred before.
    std::string error;
    std::unique_ptr<korvalen::logic::Board> board(
        korvalen::logic::Board::fromFen("8/8/8/8/8/2k5/8/KQ6 w - - 0 1", nullptr, nullptr, &error));
    ASSERT_TRUE(board) << error;
    korvalen::test::playAll(*board, "b1b2 c3c4 b2b1 c4c3");
    full::Position position;
    position.setFromBoard(*board);
    ASSERT_TRUE(position.repeatedSinceZeroing());
    const std::optional<std::vector<full::RankedMove>> ranked =
        full::rankByDtz(tables(), position, true);
    ASSERT_TRUE(ranked);
    int shortest = 1000;
    for (const full::RankedMove& move : *ranked)
        if (move.distance > 0) shortest = std::min(shortest, move.distance);
    for (const full::RankedMove& move : *ranked) {
        if (move.distance > shortest) {
            EXPECT_LT(move.rank, full::TB_RANK_WIN - shortest - 4) << move.move.text();
        }
    }
}

TEST(RootRanking, WdlRanksAndScoresFollowTheResult) {
    // KRvKP: the rook side to move wins with most moves, and one rook move lets the pawn run.
    BothPositions both("8/8/8/8/8/1k6/p7/K6R w - - 0 1");
    const std::optional<std::vector<full::RankedMove>> byWdl =
        full::rankByWdl(tables(), both.position, true);
    const std::optional<std::vector<full::RankedMove>> byDtz =
        full::rankByDtz(tables(), both.position, true);
    ASSERT_TRUE(byWdl && byDtz);
    ASSERT_EQ(byWdl->size(), byDtz->size());
    for (std::size_t i = 0; i < byWdl->size(); ++i) {
        const full::RankedMove& wdl = (*byWdl)[i];
        const full::RankedMove& dtz = (*byDtz)[i];
        EXPECT_EQ(wdl.move, dtz.move);
        // At a clock of 0 both say the same result, and score it the same.
        EXPECT_EQ((wdl.rank > 0) - (wdl.rank < 0), (dtz.rank > 0) - (dtz.rank < 0))
            << wdl.move.text();
        EXPECT_EQ(wdl.score, dtz.score) << wdl.move.text();
        EXPECT_TRUE(wdl.score == 0 || std::abs(wdl.score) == full::TB_WIN_SCORE);
    }
}

}  // namespace
