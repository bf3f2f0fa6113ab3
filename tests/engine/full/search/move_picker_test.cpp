// The full search's move picker: every legal move handed out once, also whatever the histories,
// killers, counter and table move hold (the quiescence picker every noisy move, or every
// evasion in check), and once the quiet moves are skipped only those of them that give check,
// which the pruning spares.
#include "engine/full/search/move_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/engine_positions.h"

namespace {

namespace full = korvalen::engine::full;
using korvalen::test::BothPositions;
using korvalen::test::legalMove;
using korvalen::test::VARIED_POSITIONS;

constexpr int PLY = 3;

// The moves the picker gives, in its order; after the first `beforeSkip` of them the quiet moves
// are skipped (never, when negative).
std::vector<std::string> pickedMoves(const std::string& fen,
                                     const std::vector<std::string>& killers, int beforeSkip) {
    const BothPositions both(fen);
    auto history = std::make_unique<full::MoveHistory>();
    history->clear();
    for (const std::string& killer : killers)
        history->addKiller(PLY, legalMove(both.position, killer));
    full::MovePicker picker(both.position, full::CompactMove(), *history, PLY, full::CompactMove());
    std::vector<std::string> picked;
    for (;;) {
        if (static_cast<int>(picked.size()) == beforeSkip) picker.skipQuiets();
        const full::CompactMove move = picker.next();
        if (!move) return picked;
        picked.push_back(both.position.moveText(move));
    }
}

std::vector<std::string> sorted(std::vector<std::string> moves) {
    std::sort(moves.begin(), moves.end());
    return moves;
}

TEST(MovePicker, GivesEveryLegalMoveOnce) {
    const char* fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    const BothPositions both(fen);
    full::MoveList legal;
    full::generateMoves(both.position, full::MoveKinds::ALL, legal);
    std::vector<std::string> expected;
    for (const full::ScoredMove& entry : legal)
        expected.push_back(both.position.moveText(entry.move));
    EXPECT_EQ(sorted(pickedMoves(fen, {"e1d1", "a2a3"}, -1)), sorted(expected));
}

TEST(MovePicker, SkippingTheQuietMovesKeepsTheirChecks) {
    struct SkipCase {
        const char* fen;
        std::vector<std::string> killers;
        int beforeSkip;
        std::vector<std::string> expected;
    };
    const SkipCase cases[] = {
        // After Ra6 bxa6 of the quiet mate in two: the killers come before the other quiet
        // moves, and a pruned killer must not take the mating b7 with it.
        {"kbK5/p7/pP6/8/8/8/8/8 w - - 0 2", {"c8d7", "c8d8"}, 2, {"b6a7", "c8d8", "b6b7"}},
        // Every knight move uncovers the rook's check; no rook or king move checks.
        {"k7/8/8/8/N7/8/8/R3K3 w - - 0 1", {}, 0, {"a4b2", "a4b6", "a4c3", "a4c5"}},
        // The captures still come, the quiet moves without check do not.
        {"7k/8/8/8/8/8/8/Rn2K3 w - - 0 1", {}, 0, {"a1b1", "a1a8"}},
    };
    for (const SkipCase& test : cases)
        EXPECT_EQ(sorted(pickedMoves(test.fen, test.killers, test.beforeSkip)),
                  sorted(test.expected))
            << test.fen;
}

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
    const int extreme = full::HISTORY_LIMIT;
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
