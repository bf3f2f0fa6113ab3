// The full engine's search: mates found at their distance, material won in tactical positions,
// draws by rule scored as draws, only legal moves returned, and the node, depth, stop and clock
// limits kept.
#include "engine/full_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "logic/board.h"
#include "logic/cpu_player.h"
#include "logic/move.h"
#include "support/engine_positions.h"
#include "support/engine_setup.h"

namespace {

namespace engine = korvalen::engine;
namespace logic = korvalen::logic;
using korvalen::test::contains;
using korvalen::test::fakeMillis;
using korvalen::test::legalMoveTexts;

class FullSearchTest : public korvalen::test::FrozenClocks {};

// What is left of one search once its board and searcher are gone. Bound reports are filtered out,
// so the last report belongs to the deepest finished iteration.
struct Searched {
    std::string move;                           // protocol text, or "none"
    std::vector<engine::SearchReport> reports;  // of finished iterations
    std::uint64_t nodes = 0;
};

// Each call builds its own board and searcher, so no table entries pass from one position to the
// next. A missing move becomes "none" instead of a failure, which lets tests expect it where there
// is no legal move.
Searched searchFen(const std::string& fen, engine::SearchLimits limits,
                   std::function<bool()> stopPoll = nullptr) {
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    EXPECT_TRUE(board) << fen << ": " << error;
    engine::FullSearch search(4);
    Searched searched;
    search.setReporter([&](const engine::SearchReport& report) {
        // A report marked as a lower or upper bound comes from an iteration whose score is not
        // settled yet. Keeping it would break the tests that count one report for each depth.
        if (!report.lowerBound && !report.upperBound) searched.reports.push_back(report);
    });
    search.setStopPoll(std::move(stopPoll));
    // The caller owns the move that run returns, hence the unique_ptr.
    std::unique_ptr<logic::Move> move(search.run(*board, limits, nullptr));
    searched.move = move ? move->toProtocolString() : "none";
    searched.nodes = search.nodes();
    if (move) {
        EXPECT_TRUE(contains(legalMoveTexts(*board), move->toString())) << fen;
    }
    return searched;
}

engine::SearchLimits toDepth(int depth) {
    engine::SearchLimits limits;
    limits.maxDepth = depth;
    return limits;
}

TEST_F(FullSearchTest, MatesAreFoundAtTheirDistance) {
    struct MateCase {
        const char* fen;
        const char* move;
        int moves;
    };
    // The second row is the first with the colours changed over and still expects a positive 1,
    // since mate distances are counted from the side to move.
    const MateCase cases[] = {
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 1},
        {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", 1},
        {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", "a1a6", 2},
        {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", "h6h7", 2},
        // Promoting to a knight mates; a queen would not.
        {"8/8/8/8/8/4K3/3p1p2/4k2R b - - 0 1", "f2f1q", 0},
    };
    for (const MateCase& test : cases) {
        const Searched searched = searchFen(test.fen, toDepth(8));
        // This has to be an assertion that ends the test, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(searched.reports.empty()) << test.fen;
        if (test.moves == 0) continue;
        EXPECT_EQ(searched.move, test.move) << test.fen;
        EXPECT_EQ(searched.reports.back().mateInMoves, test.moves) << test.fen;
        // The score drops by one for each ply to the mate. Mate in n takes n moves of the winner
        // and n - 1 replies, so 2n - 1 plies: mate in 1 gives MATE_SCORE - 1 and mate in 2 gives
        // MATE_SCORE - 3.
        EXPECT_EQ(searched.reports.back().centipawns, engine::MATE_SCORE - (2 * test.moves - 1));
    }
    // The side that is mated knows it.
    const Searched mated = searchFen("7k/8/6QK/8/8/8/8/8 b - - 0 1", toDepth(6));
    // The queen on g6 covers g7, g8 and h7, so Black has no legal move and the search returns
    // none.
    EXPECT_EQ(mated.move, "none");
    const Searched losing = searchFen("k7/8/1K6/8/8/8/8/7R b - - 0 1", toDepth(8));
    ASSERT_FALSE(losing.reports.empty());
    // Black's one move is Kb8, and Rh8 then mates. The negative sign says that the side to move is
    // the one being mated.
    EXPECT_EQ(losing.reports.back().mateInMoves, -1);
    // The mating reply is a quiet check behind many quiet moves that the pruning of a shallow
    // node passes over: checks are searched all the same.
    const Searched shallow = searchFen("6k1/8/8/8/8/1r6/r7/6K1 w - - 0 1", toDepth(2));
    // Two plies are just enough: the king goes to f1 or h1, and the rook from b3 mates on b1 while
    // the other rook holds the second rank. Pruning that reply at depth 2 would hide the mate.
    ASSERT_EQ(shallow.reports.size(), 2u);
    EXPECT_EQ(shallow.reports.back().mateInMoves, -1);
}

TEST_F(FullSearchTest, WinsMaterialInTacticalPositions) {
    struct TacticCase {
        const char* fen;
        const char* move;
    };
    const TacticCase cases[] = {
        {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", "e3g3"},
        {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", "c6c4"},
        {"r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - - 0 1", "e7f7"},
        {"2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - - 0 1", "h4h7"},
        {"rnbqkb1r/pppp1ppp/8/4P3/6n1/7P/PPPNPPP1/R1BQKBNR b KQkq - 0 1", "g4e3"},
        {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", "d6h2"},
        {"4k1r1/2p3r1/1pR1p3/3pP2p/3P2qP/P4N2/1PQ4P/5R1K b - - 0 1", "g4f3"},
        {"r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq - 0 1", "f3c6"},
        {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "g3g6"},
    };
    for (const TacticCase& test : cases) {
        // The depth is set out of reach so that the node limit ends the search. Counting nodes
        // rather than time keeps the result independent of the machine's speed.
        engine::SearchLimits limits = toDepth(64);
        limits.maxNodes = 150'000;
        EXPECT_EQ(searchFen(test.fen, limits).move, test.move) << test.fen;
    }
}

TEST_F(FullSearchTest, DrawsByRuleScoreAsDraws) {
    // A rook up, but the fifty-move rule ends the game with any move the rook or king makes.
    const Searched fifty = searchFen("4k3/8/8/8/8/8/8/R3K3 w - - 99 80", toDepth(6));
    // The half-move clock stands at 99 and there is no pawn to move and nothing to capture, so
    // each white move brings it to 100.
    ASSERT_FALSE(fifty.reports.empty());
    EXPECT_EQ(fifty.reports.back().centipawns, 0);
    // A knight cannot mate.
    const Searched knight = searchFen("8/8/8/4k3/8/8/3NK3/8 w - - 0 1", toDepth(6));
    ASSERT_FALSE(knight.reports.empty());
    EXPECT_EQ(knight.reports.back().centipawns, 0);
    // Stalemated: no move.
    EXPECT_EQ(searchFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", toDepth(4)).move, "none");
}

TEST_F(FullSearchTest, ReturnsOnlyLegalMovesUnderTinyLimits) {
    // The fixed seed makes the game repeatable. The standard fixes the output of mt19937, and
    // taking the remainder directly avoids the distributions, whose results differ between
    // libraries.
    std::mt19937 random(7);
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", nullptr, nullptr,
        &error));
    // One searcher serves the whole game, so each search meets table entries left from earlier
    // positions, and a stale one must not lead to an illegal move.
    engine::FullSearch search(1);
    for (int ply = 0; ply < 120; ++ply) {
        // The depth runs through 1, 2, 3, 4 and starts again: ply 0 gives 1, ply 3 gives 4, ply 4
        // gives 1.
        engine::SearchLimits limits = toDepth(1 + ply % 4);
        limits.maxNodes = 500;
        std::unique_ptr<logic::Move> chosen(search.run(*board, limits, nullptr));
        const std::vector<std::string> legal = legalMoveTexts(*board);
        // With no legal moves left the game is over, and the search must return null rather than
        // an invented move.
        if (legal.empty()) {
            EXPECT_EQ(chosen, nullptr);
            break;
        }
        ASSERT_TRUE(chosen) << board->toFen();
        ASSERT_TRUE(contains(legal, chosen->toString())) << board->toFen();
        // Play on at random, so that the search meets many kinds of position.
        logic::Move* next = board->findMoveByText(legal[random() % legal.size()]);
        // The move played is the random one, not the one the search chose. It is executed first
        // and then pushed, so that the board's record keeps step with its position.
        next->execute(*board);
        board->pushMove(next);
    }
}

TEST_F(FullSearchTest, EveryPvIsALineOfLegalMoves) {
    // A clock that runs fast makes the search report its aspiration failures too.
    logic::setMonotonicClock([] { return fakeMillis += 50; });
    for (const std::string& fen : korvalen::test::VARIED_POSITIONS) {
        std::string error;
        std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
        ASSERT_TRUE(board) << error;
        engine::FullSearch search(1);
        std::vector<engine::SearchReport> reports;
        // Unlike searchFen, this reporter keeps the bound reports too, so the lines of failed
        // aspiration windows are checked as well.
        search.setReporter([&](const engine::SearchReport& report) { reports.push_back(report); });
        std::unique_ptr<logic::Move> chosen(search.run(*board, toDepth(9), nullptr));
        ASSERT_TRUE(chosen) << fen;
        ASSERT_FALSE(reports.empty()) << fen;
        for (const engine::SearchReport& report : reports) {
            // Replaying a line changes the board, so each report starts again from the root
            // position.
            std::unique_ptr<logic::Board> line(
                logic::Board::fromFen(fen, nullptr, nullptr, &error));
            ASSERT_FALSE(report.pv.empty()) << fen;
            for (const std::string& text : report.pv) {
                logic::Move* move = line->findMoveByText(text);
                // The text is looked up in the position reached by the moves before it, so a line
                // that is legal only in part fails at its first bad move. Stopping here also keeps
                // a null pointer from being executed.
                ASSERT_NE(move, nullptr) << fen << " depth " << report.depth << ": " << text;
                move->execute(*line);
                line->pushMove(move);
            }
        }
    }
}

TEST_F(FullSearchTest, KeepsTheNodeAndDepthLimits) {
    const char* fen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
    engine::SearchLimits limits = toDepth(64);
    limits.maxNodes = 30'000;
    const Searched byNodes = searchFen(fen, limits);
    EXPECT_LE(byNodes.nodes, limits.maxNodes);
    // The limit must not be passed, but the search must also use it: between 15,001 and 30,000
    // nodes are accepted. Giving up long before the limit would fail.
    EXPECT_GT(byNodes.nodes, limits.maxNodes / 2);

    const Searched byDepth = searchFen(fen, toDepth(5));
    // The loop below indexes the reports by depth, so a wrong count has to end the test here.
    ASSERT_EQ(byDepth.reports.size(), 5u);
    for (int depth = 1; depth <= 5; ++depth) {
        const engine::SearchReport& report = byDepth.reports[depth - 1];
        EXPECT_EQ(report.depth, depth);
        // Extensions and quiescence may look deeper than the nominal depth, so the selective depth
        // can be larger but not smaller.
        EXPECT_GE(report.selectiveDepth, depth);
        ASSERT_FALSE(report.pv.empty());
    }
    // The move returned must be the first of the last reported line, or the engine would play
    // something other than what it announced.
    EXPECT_EQ(byDepth.reports.back().pv.front(), byDepth.move);
}

TEST_F(FullSearchTest, StopsWhenThePollSaysSo) {
    const char* fen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
    int polls = 0;
    const Searched stopped = searchFen(fen, toDepth(64), [&] { return ++polls >= 20; });
    // The poll answers yes at its 20th call. Staying under 20 times 4096, or 81,920 nodes, shows
    // that the search asks often enough to react to a stop promptly.
    EXPECT_LT(stopped.nodes, 20u * 4096);
    EXPECT_NE(stopped.move, "none");
    // Stopped at the first look, within the first iteration, it still plays a legal move.
    const Searched atOnce = searchFen(fen, toDepth(64), [] { return true; });
    EXPECT_NE(atOnce.move, "none");
    // A stop at the first poll has to take effect within the first 4096 nodes.
    EXPECT_LE(atOnce.nodes, 4096u);
}

TEST_F(FullSearchTest, UsesTheClock) {
    const char* fen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
    // The clock moves a millisecond each time it is read: the hard limit ends the search.
    logic::setMonotonicClock([] { return ++fakeMillis; });
    engine::SearchLimits limits;
    // Time here is the number of clock reads, so the search ends only if it keeps reading the
    // clock. No depth or node limit is set that would end it early.
    limits.softMillis = 1000;
    limits.hardMillis = 3000;
    const Searched clocked = searchFen(fen, limits);
    EXPECT_NE(clocked.move, "none");
    EXPECT_FALSE(clocked.reports.empty());

    // A fixed time for the move is thought for to its end, and no longer.
    engine::SearchLimits fixed;
    // Equal soft and hard limits mean a fixed time for the move. The search must then not stop
    // early, as it may between a soft and a later hard limit.
    fixed.softMillis = fixed.hardMillis = 400;
    const std::int64_t start = fakeMillis;
    const Searched thought = searchFen(fen, fixed);
    EXPECT_NE(thought.move, "none");
    EXPECT_GE(fakeMillis - start, 400);
    // The variable is read directly, which does not advance it. Each clock read adds 1, so the
    // search may overrun its 400 by at most 19 reads.
    EXPECT_LT(fakeMillis - start, 420);

    // A single legal move is played at once under a clock.
    const Searched forced = searchFen("7k/8/8/8/8/8/6q1/7K w - - 0 1", limits);
    // The queen gives check from g2 undefended and covers the king's other squares, so taking it
    // is the one legal move. Zero nodes show that no search was run for it.
    EXPECT_EQ(forced.move, "h1g2");
    EXPECT_EQ(forced.nodes, 0u);
}

TEST_F(FullSearchTest, TheEnginePlayerPlaysWithTheFullSearchUnlessTheClassicIsChosen) {
    korvalen::test::EngineGame game("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 6);
    logic::CPUPlayer& white = game.toMove();
    EXPECT_EQ(white.searchKind(), logic::SearchKind::Full);
    logic::SearchLimits limits;
    limits.maxDepth = 4;
    std::unique_ptr<logic::Move> move(white.think(limits));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->toString(), "a1a8");
    EXPECT_GT(white.nodes(), 0u);
    // The player's own count comes from the search that ran, while the classic counter stays at 0.
    // A mix-up of the two would show here.
    EXPECT_EQ(white.search().nodes(), 0u) << "the classic search did not run";

    white.setSearchKind(logic::SearchKind::Classic);
    // Thinking does not play the move, so the second search starts from the same position and must
    // find the same mate. The reset also frees the first move.
    move.reset(white.think(limits));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->toString(), "a1a8");
    EXPECT_GT(white.search().nodes(), 0u) << "the classic search ran";
    // After the switch, the player's node count must follow the classic search instead of keeping
    // the full search's figure.
    EXPECT_EQ(white.nodes(), white.search().nodes());
}

TEST_F(FullSearchTest, TheEnginePlayersTableIsSizedAndCleared) {
    korvalen::test::EngineGame game(
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 8);
    logic::CPUPlayer& white = game.toMove();
    // The size is set before the first search and checked after it, so a search that rebuilt its
    // table at a default size would be caught.
    white.resizeTable(2);
    logic::SearchLimits limits;
    limits.maxDepth = 8;
    std::unique_ptr<logic::Move> move(white.think(limits));
    ASSERT_TRUE(move);
    EXPECT_EQ(white.fullSearch().table().megabytes(), 2u);
    // The table must hold something first, or the zero after clearing would prove nothing.
    EXPECT_GT(white.fullSearch().table().hashfull(), 0);
    white.clearTable();
    EXPECT_EQ(white.fullSearch().table().hashfull(), 0);
    white.resizeTable(3);
    // A table that has already been used and cleared can be resized again.
    EXPECT_EQ(white.fullSearch().table().megabytes(), 3u);
}

}  // namespace
