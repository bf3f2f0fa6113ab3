// The full search's move order: whatever the histories, killers, counter and table move hold,
// the picker hands out every legal move exactly once (the quiescence picker every noisy move,
// or every evasion in check); and the capture history keeps one bounded entry for each moving
// piece, destination and victim.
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
            history.updateCaptureHistory(piece, move.to(), position.capturedBy(move), bonus);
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

TEST(MoveHistory, CaptureHistoryHasItsOwnEntryForEachPieceDestinationAndVictim) {
    auto history = std::make_unique<full::MoveHistory>();
    history->clear();
    // The white victims stand for their types; the black ones must find the same entries.
    std::vector<full::Piece> victims;
    for (int type = full::PAWN; type <= full::KING; ++type)
        victims.push_back(full::makePiece(full::WHITE_SIDE, static_cast<full::PieceType>(type)));
    victims.push_back(full::NO_PIECE);
    // A first bonus from zero is stored as it is: distinct bonuses mark distinct entries.
    int index = 0;
    for (full::Piece piece = 0; piece < 12; ++piece)
        for (int square = 0; square < 64; ++square)
            for (full::Piece victim : victims)
                history->updateCaptureHistory(piece, square, victim, ++index);
    ASSERT_LT(index, full::MoveHistory::HISTORY_LIMIT);
    index = 0;
    for (full::Piece piece = 0; piece < 12; ++piece)
        for (int square = 0; square < 64; ++square)
            for (full::Piece victim : victims) {
                ++index;
                ASSERT_EQ(history->captureHistory(piece, square, victim), index)
                    << "piece " << int(piece) << " square " << square << " victim " << int(victim);
                if (victim == full::NO_PIECE) continue;
                const full::Piece black = victim + full::PIECE_TYPES;
                ASSERT_EQ(history->captureHistory(piece, square, black), index)
                    << "piece " << int(piece) << " square " << square << " victim " << int(black);
            }
}

TEST(MoveHistory, CaptureHistoryStaysWithinItsLimit) {
    auto history = std::make_unique<full::MoveHistory>();
    history->clear();
    const int limit = full::MoveHistory::HISTORY_LIMIT;
    const full::Piece queen = full::makePiece(full::WHITE_SIDE, full::QUEEN);
    const full::Piece rook = full::makePiece(full::BLACK_SIDE, full::ROOK);
    for (int i = 0; i < 1000; ++i)
        history->updateCaptureHistory(queen, 63, rook, limit);
    EXPECT_GT(history->captureHistory(queen, 63, rook), 0);
    EXPECT_LE(history->captureHistory(queen, 63, rook), limit);
    for (int i = 0; i < 1000; ++i)
        history->updateCaptureHistory(queen, 63, full::NO_PIECE, -limit);
    EXPECT_LT(history->captureHistory(queen, 63, full::NO_PIECE), 0);
    EXPECT_GE(history->captureHistory(queen, 63, full::NO_PIECE), -limit);
}

}  // namespace
