// Game records in PGN: the tags, the numbered SAN moves, the lines and the result.
#include "app/pgn.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/program.h"

namespace korvalen::app {
namespace test = korvalen::test;
namespace {

// The moves go in as coordinates and come out as SAN, so the writer has to follow the game on a
// board: d8h4 gets its "#" because it mates. The four fields are White, Black, Date and Result, in
// that order.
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

// A quote and a backslash both get a backslash in front. With no moves, the blank line after the
// tags is followed directly by the result.
TEST(Pgn, AQuoteInATagIsEscapedAndAGameWithoutMovesHasTheResultAlone) {
    const std::string pgn = writePgn({"A \"B\" C\\D", "Human", "????.??.??", "*"}, {});
    EXPECT_NE(pgn.find("[White \"A \\\"B\\\" C\\\\D\"]\n"), std::string::npos) << pgn;
    EXPECT_TRUE(pgn.ends_with("]\n\n*\n\n")) << pgn;
}

TEST(Pgn, LongGamesAreWrappedBetweenWordsBelowEightyColumns) {
    // The knights out and back, 30 times: 120 plies.
    std::vector<std::string> moves;
    // One round is four plies, or two numbered moves, so 30 rounds end at move 60.
    for (int i = 0; i < 30; ++i)
        for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"})
            moves.push_back(move);
    std::vector<std::string> text =
        test::outputLines(writePgn({"Human", "Human", "2007.05.03", "*"}, moves));
    ASSERT_GT(text.size(), 10u);
    std::string movetext;
    // Seven tags and a blank line take indexes 0 to 7, so the moves start at 8.
    for (std::size_t i = 8; i < text.size(); ++i) {
        EXPECT_LT(text[i].size(), 80u) << text[i];
        if (text[i].empty()) continue;
        EXPECT_NE(text[i].front(), ' ');
        EXPECT_NE(text[i].back(), ' ');
        // Joining the lines with one space undoes the wrapping, so a word split across lines would
        // show.
        movetext += (movetext.empty() ? "" : " ") + text[i];
    }
    EXPECT_TRUE(movetext.starts_with("1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 ")) << movetext;
    EXPECT_TRUE(movetext.ends_with(" 60. Ng1 Ng8 *")) << movetext;
}

TEST(Pgn, TheRecordStopsBeforeAMoveThatIsNotLegal) {
    // The pawn on e5 blocks e4e5. The record ends there, drops d7d5 as well, and still closes with
    // the result.
    const std::string pgn =
        writePgn({"Human", "Human", "2007.05.03", "*"}, {"e2e4", "e7e5", "e4e5", "d7d5"});
    EXPECT_TRUE(pgn.ends_with("\n1. e4 e5 *\n\n")) << pgn;
}

TEST(Pgn, TheDateIsWrittenWithDotsAndTwoDigitMonthsAndDays) {
    // A tm counts years from 1900 and months from 0, so 4 is May. Noon keeps an hour's
    // daylight-saving shift on the same day.
    std::tm day{};
    day.tm_year = 2007 - 1900;
    day.tm_mon = 4;
    day.tm_mday = 3;
    day.tm_hour = 12;
    EXPECT_EQ(pgnDate(std::mktime(&day)), "2007.05.03");
}

}  // namespace
}  // namespace korvalen::app
