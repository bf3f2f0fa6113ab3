// The network's accumulators as the search keeps them: after every move and take-back of random
// games (of standard and Fischer random chess), and after null moves, the incrementally kept
// accumulator equals one computed afresh from the board, also when several plies were made before
// the next evaluation.
#include "engine/full/nnue/accumulator.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Fourteen king buckets, mirrored: the first two ranks a bucket for each square of files a-d,
// then a bucket for each rank; so that most king moves in the random games change the bucket
// or the wing.
full::KingBuckets fineLayout() {
    full::KingBuckets buckets;
    buckets.mirrored = true;
    buckets.count = 14;
    for (int square = 0; square < 64; ++square) {
        const int rank = full::rankOfSquare(square);
        const int file = std::min(full::fileOfSquare(square), 7 - full::fileOfSquare(square));
        buckets.ofSquare[square] = static_cast<std::uint8_t>(rank < 2 ? rank * 4 + file : rank + 6);
    }
    return buckets;
}

// Every neuron in use, with weights large enough that a missed or doubled row shows.
std::unique_ptr<full::Network> randomNetwork(unsigned seed, const full::KingBuckets& buckets,
                                             int width) {
    auto network = std::make_unique<full::Network>(buckets, width);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> weight(-300, 300);
    for (std::size_t i = 0; i < network->inputWeights.size(); ++i)
        network->inputWeights.data()[i] = static_cast<std::int16_t>(weight(random));
    for (int i = 0; i < width; ++i)
        network->inputBiases.data()[i] = static_cast<std::int16_t>(weight(random));
    return network;
}

bool sameAccumulator(const full::Network& network, const full::Accumulator& a,
                     const full::Accumulator& b) {
    for (int view = 0; view < 2; ++view) {
        if (std::memcmp(a.values[view], b.values[view], sizeof(std::int16_t) * network.width))
            return false;
    }
    return true;
}

// What the random games went through, so that the test shows it met every kind of change.
struct Seen {
    int captures = 0;
    int promotions = 0;
    int castlings = 0;
    int enPassants = 0;
    int kingMoves = 0;
    int newKingFrames = 0;  // king moves to another bucket or wing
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
        ASSERT_TRUE(sameAccumulator(network_, stack_->current(), fresh))
            << line_.size() << " plies deep";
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
        if (full::typeOf(position_.pieceOn(move.from())) == full::KING) {
            ++seen.kingMoves;
            const full::Side side = position_.sideToMove();
            const full::ViewFrame before =
                full::viewFrame(network_.kingBuckets, side, position_.kingSquare(side));
            position_.makeMove(move);
            seen.newKingFrames +=
                before != full::viewFrame(network_.kingBuckets, side, position_.kingSquare(side));
            position_.unmakeMove(move);
        }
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

// Through random games from varied starts, with a network of one king bucket as the older
// files have (the king moves as any piece) and one of fourteen mirrored buckets (a king that
// changes bucket or wing has its view made from the refresh cache), at a width that is not the
// one the built-in network has.
TEST_P(Accumulator, IncrementalEqualsAFullRefreshThroughRandomGames) {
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
    const struct {
        const char* name;
        full::KingBuckets buckets;
        int width;
    } networks[] = {{"one bucket", full::KingBuckets{}, 256}, {"fourteen", fineLayout(), 96}};
    for (const auto& shape : networks) {
        SCOPED_TRACE(shape.name);
        const std::unique_ptr<full::Network> network = randomNetwork(7, shape.buckets, shape.width);
        Seen seen;
        unsigned seed = 1;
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
        if (shape.buckets.count > 1) {
            EXPECT_GT(seen.newKingFrames, 100);
        }
    }
}

// The cache against a refresh in a sequence of positions whose kings keep changing frame and
// come back to frames it made before from other pieces.
TEST_P(Accumulator, RefreshCacheMakesWhatARefreshMakes) {
    const std::unique_ptr<full::Network> network = randomNetwork(11, fineLayout(), 64);
    full::RefreshCache cache;
    cache.reset(*network);
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r4rk1/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/2KR3R w - - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/4P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "8/2p5/3p4/1P5r/1R3p1k/8/4PKP1/8 b - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    };
    for (const char* fen : fens) {
        korvalen::test::BothPositions both(fen);
        full::Accumulator fresh;
        full::refreshAccumulator(*network, both.position, fresh);
        full::Accumulator cached;
        for (const full::Side view : {full::WHITE_SIDE, full::BLACK_SIDE}) {
            const full::ViewFrame frame =
                full::viewFrame(network->kingBuckets, view, both.position.kingSquare(view));
            cache.refresh(*network, view, frame, full::pieceSetsOf(both.position),
                          cached.values[view]);
        }
        EXPECT_TRUE(sameAccumulator(*network, cached, fresh)) << fen;
    }
}

INSTANTIATE_TEST_SUITE_P(VectorCode, Accumulator, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Fastest" : "Portable";
                         });

}  // namespace
