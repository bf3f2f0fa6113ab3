// Reading game records: what this program writes, what other programs write (comments,
// variations, NAGs, numbers run into moves, marks, several games, a set-up position), and
// texts that cannot be read, refused with the line where the trouble is.
#include "app/pgn_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/pgn.h"

namespace korvalen::app {
namespace {

// A refusal becomes a non-fatal test failure showing the reader's line and message, and the caller
// then gets an empty list. A size assertion therefore has to come before indexing the result.
std::vector<PgnRecord> readAll(const std::string& text) {
    PgnError error;
    std::optional<std::vector<PgnRecord>> games = readPgn(text, error);
    EXPECT_TRUE(games) << "line " << error.line << ": " << error.message << "\n" << text;
    return games.value_or(std::vector<PgnRecord>{});
}

// Moves are held as from-square and to-square, so castling is the king's own step (e1g1, e8c8), en
// passant names the empty square entered (e5f6), and a promotion adds the piece's letter (g7h8n).
TEST(PgnReader, WhatThisProgramWritesIsReadBack) {
    // En passant, castling both ways, a promotion to a knight.
    const std::vector<std::string> moves = {
        "e2e4", "d7d5", "e4e5", "f7f5", "e5f6",  "b8c6", "g1f3", "c8e6", "f1e2", "d8d6",
        "e1g1", "e8c8", "f6g7", "c8b8", "g7h8n", "d6d7", "h8g6", "h7g6", "d2d4", "e6g4",
    };
    // The quotes inside Black's name make the writer escape them and the reader undo it.
    const PgnHeader header{"Human", "KorVALEN \"0.2b\"", "2007.05.03", "*"};
    const std::string text = writePgn(header, moves);
    std::vector<PgnRecord> games = readAll(text);
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].moves, moves);
    EXPECT_EQ(games[0].result, "*");
    ASSERT_EQ(games[0].tags.size(), 7u);
    EXPECT_EQ(games[0].tags[5].name, "Black");
    EXPECT_EQ(games[0].tags[5].value, "KorVALEN \"0.2b\"");
    // Written again, it is the same record.
    games[0].notes.clear();
    // With the notes emptied, the record must give back the text character for character, escaped
    // quotes included.
    EXPECT_EQ(writePgn(games[0]), text);
}

