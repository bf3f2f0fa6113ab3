// The network's accumulators as the search keeps them: after every move and take-back of random
// games (of standard and Fischer random chess), and after null moves, the incrementally kept
// accumulator equals one computed afresh from the board, also when several plies were made before
// the next evaluation.
#include "engine/full/nnue/accumulator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/full/board/move_generator.h"
#include "support/chess960_positions.h"
#include "support/engine_positions.h"

namespace {

namespace full = korvalen::engine::full;
using full::CompactMove;

// Every neuron in use, with weights large enough that a missed or doubled row shows.
std::unique_ptr<full::Network> randomNetwork(unsigned seed) {
    auto network = std::make_unique<full::Network>();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> weight(-300, 300);
    for (auto& row : network->inputWeights)
        for (std::int16_t& value : row)
            value = static_cast<std::int16_t>(weight(random));
    for (std::int16_t& value : network->inputBiases)
        value = static_cast<std::int16_t>(weight(random));
    return network;
}

bool sameAccumulator(const full::Accumulator& a, const full::Accumulator& b) {
    return std::memcmp(a.values, b.values, sizeof a.values) == 0;
}

// What the random games went through, so that the test shows it met every kind of change.
struct Seen {
    int captures = 0;
    int promotions = 0;
    int castlings = 0;
    int enPassants = 0;
    int kingMoves = 0;
    int takeBacks = 0;
    int nullMoves = 0;
};

class RandomWalk {
public:
    RandomWalk(const full::Network& network, full::Position& position, unsigned seed)
        : network_(network), position_(position), random_(seed) {
        stack_->reset(network, position);
    }

    // One step: a move, a null move or a take-back; then, every other time, a comparison.
    void step(Seen& seen) {
        const int roll = static_cast<int>(random_() % 10);
        if (!line_.empty() && (roll < 3 || line_.size() + 2 >= full::AccumulatorStack::DEPTH)) {
            takeBack();
            ++seen.takeBacks;
        } else if (roll == 3 && !position_.inCheck()) {
            position_.makeNullMove();
            stack_->push(full::PieceChanges{});
            line_.push_back(CompactMove());
            ++seen.nullMoves;
        } else if (!playRandomMove(seen) && !line_.empty()) {
            takeBack();
        }
        if (random_() % 2 == 0) compare();
    }

    void compare() {
        full::Accumulator fresh;
        full::refreshAccumulator(network_, position_, fresh);
        ASSERT_TRUE(sameAccumulator(stack_->current(), fresh)) << line_.size() << " plies deep";
    }

private:
    bool playRandomMove(Seen& seen) {
        full::MoveList moves;
        full::generateMoves(position_, full::MoveKinds::ALL, moves);
        if (moves.empty()) return false;
        CompactMove move = moves[static_cast<int>(random_() % moves.size())].move;
        // Castling and en passant are rare among random moves: taken whenever the dice say so.
        for (const full::ScoredMove& entry : moves) {
            if (entry.move.kind() >= CompactMove::EN_PASSANT && random_() % 2 == 0)
                move = entry.move;
        }
        seen.captures += position_.isCapture(move) ? 1 : 0;
        seen.promotions += move.isPromotion() ? 1 : 0;
        seen.castlings += move.kind() == CompactMove::CASTLING ? 1 : 0;
        seen.enPassants += move.kind() == CompactMove::EN_PASSANT ? 1 : 0;
        seen.kingMoves += full::typeOf(position_.pieceOn(move.from())) == full::KING ? 1 : 0;
        position_.makeMove(move);
        stack_->push(position_.lastChanges());
        line_.push_back(move);
        return true;
    }

    void takeBack() {
        const CompactMove move = line_.back();
        line_.pop_back();
        if (move) {
            position_.unmakeMove(move);
        } else {
            position_.unmakeNullMove();
        }
        stack_->pop();
    }

    const full::Network& network_;
    full::Position& position_;
    std::mt19937 random_;
    std::unique_ptr<full::AccumulatorStack> stack_ = std::make_unique<full::AccumulatorStack>();
    std::vector<CompactMove> line_;
};

// With the processor's fastest vector code, and with the portable code.
class Accumulator : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { full::allowAvx2(GetParam()); }
    void TearDown() override { full::allowAvx2(true); }
};

TEST_P(Accumulator, IncrementalEqualsAFullRefreshThroughRandomGames) {
    const std::unique_ptr<full::Network> network = randomNetwork(7);
    Seen seen;
    unsigned seed = 1;
    struct Start {
        std::string fen;
        bool chess960;
    };
    std::vector<Start> starts;
    for (const std::string& fen : korvalen::test::VARIED_POSITIONS)
        starts.push_back({fen, false});
    // Fischer random castling, where king and rook may land on each other's squares.
    for (const korvalen::test::Chess960Perft& test : korvalen::test::CHESS960_PERFT)
        starts.push_back({test.fen, true});
    for (const Start& start : starts) {
        for (int game = 0; game < 6; ++game) {
            korvalen::test::BothPositions both(start.fen, start.chess960);
            RandomWalk walk(*network, both.position, seed++);
            for (int step = 0; step < 400 && !HasFatalFailure(); ++step)
                walk.step(seen);
            walk.compare();
        }
    }
    EXPECT_GT(seen.captures, 100);
    EXPECT_GT(seen.promotions, 10);
    EXPECT_GT(seen.castlings, 5);
    EXPECT_GT(seen.enPassants, 5);
    EXPECT_GT(seen.kingMoves, 100);
    EXPECT_GT(seen.takeBacks, 100);
    EXPECT_GT(seen.nullMoves, 20);
}

INSTANTIATE_TEST_SUITE_P(VectorCode, Accumulator, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Fastest" : "Portable";
                         });

}  // namespace
