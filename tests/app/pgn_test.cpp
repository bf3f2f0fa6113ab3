// Game records in PGN: the tags, the numbered SAN moves, the lines and the result, and what an
// annotator adds: marks, comments and better lines as variations.
#include "app/pgn.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/program.h"

namespace korvalen::app {
namespace test = korvalen::test;
namespace {

// Each test hands writePgn a game, as a tag set with a list of coordinate moves or as a PgnRecord,
// and checks the text it returns. The moves go in as squares and come out as SAN, so writePgn must
// play them through from the start position, the standard one unless the record gives a FEN. The
// last test checks pgnDate, the source of the date tag's format.
TEST(Pgn, TagsThenNumberedMovesThenTheResult) {
    const std::string pgn =
        writePgn({"Human", "KorVALEN", "2007.05.03", "0-1"}, {"f2f3", "e7e5", "g2g4", "d8h4"});
    EXPECT_EQ(pgn,
              "[Event \"Casual game\"]\n"
              "[Site \"?\"]\n"
              "[Date \"2007.05.03\"]\n"
              "[Round \"-\"]\n"
              "[White \"Human\"]\n"
              "[Black \"KorVALEN\"]\n"
              "[Result \"0-1\"]\n"
              "\n"
              "1. f3 e5 2. g4 Qh4# 0-1\n"
              "\n");
}

TEST(Pgn, AQuoteInATagIsEscapedAndAGameWithoutMovesHasTheResultAlone) {
    const std::string pgn = writePgn({"A \"B\" C\\D", "Human", "????.??.??", "*"}, {});
    EXPECT_NE(pgn.find("[White \"A \\\"B\\\" C\\\\D\"]\n"), std::string::npos) << pgn;
    EXPECT_TRUE(pgn.ends_with("]\n\n*\n\n")) << pgn;
}

TEST(Pgn, LongGamesAreWrappedBetweenWordsBelowEightyColumns) {
    // The knights out and back, 30 times: 120 plies.
    std::vector<std::string> moves;
    // Four plies a round make two full moves, so 30 rounds end at move 60, the number checked at
    // the end.
    for (int i = 0; i < 30; ++i)
        for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"})
            moves.push_back(move);
    std::vector<std::string> text =
        test::outputLines(writePgn({"Human", "Human", "2007.05.03", "*"}, moves));
    ASSERT_GT(text.size(), 10u);
    std::string movetext;
    for (std::size_t i = 8; i < text.size(); ++i) {
        EXPECT_LT(text[i].size(), 80u) << text[i];
        if (text[i].empty()) continue;
        EXPECT_NE(text[i].front(), ' ');
        EXPECT_NE(text[i].back(), ' ');
        // Joining the lines with one space undoes the wrapping, so a word split across two lines
        // would show up in the checks below.
        movetext += (movetext.empty() ? "" : " ") + text[i];
    }
    EXPECT_TRUE(movetext.starts_with("1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 ")) << movetext;
    EXPECT_TRUE(movetext.ends_with(" 60. Ng1 Ng8 *")) << movetext;
}

TEST(Pgn, TheRecordStopsBeforeAMoveThatIsNotLegal) {
    // The pawn on e5 blocks e4e5. The d7d5 after it is dropped too, since nothing past the first
    // illegal move can be trusted to fit the position.
    const std::string pgn =
        writePgn({"Human", "Human", "2007.05.03", "*"}, {"e2e4", "e7e5", "e4e5", "d7d5"});
    EXPECT_TRUE(pgn.ends_with("\n1. e4 e5 *\n\n")) << pgn;
}

TEST(Pgn, NotesFollowTheirMovesAndABlackMoveAfterThemIsNumberedAgain) {
    PgnRecord record;
    record.tags = {{"White", "A"}, {"Black", "B"}};
    record.moves = {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"};
    // Notes run parallel to the moves by index: notes[5] belongs to g8f6, Black's third move. Its
    // variation replaces that move, so it starts again at 3... and goes on with 4.
    record.notes.resize(7);
    record.notes[0].comment = "+0.30/12";
    record.notes[5].mark = "??";
    record.notes[5].comment = "+M1/9";
    record.notes[5].variation = {"g7g6", "h5f3"};
    record.notes[5].variationComment = "+0.50/9";
    record.result = "1-0";
    // The first line of moves is 78 characters long; " Qf3)" would make it 83, so it breaks even
    // inside a variation.
    EXPECT_EQ(writePgn(record),
              "[White \"A\"]\n[Black \"B\"]\n\n"
              "1. e4 {+0.30/12} 1... e5 2. Qh5 Nc6 3. Bc4 Nf6?? {+M1/9} (3... g6 {+0.50/9} 4.\n"
              "Qf3) 4. Qxf7# 1-0\n\n");
}

TEST(Pgn, AGameFromAPositionStartsWithItsMoveNumberAndSide) {
    PgnRecord record;
    record.startFen = "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40";
    record.moves = {"e8d7", "e2e4"};
    // One note for two moves: the later move simply has none. After the variation the main line
    // returns to 41, the number that the variation also reached.
    record.notes = {{"", "", {"e8f7", "e2e3"}, "0.00/5"}};
    EXPECT_TRUE(writePgn(record).ends_with("\n40... Kd7 (40... Kf7 {0.00/5} 41. e3) 41. e4 *\n\n"))
        << writePgn(record);
    // A brace inside a comment would end it early.
    record.notes = {{"", "a } b", {}, ""}};
    EXPECT_NE(writePgn(record).find("{a ) b}"), std::string::npos) << writePgn(record);
}

TEST(Pgn, TheDateIsWrittenWithDotsAndTwoDigitMonthsAndDays) {
    std::tm day{};
    // tm_year counts from 1900 and tm_mon from 0, so 4 is May.
    day.tm_year = 2007 - 1900;
    day.tm_mon = 4;
    day.tm_mday = 3;
    // At noon, an hour's shift for daylight saving cannot move the date to another day.
    day.tm_hour = 12;
    EXPECT_EQ(pgnDate(std::mktime(&day)), "2007.05.03");
}

}  // namespace
}  // namespace korvalen::app