// The result at the end of the moves is what parts one game from the next. A lone "*" counts as a
// game without moves, which is why the short tagless text further down yields three.
TEST(PgnReader, WhatOtherProgramsWriteIsRead) {
    const std::string text =
        "% an escaped line: [Event \"not a tag\"]\n"
        "[Event \"Club\"]\n"
        "[White \"A\"][Black \"B\"]\n"
        "[Result \"1-0\"]\n"
        "\n"
        "{A comment before the first move,\n"
        "over two lines} 1.e4 $1 e5! 2. Nf3 (2. f4 exf4 (2... d5) 3. Nf3) 2... Nc6 ; to the end\n"
        "3.Bb5 a6 4. Ba4 Nf6 5. O-O!? Be7 ?! 6. Re1 +- b5 7. Bb3 d6 8. c3 O-O 9. h3 $14 Nb8\n"
        "10. d4 Nbd7 11. c4 c6 12. cxb5 axb5 13. Nc3 Bb7 14. Bg5 b4 15. Nb1 h6 16. Bh4 c5\n"
        "17. dxe5 Nxe4 18. Bxe7 Qxe7 19. exd6 Qf6 20. Nbd2 Nxd6 21. Nc4 Nxc4 22. Bxc4 Nb6\n"
        "23. Ne5 Rae8 24. Bxf7+ Rxf7 25. Nxf7 Rxe1+ 26. Qxe1 Kxf7 27. Qe3 Qg5 28. Qxg5\n"
        "hxg5 29. b3 Ke6 30. a3 Kd6 31. axb4 cxb4 32. Ra5 Nd5 33. f3 Bc8 34. Kf2 Bf5\n"
        "35. Ra7 g6 36. Ra6+ Kc5 37. Ke1 Nf4 38. g3 Nxh3 39. Kd2 Kb5 40. Rd6 Kc5 41. Ra6\n"
        "Nf2 42. g4 Bd3 43. Re6 1/2-1/2\n"
        "\n"
        "[Event \"From a position\"]\n"
        "[SetUp \"1\"]\n"
        "[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 40\"]\n"
        "\n"
        "40... Kd7 41. e4 Ke6 42.e5\n";
    std::vector<PgnRecord> games = readAll(text);
    ASSERT_EQ(games.size(), 2u);
    // Event, White, Black and Result: two tags may share a line, and the one on the "%" line is
    // not counted.
    EXPECT_EQ(games[0].tags.size(), 4u);
    EXPECT_EQ(games[0].tags[0].value, "Club");
    // 42 full moves and White's 43rd make 2 * 42 + 1 = 85; moves inside the variations are left
    // out.
    EXPECT_EQ(games[0].moves.size(), 85u);
    // After the nested variations, 2... Nc6 must be played from the position after 2. Nf3, not
    // from the one where a variation ended.
    EXPECT_EQ(std::vector<std::string>(games[0].moves.begin(), games[0].moves.begin() + 6),
              (std::vector<std::string>{"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"}));
    // White's move n stands at index 2 * (n - 1), so index 8 is 5. O-O.
    EXPECT_EQ(games[0].moves[8], "e1g1");
    EXPECT_EQ(games[0].moves.back(), "a6e6");
    // The Result tag of this game says 1-0; the result written after the moves wins over it.
    EXPECT_EQ(games[0].result, "1/2-1/2");
    // Without a result in the moves, the tag's or none.
    EXPECT_EQ(games[1].startFen, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40");
    // The FEN gives Black the move, so the list starts with a black move and even indexes are
    // Black's here.
    EXPECT_EQ(games[1].moves, (std::vector<std::string>{"e8d7", "e2e4", "d7e6", "e4e5"}));
    EXPECT_EQ(games[1].result, "*");
    EXPECT_EQ(readAll("[Result \"0-1\"]\n1. f3 e5 2. g4 Qh4#\n").front().result, "0-1");
    // Games without tags, one after the other.
    EXPECT_EQ(readAll("1. e4 1-0 1. d4 0-1 *").size(), 3u);
    // A byte-order mark first, and line ends of two bytes.
    EXPECT_EQ(
        readAll("\xEF\xBB\xBF[White \"A\"]\r\n\r\n1. e4 e5\r\n2. Nf3 *\r\n").front().moves.size(),
        3u);
}

TEST(PgnReader, ATextThatCannotBeReadIsRefusedWithItsLine) {
    struct Refused {
        std::string text;
        // Counted from 1; 0 when the text holds no game at all and no line can be blamed.
        int line;
        std::string message;
    };
    const Refused cases[] = {
        {"[Event \"x\"]\n\n1. e4 e5\n2. Ke3 Nc6\n", 4,
         "\"Ke3\" is no legal move of white at move 2"},
        {"1. e4 e5 2. Nf3 Nf6 3. Nxe5 Nxe5\n", 1, "\"Nxe5\" is no legal move of black at move 3"},
        {"1. e4 {a comment\nthat goes on\n", 1, "the comment begun here is not closed"},
        {"1. e4\n(1. d4 d5\n2. c4 e6\n", 2, "the variation begun here is not closed"},
        {"1. e4 (1. d4) e5\n2. Nf3 Nc6)\n", 2, "a ')' closes no variation"},
        {"[White \"A]\n1. e4\n", 1, "a tag is written [Name \"value\"]"},
        {"[White A]\n", 1, "a tag is written [Name \"value\"]"},
        {"\n[White \"A\\\nB\"]\n", 2, "a tag is written [Name \"value\"]"},
        {"[Event \"x\"]\n[FEN \"8/8/8 w - - 0 1\"]\n1. e4\n", 2, "the FEN tag sets up no position"},
        {"[Variant \"Crazyhouse\"]\n1. e4\n", 1, "the variant \"Crazyhouse\" is not chess"},
        {"1. e4 $ e5\n", 1, "a '$' without the number of a NAG"},
        {"1. e4 e5 }\n", 1, "\"}\" closes nothing"},
        {"[White \"A\"]]\n1. e4\n", 1, "\"]\" closes nothing"},
        {"1. e4 (e5 ] d5)\n", 1, "\"]\" closes nothing"},
        {"1. e4 -- 2. d4\n", 1, "\"--\" is no legal move of black at move 1"},
        {"\x7f"
         "ELF\x02\x01\n",
         1, "\"?ELF??\" is no legal move of white at move 1"},
        {"", 0, "no game in it"},
        {"\n  {only a comment}\n", 0, "no game in it"},
    };
    for (const Refused& c : cases) {
        // A new error for each case, so that a line or message left by the one before cannot
        // satisfy the checks.
        PgnError error;
        EXPECT_FALSE(readPgn(c.text, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        // Only the beginning is compared, so a message may go on after the expected words.
        EXPECT_TRUE(error.message.starts_with(c.message)) << error.message << "\n" << c.text;
    }
}

}  // namespace
}  // namespace korvalen::app
