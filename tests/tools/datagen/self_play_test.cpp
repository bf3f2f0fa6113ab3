// A self-play game: its records hold the positions played with their keys and legal moves, the
// result is the game's from each side's view, a stop drops the game, and endgame tables, when
// a prober is given, end it with their result.
#include "datagen/self_play.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "datagen/starts.h"
#include "engine/full/board/position.h"
#include "engine/full/nnue/built_in_network.h"
#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::datagen {
namespace {

namespace full = engine::full;

std::unique_ptr<logic::Board> startBoard(const std::string& fen, bool chess960 = false) {
    std::string error;
    return std::unique_ptr<logic::Board>(
        logic::Board::fromFen(fen, nullptr, nullptr, &error, chess960));
}

SelfPlaySettings quickSettings() {
    SelfPlaySettings settings;
    settings.nodes = 300;
    return settings;
}

TEST(SelfPlay, RecordsEveryPositionWithItsKeyMoveAndResult) {
    // Chess960 castling is recorded as the king's move too.
    const std::string start = chess960Fen(0);
    std::unique_ptr<logic::Board> board = startBoard(start, true);
    ASSERT_TRUE(board);
    SelfPlay selfPlay(quickSettings(), 1, full::builtInNetwork());
    const std::atomic<bool> stop{false};
    const GameRecord game = selfPlay.play(*board, 0, stop);
    ASSERT_FALSE(game.positions.empty());
    ASSERT_EQ(game.keys.size(), game.positions.size());
    EXPECT_EQ(selfPlay.tally().searches, game.positions.size());
    EXPECT_GE(selfPlay.tally().nodes, 300 * game.positions.size());

    std::unique_ptr<logic::Board> replay = startBoard(start, true);
    for (std::size_t i = 0; i < game.positions.size(); ++i) {
        full::Position position;
        position.setFromBoard(*replay);
        const full::TrainingRecord& record = game.positions[i];
        EXPECT_EQ(record, [&] {
            full::TrainingRecord expected = full::recordOf(position);
            expected.score = record.score;
            expected.move = record.move;
            expected.result = record.result;
            expected.flags = record.flags;
            return expected;
        }());
        EXPECT_EQ(game.keys[i], position.key());
        const int whiteResult =
            record.sideToMove == full::WHITE_SIDE ? record.result : -record.result;
        EXPECT_EQ(whiteResult, game.whiteResult);
        logic::Move* move = replay->findMoveByText(position.moveText(record.move));
        ASSERT_NE(move, nullptr) << replay->toFen() << " " << record.move.text();
        move->execute(*replay);
        replay->pushMove(move);
    }
}

TEST(SelfPlay, AStopDropsTheGame) {
    std::unique_ptr<logic::Board> board = startBoard(chess960Fen(518), true);
    ASSERT_TRUE(board);
    SelfPlay selfPlay(quickSettings(), 1, full::builtInNetwork());
    const std::atomic<bool> stop{true};
    EXPECT_TRUE(selfPlay.play(*board, 0, stop).positions.empty());
}

TEST(SelfPlay, EndgameTablesEndTheGameWithTheirResult) {
    std::unique_ptr<logic::Board> board = startBoard("8/8/4k3/8/8/3K4/3P4/8 w - - 0 1");
    ASSERT_TRUE(board);
    SelfPlay selfPlay(quickSettings(), 1, full::builtInNetwork());
    int probes = 0;
    // Tables that know the position from the fifth on: white wins.
    selfPlay.setTableProbe([&probes](const full::Position& position) -> std::optional<int> {
        if (++probes < 5) return std::nullopt;
        return position.sideToMove() == full::WHITE_SIDE ? 1 : -1;
    });
    const std::atomic<bool> stop{false};
    const GameRecord game = selfPlay.play(*board, 40, stop);
    EXPECT_EQ(game.end, GameEnd::TABLES);
    EXPECT_EQ(game.whiteResult, 1);
    ASSERT_EQ(game.positions.size(), 4u);
    EXPECT_EQ(game.positions[1].result, -1);  // black to move, lost
}

}  // namespace
}  // namespace korvalen::datagen
