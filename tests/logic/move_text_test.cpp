// Move text as the front ends and tools read and write it: squares, promotion letters, and the
// texts that are no move.
#include "logic/move_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvalen::logic {
namespace {

// Each test puts fixed texts or numbers through the reading and writing functions and compares the
// answers, and a last round trip reads back what was written. Squares count from a1 = 0 along the
// ranks, as file + 8 * rank, so e2 is 4 + 8 * 1 = 12 and e4 is 4 + 8 * 3 = 28. A promotion of 0
// means that no piece was named.
TEST(MoveText, ReadsFourCharactersOrFiveWithAPromotionLetter) {
    struct Case {
        const char* text;
        bool read;
        Square from;
        Square to;
        int promotion;
    };
    const Case cases[] = {
        {"e2e4", true, 12, 28, 0},     {"h8a1", true, 63, 0, 0},
        {"e1c1", true, 4, 2, 0},       {"e7e8q", true, 52, 60, QUEEN},
        {"e7e8R", true, 52, 60, ROOK}, {"a2a1b", true, 8, 0, BISHOP},
        {"a2a1N", true, 8, 0, KNIGHT}, {"e7e8k", false, 0, 0, 0},  // no piece a pawn becomes
        {"e7e8p", false, 0, 0, 0},     {"e7e8x", false, 0, 0, 0},
        {"e7e8qq", false, 0, 0, 0},    {"e2e", false, 0, 0, 0},
        {"", false, 0, 0, 0},          {"i2i4", false, 0, 0, 0},
        {"e0e4", false, 0, 0, 0},      {"e2e9", false, 0, 0, 0},
        {"E2E4", false, 0, 0, 0},      {"e2-e4", false, 0, 0, 0},
        {"O-O", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::optional<MoveText> move = readMoveText(c.text);
        ASSERT_EQ(move.has_value(), c.read) << c.text;
        // A refused text has no value to look into; the assertion above has already confirmed that
        // the refusal was expected.
        if (!move) continue;
        EXPECT_EQ(move->from, c.from) << c.text;
        EXPECT_EQ(move->to, c.to) << c.text;
        EXPECT_EQ(move->promotion, c.promotion) << c.text;
    }
}

TEST(MoveText, SquaresAtTheStartWhateverFollows) {
    // Only the first four characters count here, so "e2e45" passes although readMoveText takes no
    // such fifth character.
    for (const char* text : {"e2e4", "e2e4xyz", "e7e8q", "e2e45"})
        EXPECT_TRUE(readSquares(text)) << text;
    for (const char* text : {"e2e", "e2-e4", "O-O-O", " e2e4"})
        EXPECT_FALSE(readSquares(text)) << text;
    EXPECT_EQ(readSquare("a1"), Square{0});
    EXPECT_EQ(readSquare("h8"), Square{63});
    // A single square must fill its text exactly, unlike the pair above: one character is too few
    // and three are too many.
    EXPECT_FALSE(readSquare("h"));
    EXPECT_FALSE(readSquare("h88"));
}

TEST(MoveText, PromotionLettersAndWriting) {
    EXPECT_EQ(promotionKindOfLetter('q'), QUEEN);
    EXPECT_EQ(promotionKindOfLetter('R'), ROOK);
    EXPECT_EQ(promotionKindOfLetter('b'), BISHOP);
    EXPECT_EQ(promotionKindOfLetter('N'), KNIGHT);
    for (char letter : {'k', 'p', 'x', '1', '\0'})
        EXPECT_EQ(promotionKindOfLetter(letter), 0) << letter;
    EXPECT_EQ(writeMoveText(12, 28, 0), "e2e4");
    for (int kind : PROMOTION_KINDS) {
        const std::string text = writeMoveText(52, 60, kind);
        std::optional<MoveText> back = readMoveText(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(back->promotion, kind) << text;
    }
    // The letter is written in lower case for either side, while reading accepts both cases.
    EXPECT_EQ(writeMoveText(8, 0, KNIGHT), "a2a1n");
}

}  // namespace
}  // namespace korvalen::logic
