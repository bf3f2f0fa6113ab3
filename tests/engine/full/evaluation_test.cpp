// The full engine's evaluation: colour symmetry over many positions (the mirrored position with
// the other side to move scores the same for the mover) and the plain facts of its terms.
#include "engine/full/evaluation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_positions.h"

namespace {

namespace engine = korvalen::engine;
using korvalen::test::BothPositions;
using korvalen::test::epdPositions;
using korvalen::test::mirroredFen;

int evaluateFen(const std::string& fen) {
    BothPositions both(fen);
    return engine::full::evaluatePosition(both.position);
}

TEST(FullEvaluation, MirroredPositionsScoreTheSameForTheMover) {
    std::vector<std::string> fens = korvalen::test::VARIED_POSITIONS;
    fens.push_back("6k1/5ppp/8/8/8/8/PP6/4K2R b K - 0 1");
    for (const char* file : {"/data/wac.epd", "/tools/openings-8ply.epd"}) {
        const std::vector<std::string> more = epdPositions(KORVALEN_SHARED_DIR + std::string(file));
        fens.insert(fens.end(), more.begin(), more.end());
    }
    for (const std::string& fen : fens) {
        const std::string mirrored = mirroredFen(fen);
        EXPECT_EQ(evaluateFen(fen), evaluateFen(mirrored)) << fen << " / " << mirrored;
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
