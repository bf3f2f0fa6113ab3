// A game's analysis written into its record and its curve: the scores as comments from White's
// view, the marks and better lines, the annotator's tag, the moves named for the plot; and the
// plot in the terminal.
#include "app/game_annotation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/score_plot.h"
#include "support/program.h"

namespace korvalen::app {
namespace {

play::PositionVerdict verdict(logic::Color side, int centipawns, int mate, int depth) {
    play::PositionVerdict position;
    position.sideToMove = side;
    position.centipawns = centipawns;
    position.mateInMoves = mate;
    position.depth = depth;
    return position;
}

TEST(GameAnnotation, ScoresAreWrittenFromWhitesViewInPawns) {
    const std::pair<play::PositionVerdict, std::string> cases[] = {
        {verdict(logic::WHITE, 35, 0, 18), "+0.35/18"},
        {verdict(logic::BLACK, 35, 0, 18), "-0.35/18"},
        {verdict(logic::BLACK, -1205, 0, 7), "+12.05/7"},
        {verdict(logic::WHITE, -8, 0, 1), "-0.08/1"},
        {verdict(logic::WHITE, 0, 0, 5), "0.00/5"},
        {verdict(logic::BLACK, 31990, 3, 20), "-M3/20"},
        {verdict(logic::BLACK, -31990, -2, 9), "+M2/9"},
    };
    for (const auto& [position, text] : cases)
        EXPECT_EQ(scoreComment(position), text);
    play::PositionVerdict mated;
    mated.ending = play::Ending::Checkmate;
    EXPECT_EQ(scoreComment(mated), "");
}

TEST(GameAnnotation, TheRecordGetsNotesAndTheAnnotatorTheCurveItsMoves) {
    PgnRecord record;
    record.tags = {{"White", "W"}, {"Annotator", "someone"}, {"Black", "B"}};
    record.moves = {"f2f3", "e7e5", "g2g4", "d8h4"};
    record.result = "0-1";
    play::AnalysisLimits limits;
    limits.maxDepth = 4;
    limits.millisPerPosition = 600'000;
    const AnnotatedGame game = annotateGame(record, limits);

    ASSERT_EQ(game.record.notes.size(), 4u);
    EXPECT_EQ(game.record.notes[2].mark, "??");
    EXPECT_TRUE(game.record.notes[2].comment.starts_with("-M1/")) << game.record.notes[2].comment;
    ASSERT_FALSE(game.record.notes[2].variation.empty());
    EXPECT_FALSE(game.record.notes[2].variationComment.empty());
    // The mate ends the game: no score after it, no mark.
    EXPECT_EQ(game.record.notes[3].comment, "");
    EXPECT_EQ(game.record.notes[3].mark, "");
    EXPECT_TRUE(game.record.notes[3].variation.empty());
    ASSERT_EQ(game.record.tags.size(), 3u);
    EXPECT_EQ(game.record.tags[1].value, "KorVALEN 0.2b");

    EXPECT_EQ(game.curve.title, "W - B, 0-1");
    EXPECT_EQ(game.curve.moveNames,
              (std::vector<std::string>{"1. f3", "1... e5", "2. g4", "2... Qh4#"}));
    ASSERT_EQ(game.curve.whiteScores.size(), 5u);
    EXPECT_EQ(game.curve.whiteScores.back(), 0.0);
    EXPECT_EQ(game.curve.marks[2], play::MoveMark::Blunder);
    EXPECT_TRUE(game.summary.starts_with("White: ")) << game.summary;
    EXPECT_NE(game.summary.find(" mistakes, 1 blunder; Black: "), std::string::npos)
        << game.summary;
    EXPECT_TRUE(game.summary.ends_with(" mistakes, 0 blunders.")) << game.summary;
}

TEST(ScorePlot, TheTerminalPlotHasItsRowsAndTheMoveNumbers) {
    ScoreCurve curve;
    curve.whiteScores = {0.5, 0.9, 0.1, 1.0};
    curve.firstMoveNumber = 12;
    curve.whiteMovesFirst = false;
    const std::vector<std::string> lines = test::outputLines(scorePlotText(curve, 8, 5));
    ASSERT_EQ(lines.size(), 6u);
    // Top row: White wins; the middle row the even line; a bar from it to each score.
    // Eight columns for four positions: 0.5 0.5 0.5 0.9 0.9 0.1 0.1 1.0.
    EXPECT_EQ(lines[0], "White |   ##  #");
    EXPECT_EQ(lines[1], "      |   ##  #");
    EXPECT_EQ(lines[2], "      |--------");
    EXPECT_EQ(lines[3], "      |     ## ");
    EXPECT_EQ(lines[4], "Black |     ## ");
    // From black's 12th move to the last one played, black's 13th.
    EXPECT_EQ(lines[5], "       12    13");
}

}  // namespace
}  // namespace korvalen::app
