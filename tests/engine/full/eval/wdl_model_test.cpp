// The win/draw/loss model: per mille that sum to 1000, a win more likely and a loss less likely
// the higher the score, at every amount of material; mates certain; an even score even; the
// material counted as the model was fitted with it.
#include "engine/full/eval/wdl_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "logic/board.h"

namespace {

namespace full = korvalen::engine::full;

TEST(WinDrawLoss, SumsToAThousandAndGrowsWithTheScore) {
    for (int material = -5; material <= full::WDL_FULL_MATERIAL + 5; material += 3) {
        full::WinDrawLoss previous = full::winDrawLoss(-5000, 0, material);
        for (int score = -5000; score <= 5000; score += 7) {
            const full::WinDrawLoss chances = full::winDrawLoss(score, 0, material);
            ASSERT_EQ(chances.win + chances.draw + chances.loss, 1000) << score << " " << material;
            ASSERT_GE(chances.win, 0);
            ASSERT_GE(chances.draw, 0);
            ASSERT_GE(chances.loss, 0);
            ASSERT_GE(chances.win, previous.win) << score << " " << material;
            ASSERT_LE(chances.loss, previous.loss) << score << " " << material;
            previous = chances;
        }
        // Even: as likely to win as to lose; far ahead: a win nearly certain.
        const full::WinDrawLoss even = full::winDrawLoss(0, 0, material);
        EXPECT_EQ(even.win, even.loss) << material;
        EXPECT_GT(full::winDrawLoss(1500, 0, material).win, 900) << material;
        EXPECT_GT(full::winDrawLoss(-1500, 0, material).loss, 900) << material;
    }
}

TEST(WinDrawLoss, AMateIsCertain) {
    const full::WinDrawLoss mating = full::winDrawLoss(31990, 3, 20);
    EXPECT_EQ(mating.win, 1000);
    EXPECT_EQ(mating.draw, 0);
    const full::WinDrawLoss mated = full::winDrawLoss(-31990, -2, 20);
    EXPECT_EQ(mated.loss, 1000);
    EXPECT_EQ(mated.win, 0);
}

TEST(WinDrawLoss, MaterialCountsBothSidesKingsAside) {
    const korvalen::logic::Board start(nullptr, nullptr);
    EXPECT_EQ(full::wdlMaterial(start), full::WDL_FULL_MATERIAL);
    std::string error;
    std::unique_ptr<korvalen::logic::Board> ending(korvalen::logic::Board::fromFen(
        "4k3/1n6/8/8/3b4/8/PPq5/R3K3 w - - 0 1", nullptr, nullptr, &error));
    ASSERT_NE(ending, nullptr) << error;
    EXPECT_EQ(full::wdlMaterial(*ending), 3 + 3 + 2 + 9 + 5);
}

}  // namespace
