// The engine's choice of move: mates found, stalemates and repetitions scored as draws, illegal
// moves never chosen, promotions to a queen, and the limits of a protocol search.
#include "engine/classic/search.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "logic/board.h"
#include "logic/human_player.h"
#include "logic/move.h"
#include "logic/pieces.h"
#include "play/cpu_player.h"
#include "support/engine_setup.h"

namespace {

namespace logic = korvalen::logic;
using korvalen::engine::SearchLimits;
using korvalen::engine::SearchReport;
using korvalen::engine::classic::Search;
using korvalen::test::contains;
using korvalen::test::EngineGame;
using korvalen::test::fakeMillis;
using korvalen::test::legalMoveTexts;

// These are the tests of the classic search: every engine here searches with it.
constexpr korvalen::play::SearchKind CLASSIC = korvalen::play::SearchKind::Classic;

// The classic evaluation counts a pawn as 16; its reports give centipawns.
constexpr int centipawnsOf(int units) {
    return units * 100 / 16;
}

class SearchTest : public korvalen::test::FrozenClocks {};

// Searches the side to move to the given depth and collects the reports.
struct Thought {
    std::unique_ptr<logic::Move> move;
    std::vector<SearchReport> reports;
};

Thought think(korvalen::play::CPUPlayer& player, SearchLimits limits) {
    Thought thought;
    player.setReporter([&](const SearchReport& report) { thought.reports.push_back(report); });
    thought.move.reset(player.think(limits));
    player.setReporter(nullptr);
    return thought;
}

Thought thinkToDepth(korvalen::play::CPUPlayer& player, int depth) {
    SearchLimits limits;
    limits.maxDepth = depth;
    return think(player, limits);
}

TEST_F(SearchTest, MateInOneIsFoundAndPlayed) {
    for (const char* fen :
         {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1"}) {
        EngineGame game(fen, 4, CLASSIC);
        const Thought thought = thinkToDepth(game.toMove(), 4);
        ASSERT_TRUE(thought.move);
        ASSERT_FALSE(thought.reports.empty());
        EXPECT_EQ(thought.reports.back().mateInMoves, 1) << fen;
        EXPECT_EQ(thought.reports.back().centipawns, centipawnsOf(Search::KING_LOSS - 3));

        ASSERT_TRUE(game.toMove().play(""));
        EXPECT_TRUE(game.board->isGameOver()) << fen;
        EXPECT_EQ(game.board->winner(), game.board->sideToMove == logic::WHITE ? -1 : 1);
    }
}

TEST_F(SearchTest, MateInTwoIsFoundAndPlayed) {
    EngineGame game("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 5, CLASSIC);
    const Thought thought = thinkToDepth(game.white, 5);
    ASSERT_FALSE(thought.reports.empty());
    EXPECT_EQ(thought.reports.back().mateInMoves, 2);
    EXPECT_LE(thought.reports.back().pv.size(), 3u);  // nothing after the mate

    ASSERT_TRUE(game.white.play(""));
    // The defender, searching as deep, sees the mate coming and reports it.
    const Thought defence = thinkToDepth(game.black, 5);
    ASSERT_FALSE(defence.reports.empty());
    EXPECT_EQ(defence.reports.back().mateInMoves, -1);
    ASSERT_TRUE(game.black.play(""));
    ASSERT_TRUE(game.white.play(""));
    EXPECT_TRUE(game.board->isGameOver());
    EXPECT_EQ(game.board->winner(), 1);
}

// Mate scores are kept in the table relative to the node that stored them: met again at
// another distance from the root, they still count the moves from there.
TEST_F(SearchTest, MateDistancesSurviveTheTable) {
    EngineGame game("7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 5, CLASSIC);
    for (int pass = 0; pass < 2; ++pass) {
        const Thought thought = thinkToDepth(game.white, 5);
        ASSERT_FALSE(thought.reports.empty());
        EXPECT_EQ(thought.reports.back().mateInMoves, 2) << "pass " << pass;
        EXPECT_EQ(thought.reports.back().centipawns, centipawnsOf(Search::KING_LOSS - 5));
    }
    ASSERT_TRUE(game.white.play(""));
    ASSERT_TRUE(game.black.play(""));
    const Thought thought = thinkToDepth(game.white, 5);
    ASSERT_FALSE(thought.reports.empty());
    for (const SearchReport& report : thought.reports) {
        if (report.depth >= 3) {
            EXPECT_EQ(report.mateInMoves, 1) << "depth " << report.depth;
        }
    }
}

// Queen against king: Qb6 would leave black without a move. Scored as a draw, it is avoided.
TEST_F(SearchTest, AStalemateIsNotTakenForAWin) {
    for (int depth : {3, 4}) {
        EngineGame game("k7/8/8/8/8/8/8/1Q2K3 w - - 0 1", depth, CLASSIC);
        const Thought thought = thinkToDepth(game.white, depth);
        ASSERT_TRUE(thought.move);
        EXPECT_NE(thought.move->toString(), "b1b6") << depth;
        EXPECT_EQ(thought.reports.back().mateInMoves, 0);
        EXPECT_GT(thought.reports.back().centipawns, centipawnsOf(200));
        ASSERT_TRUE(game.white.play(""));
        EXPECT_FALSE(game.board->isGameOver()) << game.board->toFen();
    }
}

// The illegal pawn capture exd3 is the first move in the search order (it takes a queen), but
// the pawn is pinned by the rook on e8.
TEST_F(SearchTest, AnIllegalMoveIsNeverChosen) {
    for (int depth : {2, 3, 4}) {
        EngineGame game("4r1k1/8/8/8/8/3q4/4P3/4K2R w - - 0 1", depth, CLASSIC);
        const std::vector<std::string> legal = legalMoveTexts(*game.board);
        ASSERT_FALSE(contains(legal, "e2d3"));
        const Thought thought = thinkToDepth(game.white, depth);
        ASSERT_TRUE(thought.move);
        EXPECT_TRUE(contains(legal, thought.move->toString())) << thought.move->toString();
    }
}

TEST_F(SearchTest, NoLegalMoveGivesNoMove) {
    for (const char* fen : {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1",     // mated
                            "k7/8/1Q6/8/8/8/8/4K3 b - - 0 1"}) {  // stalemated
        EngineGame game(fen, 4, CLASSIC);
        const Thought thought = thinkToDepth(game.black, 4);
        EXPECT_FALSE(thought.move) << fen;
        EXPECT_TRUE(thought.reports.empty());
        EXPECT_FALSE(game.black.play("")) << fen;
        EXPECT_TRUE(game.board->history().empty());
    }
}

// White is a queen up and the position has been seen before: black's Kg8 repeats it, which
// scores as a draw, far better for black than anything else.
TEST_F(SearchTest, ARepetitionScoresAsADraw) {
    EngineGame game("7k/8/8/8/8/Q7/8/1K6 w - - 0 1", 3, CLASSIC);
    for (const char* text : {"a3a4", "h8g8", "a4a3", "g8h8", "a3a4"}) {
        std::unique_ptr<logic::Move> move(game.board->findMoveByText(text));
        ASSERT_TRUE(move) << text;
        logic::Move* played = move.release();
        played->execute(*game.board);
        game.board->pushMove(played);
    }
    const Thought thought = thinkToDepth(game.black, 3);
    ASSERT_TRUE(thought.move);
    EXPECT_EQ(thought.move->toString(), "h8g8");
    EXPECT_EQ(thought.reports.back().centipawns, 0);
}

// A player whose pawns would become knights; the search promotes every side to a queen.
class KnightPromoter final : public logic::Player {
public:
    using Player::Player;
    logic::Piece* promotionPiece() override { return logic::makePiece(logic::KNIGHT, color()); }
    bool play(std::string) override { return false; }
};

TEST_F(SearchTest, AProtocolSearchPromotesToAQueen) {
    KnightPromoter white(logic::WHITE);
    korvalen::play::CPUPlayer black(logic::BLACK, 3, true);
    black.setUseBook(false);
    black.setSearchKind(CLASSIC);
    auto board = korvalen::test::boardFromFen("8/4P3/8/8/8/k7/8/K7 w - - 0 1", &white, &black);
    ASSERT_TRUE(board);
    const std::string before = board->toFen();
    Thought thought = thinkToDepth(black, 3);
    ASSERT_TRUE(thought.move);
    EXPECT_EQ(thought.move->toProtocolString(), "e7e8q");
    EXPECT_EQ(thought.reports.back().pv.front(), "e7e8q");
    EXPECT_EQ(board->toFen(), before);  // thinking plays nothing
    EXPECT_GT(thought.reports.back().centipawns, centipawnsOf(200));
    thought.move->execute(*board);
    board->pushMove(thought.move.release());
    ASSERT_NE(board->pieceOn(60), nullptr);
    EXPECT_EQ(board->pieceOn(60)->kind(), logic::QUEEN);
}

TEST_F(SearchTest, ThinkSearchesTheSideToMoveWhateverThePlayersColour) {
    EngineGame game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, CLASSIC);
    const Thought thought = thinkToDepth(game.black, 3);
    ASSERT_TRUE(thought.move);
    EXPECT_TRUE(contains(legalMoveTexts(*game.board), thought.move->toString()));
    ASSERT_EQ(thought.reports.size(), 2u);
    for (std::size_t i = 0; i < thought.reports.size(); ++i) {
        const SearchReport& report = thought.reports[i];
        EXPECT_EQ(report.depth, static_cast<int>(i) + 2);
        ASSERT_FALSE(report.pv.empty());
        EXPECT_GT(report.nodes, 0u);
    }
    EXPECT_EQ(thought.reports.back().pv.front(), thought.move->toProtocolString());
    EXPECT_EQ(thought.reports.back().nodes, game.black.nodes());
}

// Every principal variation is a line of legal moves from the searched position.
TEST_F(SearchTest, ThePrincipalVariationIsPlayable) {
    EngineGame game("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4,
                    CLASSIC);
    const Thought thought = thinkToDepth(game.white, 4);
    for (const SearchReport& report : thought.reports) {
        EngineGame replay("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2,
                          CLASSIC);
        ASSERT_LE(static_cast<int>(report.pv.size()), Search::MAX_PLY);
        for (const std::string& text : report.pv) {
            logic::Move* move = replay.board->findMoveByText(text);
            ASSERT_NE(move, nullptr) << "depth " << report.depth << ": " << text;
            move->execute(*replay.board);
            replay.board->pushMove(move);
        }
    }
}

// The first look at the limits and the stop poll comes after a thousand nodes or so: a short
// first iteration is over by then and always reports.
TEST_F(SearchTest, AShortFirstIterationCompletesWhateverTheLimits) {
    EngineGame game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 30, CLASSIC);
    struct Case {
        const char* what;
        SearchLimits limits;
        bool pollStops;
    };
    SearchLimits noTime;
    noTime.hardMillis = 0;
    noTime.softMillis = 0;
    SearchLimits oneNode;
    oneNode.maxNodes = 1;
    for (const Case& c : {Case{"no time", noTime, false}, Case{"one node", oneNode, false},
                          Case{"stop at once", SearchLimits{}, true}}) {
        int polls = 0;
        game.white.setStopPoll([&] {
            ++polls;
            return c.pollStops;
        });
        const Thought thought = think(game.white, c.limits);
        ASSERT_TRUE(thought.move) << c.what;
        ASSERT_EQ(thought.reports.size(), 1u) << c.what;
        EXPECT_EQ(thought.reports[0].depth, 2);
        if (c.pollStops) {
            EXPECT_GE(polls, 1);
        }
    }
    game.white.setStopPoll(nullptr);
}

// Sixteen queens: the captures at the horizon make the first iteration take minutes. Every way
// a search is ended cuts it, and the move is still legal.
TEST_F(SearchTest, AnyStopEndsEvenALongFirstIterationWithALegalMove) {
    EngineGame game("rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w - - 0 1", 30, CLASSIC);
    const std::vector<std::string> legal = legalMoveTexts(*game.board);
    struct Case {
        const char* what;
        SearchLimits limits;
        int pollsBeforeStop;  // -1: the poll never stops
    };
    SearchLimits fewNodes;
    fewNodes.maxNodes = 5000;
    SearchLimits hardTime;
    hardTime.hardMillis = 100;
    SearchLimits infinite;
    infinite.infinite = true;
    const Case cases[] = {
        {"stop at the first look", infinite, 0},
        {"stop at the tenth look", SearchLimits{}, 10},
        {"node limit", fewNodes, -1},
        {"hard time limit", hardTime, -1},
    };
    for (const Case& c : cases) {
        int polls = 0;
        game.white.setStopPoll([&] {
            fakeMillis += 1;  // the time it takes to look
            return c.pollsBeforeStop >= 0 && polls++ >= c.pollsBeforeStop;
        });
        const Thought thought = think(game.white, c.limits);
        ASSERT_TRUE(thought.move) << c.what;
        EXPECT_TRUE(contains(legal, thought.move->toString())) << c.what;
        EXPECT_TRUE(thought.reports.empty()) << c.what;
        EXPECT_LT(game.white.nodes(), 200'000u) << c.what;
    }
    game.white.setStopPoll(nullptr);
}

TEST_F(SearchTest, NodeLimitCutsAnIteration) {
    EngineGame game("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 30,
                    CLASSIC);
    SearchLimits limits;
    limits.maxNodes = 50'000;
    const Thought thought = think(game.white, limits);
    ASSERT_TRUE(thought.move);
    EXPECT_GE(game.white.nodes(), 50'000u);
    EXPECT_LT(game.white.nodes(), 60'000u);
    ASSERT_FALSE(thought.reports.empty());
    EXPECT_EQ(thought.reports.back().pv.front(), thought.move->toProtocolString());
}

TEST_F(SearchTest, SoftAndHardTimeLimits) {
    EngineGame game("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 30,
                    CLASSIC);
    // Time moves only when an iteration reports: 60 ms each.
    struct Case {
        std::int64_t soft;
        std::int64_t hard;
        std::size_t iterations;
    };
    for (const Case& c :
         {Case{200, -1, 2},  // over half the soft limit after the second
          Case{-1, 150, 1},  // a second one, at four times the first, would end past 150
          Case{-1, 330, 4},  // later ones are expected to take twice the last
          Case{100, 1000, 1}}) {
        std::vector<SearchReport> reports;
        game.white.setReporter([&](const SearchReport& report) {
            reports.push_back(report);
            fakeMillis += 60;
        });
        SearchLimits limits;
        limits.softMillis = c.soft;
        limits.hardMillis = c.hard;
        std::unique_ptr<logic::Move> move(game.white.think(limits));
        ASSERT_TRUE(move);
        EXPECT_EQ(reports.size(), c.iterations) << c.soft << " " << c.hard;
    }
}

TEST_F(SearchTest, InfiniteRunsUntilTheStopPollOrTheDepthLimit) {
    EngineGame game("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 30, CLASSIC);
    SearchLimits limits;
    limits.infinite = true;
    limits.hardMillis = 0;  // ignored
    limits.maxDepth = 4;
    EXPECT_EQ(think(game.white, limits).reports.size(), 3u);

    limits.maxDepth = 30;
    int polls = 0;
    game.white.setStopPoll([&] { return ++polls > 20; });
    const Thought thought = think(game.white, limits);
    ASSERT_TRUE(thought.move);
    EXPECT_GT(polls, 20);
    game.white.setStopPoll(nullptr);
}

TEST(SearchScoreTest, MateInMovesOfKingLossScores) {
    struct Case {
        int score;
        int moves;
    };
    for (const Case& c :
         {Case{Search::KING_LOSS - 3, 1}, Case{Search::KING_LOSS - 5, 2},
          Case{Search::KING_LOSS - 11, 5}, Case{-(Search::KING_LOSS - 4), -1},
          Case{-(Search::KING_LOSS - 6), -2}, Case{0, 0}, Case{250, 0}, Case{-250, 0}}) {
        EXPECT_EQ(Search::mateInMoves(c.score), c.moves) << c.score;
    }
}

}  // namespace
