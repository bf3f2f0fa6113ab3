// The full search's move order: whatever the histories, killers, counter and table move hold,
// the picker hands out every legal move exactly once (the quiescence picker every noisy move,
// or every evasion in check).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/full/move_generator.h"
#include "engine/full/move_history.h"
#include "engine/full/move_picker.h"
#include "engine/full/position.h"
#include "support/engine_positions.h"

namespace {

namespace full = korvalen::engine::full;
using korvalen::test::BothPositions;
using korvalen::test::VARIED_POSITIONS;

constexpr int PLY = 3;

std::vector<std::uint16_t> sortedBits(const std::vector<full::CompactMove>& moves) {
    std::vector<std::uint16_t> bits;
    for (full::CompactMove move : moves)
        bits.push_back(move.bits());
    std::sort(bits.begin(), bits.end());
    return bits;
}

std::vector<full::CompactMove> generated(const full::Position& position, full::MoveKinds kinds) {
    full::MoveList list;
    full::generateMoves(position, kinds, list);
    std::vector<full::CompactMove> moves;
    for (const full::ScoredMove& entry : list)
        moves.push_back(entry.move);
    return moves;
}

std::vector<full::CompactMove> pickedAll(full::MovePicker& picker) {
    std::vector<full::CompactMove> moves;
    while (const full::CompactMove move = picker.next())
        moves.push_back(move);
    return moves;
}

// Histories at their limits both ways, so that scores of different kinds meet and cross.
void fillHistories(full::MoveHistory& history, const full::Position& position,
                   const std::vector<full::CompactMove>& moves, std::mt19937& random) {
    const int extreme = full::MoveHistory::HISTORY_LIMIT;
    for (int round = 0; round < 20; ++round) {
        for (full::CompactMove move : moves) {
            const int bonus = random() % 2 == 0 ? extreme : -extreme;
            const full::Piece piece = position.pieceOn(move.from());
            history.updateHistory(position.sideToMove(), move, bonus);
            full::MoveHistory::updateContinuation(history.continuation(piece, move.to()), piece,
                                                  move, bonus);
        }
    }
}

// Positions from random games started at the varied positions, the start of each included.
std::vector<full::Position> samplePositions() {
    std::vector<full::Position> positions;
    std::mt19937 random(5);
    for (const std::string& fen : VARIED_POSITIONS) {
        BothPositions both(fen);
        full::Position position = both.position;
        for (int ply = 0; ply < 40; ++ply) {
            positions.push_back(position);
            const std::vector<full::CompactMove> moves = generated(position, full::MoveKinds::ALL);
            if (moves.empty()) break;
            position.makeMove(moves[random() % moves.size()]);
        }
    }
    return positions;
}

TEST(MovePicker, GivesEveryMoveOnceWhateverTheHistoriesHold) {
    std::mt19937 random(17);
    const std::vector<full::Position> positions = samplePositions();
    auto history = std::make_unique<full::MoveHistory>();
    // Moves of other positions stand for killers and table moves left by other branches.
    std::vector<full::CompactMove> strangers;
    for (std::size_t number = 0; number < positions.size(); ++number) {
        const full::Position& position = positions[number];
        const std::vector<full::CompactMove> legal = generated(position, full::MoveKinds::ALL);
        history->clear();
        fillHistories(*history, position, legal, random);
        const auto anyMove = [&]() -> full::CompactMove {
            const bool own = !legal.empty() && (strangers.empty() || random() % 2 == 0);
            return own ? legal[random() % legal.size()] : strangers[random() % strangers.size()];
        };
        if (!legal.empty() || !strangers.empty()) {
            history->addKiller(PLY, anyMove());
            history->addKiller(PLY, anyMove());
        }
        const full::CompactMove table = legal.empty() ? full::CompactMove() : anyMove();
        const full::CompactMove counter = legal.empty() ? full::CompactMove() : anyMove();
        const full::Piece moved = position.pieceOn(legal.empty() ? 0 : legal[0].from());
        const full::MoveHistory::Continuation* continuations[] = {history->continuation(moved, 0),
                                                                  nullptr};

        full::MovePicker picker(position, table, *history, PLY, counter, continuations);
        EXPECT_EQ(sortedBits(pickedAll(picker)), sortedBits(legal)) << "position " << number;

        // A capture that under-promotes is generated among the quiet moves, yet as the table's
        // move the quiescence search plays it too.
        full::MovePicker quiescence(position, table, *history);
        std::vector<full::CompactMove> picked = pickedAll(quiescence);
        const full::MoveKinds kinds =
            position.inCheck() ? full::MoveKinds::ALL : full::MoveKinds::NOISY;
        std::vector<full::CompactMove> expected = generated(position, kinds);
        if (!picked.empty() && picked[0] == table && position.isCapture(table) &&
            std::find(expected.begin(), expected.end(), table) == expected.end())
            expected.push_back(table);
        EXPECT_EQ(sortedBits(picked), sortedBits(expected)) << "position " << number;

        if (!legal.empty()) strangers.push_back(legal[random() % legal.size()]);
    }
}

}  // namespace
