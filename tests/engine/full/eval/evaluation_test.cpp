// The full engine's evaluation: colour symmetry over many positions (the mirrored position with
// the other side to move scores the same for the mover), the plain facts of its terms, and its
// trace, the linear form the tuner fits, which must give the evaluation's own score.
#include "engine/full/eval/evaluation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/full/eval/evaluation_weights.h"
#include "engine/full/eval/piece_square_tables.h"
#include "support/engine_positions.h"
#include "support/test_data.h"

namespace {

namespace engine = korvalen::engine;
using korvalen::test::BothPositions;
using korvalen::test::mirroredFen;

int evaluateFen(const std::string& fen) {
    BothPositions both(fen);
    return engine::full::evaluatePosition(both.position);
}

TEST(FullEvaluation, MirroredPositionsScoreTheSameForTheMover) {
    std::vector<std::string> fens = korvalen::test::VARIED_POSITIONS;
    fens.push_back("6k1/5ppp/8/8/8/8/PP6/4K2R b K - 0 1");
    const std::vector<std::string> more = korvalen::test::dataPositions();
    fens.insert(fens.end(), more.begin(), more.end());
    for (const std::string& fen : fens) {
        const std::string mirrored = mirroredFen(fen);
        EXPECT_EQ(evaluateFen(fen), evaluateFen(mirrored)) << fen << " / " << mirrored;
    }
}

std::vector<std::string> manyPositions() {
    std::vector<std::string> fens = korvalen::test::VARIED_POSITIONS;
    fens.push_back("6k1/5ppp/8/8/8/8/PP6/4K2R b K - 0 1");
    // Kings beside passed pawns, a central king's shelter, an attack on a castled king.
    fens.push_back("8/5k2/8/3P4/1p6/8/2K5/8 w - - 0 1");
    fens.push_back("r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/3P1N2/PPP2PPP/RNBQKB1R b KQkq - 0 4");
    fens.push_back("r1b2rk1/ppq2ppp/2n1pn2/3p2B1/2PP4/2N1PQ2/P4PPP/R3KB1R w KQ - 0 1");
    fens.push_back("6k1/5pp1/4pQ1p/8/3N4/8/5PPP/6K1 w - - 0 1");
    const std::vector<std::string> more = korvalen::test::dataPositions();
    fens.insert(fens.end(), more.begin(), more.end());
    return fens;
}

TEST(FullEvaluation, TheTraceGivesTheEvaluationsScore) {
    for (const std::string& fen : manyPositions()) {
        BothPositions both(fen);
        engine::full::EvalTrace trace;
        const int traced = engine::full::traceEvaluation(both.position, trace);
        ASSERT_EQ(traced, engine::full::evaluatePosition(both.position)) << fen;
        double mg = 0;
        double eg = 0;
        for (int weight = 0; weight < engine::full::WEIGHT_COUNT; ++weight) {
            mg += trace.coefficients[weight] * engine::full::EVAL_WEIGHTS[weight].mg;
            eg += trace.coefficients[weight] * engine::full::EVAL_WEIGHTS[weight].eg;
        }
        const int full = engine::full::FULL_PHASE;
        const double white = (mg * trace.phase + eg * (full - trace.phase)) / full;
        const double mover =
            both.position.sideToMove() == engine::full::WHITE_SIDE ? white : -white;
        // The evaluation rounds its blend, its tempo, its king attack and a central king's
        // shelter toward zero, each by less than a centipawn.
        EXPECT_NEAR(mover, traced, 4.0) << fen;
    }
}

TEST(FullEvaluation, MaterialAndTheMoveCount) {
    const int start = evaluateFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // The start position is even but for the side to move's bonus, which both sides get.
    EXPECT_GT(start, 0);
    EXPECT_EQ(start, evaluateFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
    // A queen up is worth most of a queen to the side that has it, and as much against the other.
    const int queenUp = evaluateFen("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_GT(queenUp, 800);
    EXPECT_LT(evaluateFen("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), -800);
}

TEST(FullEvaluation, PassedPawnsCountMoreTheFurtherTheyStand) {
    const int onFourth = evaluateFen("4k3/8/8/8/P7/8/8/4K3 w - - 0 1");
    const int onSixth = evaluateFen("4k3/8/P7/8/8/8/8/4K3 w - - 0 1");
    EXPECT_GT(onSixth, onFourth);
    // A pawn stopped by an enemy pawn in front of it is worth less than a free one.
    const int blocked = evaluateFen("4k3/p7/P7/8/8/8/8/4K3 w - - 0 1");
    const int free = evaluateFen("4k3/7p/P7/8/8/8/8/4K3 w - - 0 1");
    EXPECT_GT(free, blocked);
}

}  // namespace
