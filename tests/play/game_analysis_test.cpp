// A game analysed: every position searched, and the moves that let go much of the mover's
// expected score marked by how much, with the engine's line from before them. The searches
// stop at a depth, so that the verdicts are the same on every run and machine.
#include "play/game_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvalen::play {
namespace {

// The ten minutes allowed per position leave maxDepth to end each search; a short allowance could
// cut one off early on a slow machine and change its marks.
AnalysisLimits byDepth(int depth) {
    AnalysisLimits limits;
    limits.millisPerPosition = 600'000;
    limits.maxDepth = depth;
    return limits;
}

TEST(GameAnalysis, AHungQueenAndTheMoveThatLeavesItAreBlunders) {
    // 2. Qg4 puts the queen where the bishop takes it; 2... a6 lets it stay.
    const std::vector<std::string> moves = {"e2e4", "d7d5", "d1g4", "a7a6", "g4d1", "d5e4"};
    std::vector<std::size_t> told;
    const GameAnalysis analysis =
        analyseGame("", false, moves, byDepth(8), [&](std::size_t done, std::size_t total) {
            EXPECT_EQ(total, moves.size() + 1);
            told.push_back(done);
        });
    ASSERT_EQ(analysis.positions.size(), moves.size() + 1);
    ASSERT_EQ(analysis.moves.size(), moves.size());
    // Six moves make seven positions, the starting one included, so progress counts from 1 to 7,
    // in order and without repeats.
    EXPECT_EQ(told, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7}));
    for (std::size_t i = 0; i < analysis.positions.size(); ++i) {
        const PositionVerdict& position = analysis.positions[i];
        // positions[i] stands before moves[i] and positions[i + 1] after it, so White is to move
        // at the even indices.
        EXPECT_EQ(position.sideToMove, i % 2 == 0 ? logic::WHITE : logic::BLACK);
        EXPECT_EQ(position.ending, Ending::None);
        EXPECT_GE(position.depth, 1);
        EXPECT_FALSE(position.line.empty());
    }
    EXPECT_EQ(analysis.moves[2].move, "d1g4");
    EXPECT_EQ(analysis.moves[2].mark, MoveMark::Blunder);
    EXPECT_EQ(analysis.moves[3].mark, MoveMark::Blunder);
    // Where the queen could be taken, the engine's line takes it.
    EXPECT_EQ(analysis.positions[3].line.front(), "c8g4");
    // The score is from the side to move's view: Black, about to win the queen, sees a positive
    // number.
    EXPECT_GT(analysis.positions[3].centipawns, 500);
    // The comparison relies on MoveMark's values rising with severity; an Inaccuracy would still
    // pass here.
    for (std::size_t i : {0, 1, 4})
        EXPECT_LT(analysis.moves[i].mark, MoveMark::Mistake) << moves[i];
}

TEST(GameAnalysis, WhereTheGameEndsNothingIsSearched) {
    const GameAnalysis mate = analyseGame("", false, {"f2f3", "e7e5", "g2g4", "d8h4"}, byDepth(6));
    ASSERT_EQ(mate.positions.size(), 5u);
    EXPECT_EQ(mate.positions.back().ending, Ending::Checkmate);
    // White is to move and mated, so the mover's expected score is 0.
    EXPECT_EQ(mate.positions.back().expectedScore, 0.0);
    EXPECT_TRUE(mate.positions.back().line.empty());
    // After g2g4 Black mates at once with d8h4, which is why White's move before it is a blunder
    // and the mating move itself drops nothing.
    EXPECT_EQ(mate.positions[3].mateInMoves, 1);
    EXPECT_EQ(mate.moves[2].mark, MoveMark::Blunder);
    EXPECT_EQ(mate.moves[3].mark, MoveMark::None);
    EXPECT_EQ(mate.moves[3].drop, 0.0);

    // White could mate with f7g7; g6h6 instead leaves the black king unattacked with no square to
    // go to, and a won game falls to 0.5.
    const GameAnalysis stalemate =
        analyseGame("7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", false, {"g6h6"}, byDepth(6));
    ASSERT_EQ(stalemate.positions.size(), 2u);
    EXPECT_EQ(stalemate.positions.back().ending, Ending::Draw);
    EXPECT_EQ(stalemate.positions.back().expectedScore, 0.5);
    EXPECT_EQ(stalemate.moves[0].mark, MoveMark::Blunder);
}

TEST(GameAnalysis, TheAnalysisStopsBeforeAMoveThatIsNotLegal) {
    // The second e2e4 is refused, and the d7d5 after it is not tried although Black could play it:
    // two positions and one move remain.
    const GameAnalysis analysis = analyseGame("", false, {"e2e4", "e2e4", "d7d5"}, byDepth(3));
    EXPECT_EQ(analysis.positions.size(), 2u);
    EXPECT_EQ(analysis.moves.size(), 1u);
    EXPECT_TRUE(analyseGame("not a fen", false, {"e2e4"}, byDepth(3)).positions.empty());
}

TEST(GameAnalysis, AForcedMoveIsSearchedUnderATimeLimitToo) {
    AnalysisLimits limits;
    limits.millisPerPosition = 50;
    // The rook checks along the a-file and the knight covers b8, so a8b7 is the only legal move;
    // it must still get a depth and a line.
    const GameAnalysis analysis =
        analyseGame("k7/3N4/8/8/8/8/8/R6K b - - 0 1", false, {"a8b7"}, limits);
    ASSERT_EQ(analysis.positions.size(), 2u);
    EXPECT_GE(analysis.positions[0].depth, 1);
    EXPECT_EQ(analysis.positions[0].line.front(), "a8b7");
    EXPECT_EQ(analysis.moves[0].mark, MoveMark::None);
}

TEST(GameAnalysis, MarksByTheDrop) {
    // Each bound belongs to the heavier mark: 0.099 is None, 0.1 already an Inaccuracy.
    const std::pair<double, MoveMark> cases[] = {
        {0.0, MoveMark::None},         {0.099, MoveMark::None},  {0.1, MoveMark::Inaccuracy},
        {0.199, MoveMark::Inaccuracy}, {0.2, MoveMark::Mistake}, {0.299, MoveMark::Mistake},
        {0.3, MoveMark::Blunder},      {1.0, MoveMark::Blunder},
    };
    for (const auto& [drop, mark] : cases)
        EXPECT_EQ(markForDrop(drop), mark) << drop;
}

}  // namespace
}  // namespace korvalen::play
