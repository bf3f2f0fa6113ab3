// The full search's move picker: every legal move handed out once, and once the quiet moves
// are skipped only those of them that give check, which the pruning spares.
#include "engine/full/move_picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/engine_positions.h"

namespace {

namespace full = korvalen::engine::full;
using korvalen::test::BothPositions;

constexpr int PLY = 3;

full::CompactMove legalMove(const full::Position& position, const std::string& text) {
    full::MoveList legal;
    full::generateMoves(position, full::MoveKinds::ALL, legal);
    for (const full::ScoredMove& entry : legal)
        if (position.moveText(entry.move) == text) return entry.move;
    ADD_FAILURE() << text << " is not legal";
    return full::CompactMove();
}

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

}  // namespace
