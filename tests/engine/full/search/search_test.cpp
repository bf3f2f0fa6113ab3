// The full engine's search: mates found at their distance, material won in tactical positions,
// draws by rule scored as draws, only legal moves returned, and the node, depth, stop and clock
// limits kept; several root lines, each with its own score, best first; several threads
// finding what one finds and keeping the same limits.
#include "engine/full/search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/classic/search.h"
#include "engine/full/nnue/built_in_network.h"
#include "engine/full/score.h"
#include "logic/board.h"
#include "logic/move.h"
#include "play/cpu_player.h"
#include "support/engine_positions.h"
#include "support/engine_setup.h"

namespace {

namespace engine = korvalen::engine;
namespace logic = korvalen::logic;
using korvalen::test::contains;
using korvalen::test::fakeMillis;
using korvalen::test::legalMoveTexts;

class FullSearchTest : public korvalen::test::FrozenClocks {};

struct Searched {
    std::string move;                                     // protocol text, or "none"
    std::vector<korvalen::engine::SearchReport> reports;  // of finished iterations
    std::uint64_t nodes = 0;
};

// How the search is set up beside its limits.
struct Setup {
    int threads = 1;
    int lines = 1;
    // nullptr: the hand-written evaluation.
    std::shared_ptr<const engine::full::Network> network = engine::full::builtInNetwork();
};

Searched searchFen(const std::string& fen, korvalen::engine::SearchLimits limits,
                   std::function<bool()> stopPoll = nullptr, Setup setup = {}) {
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    EXPECT_TRUE(board) << fen << ": " << error;
    engine::full::Search search(setup.network, 4);
    search.setThreads(setup.threads);
    search.setLines(setup.lines);
    Searched searched;
    search.setReporter([&](const korvalen::engine::SearchReport& report) {
        if (!report.lowerBound && !report.upperBound) searched.reports.push_back(report);
    });
    search.setStopPoll(std::move(stopPoll));
    std::unique_ptr<logic::Move> move(search.run(*board, limits, nullptr));
    searched.move = move ? move->toProtocolString() : "none";
    searched.nodes = search.nodes();
    if (move) {
        EXPECT_TRUE(contains(legalMoveTexts(*board), move->toString())) << fen;
    }
    return searched;
}

korvalen::engine::SearchLimits toDepth(int depth) {
    korvalen::engine::SearchLimits limits;
    limits.maxDepth = depth;
    return limits;
}

struct MateCase {
    const char* fen;
    const char* move;
    int moves;
};

const MateCase MATE_CASES[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", 1},
    {"r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", "a8a1", 1},
    {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", "a1a6", 2},
    {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", "h6h7", 2},
    // Promoting to a knight mates; a queen would not.
    {"8/8/8/8/8/4K3/3p1p2/4k2R b - - 0 1", "f2f1q", 0},
};

void expectMatesAtTheirDistance(const char* evaluation, const Setup& setup) {
    for (const MateCase& test : MATE_CASES) {
        const Searched searched = searchFen(test.fen, toDepth(8), nullptr, setup);
        ASSERT_FALSE(searched.reports.empty()) << evaluation << ", " << test.fen;
        if (test.moves == 0) continue;
        EXPECT_EQ(searched.move, test.move) << evaluation << ", " << test.fen;
        EXPECT_EQ(searched.reports.back().mateInMoves, test.moves)
            << evaluation << ", " << test.fen;
        EXPECT_EQ(searched.reports.back().centipawns,
                  engine::full::MATE_SCORE - (2 * test.moves - 1));
    }
}

TEST_F(FullSearchTest, MatesAreFoundAtTheirDistance) {
    // The rook sacrifice leaves black in zugzwang with a lone bishop, where a null move
    // would tell the search that black stands well: the network, which likes black's
    // chances there, then missed the mate at every depth.
    expectMatesAtTheirDistance("network", {});
    expectMatesAtTheirDistance("hand-written", {.network = nullptr});
    // The side that is mated knows it.
    const Searched mated = searchFen("7k/8/6QK/8/8/8/8/8 b - - 0 1", toDepth(6));
    EXPECT_EQ(mated.move, "none");
    const Searched losing = searchFen("k7/8/1K6/8/8/8/8/7R b - - 0 1", toDepth(8));
    ASSERT_FALSE(losing.reports.empty());
    EXPECT_EQ(losing.reports.back().mateInMoves, -1);
    // The mating reply is a quiet check behind many quiet moves that the pruning of a shallow
    // node passes over: checks are searched all the same.
    const Searched shallow = searchFen("6k1/8/8/8/8/1r6/r7/6K1 w - - 0 1", toDepth(2));
    ASSERT_EQ(shallow.reports.size(), 2u);
    EXPECT_EQ(shallow.reports.back().mateInMoves, -1);
}

struct TacticCase {
    const char* fen;
    const char* move;
    std::uint64_t nodes = 150'000;
};

const TacticCase TACTICS[] = {
    {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", "e3g3"},
    {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", "c6c4"},
    {"r4q1k/p2bR1rp/2p2Q1N/5p2/5p2/2P5/PP3PPP/R5K1 w - - 0 1", "e7f7"},
    {"2br2k1/2q3rn/p2NppQ1/2p1P3/Pp5R/4P3/1P3PPP/3R2K1 w - - 0 1", "h4h7"},
    {"rnbqkb1r/pppp1ppp/8/4P3/6n1/7P/PPPNPPP1/R1BQKBNR b KQkq - 0 1", "g4e3"},
    {"3q1rk1/p4pp1/2pb3p/3p4/6Pr/1PNQ4/P1PB1PP1/4RRK1 b - - 0 1", "d6h2"},
    {"4k1r1/2p3r1/1pR1p3/3pP2p/3P2qP/P4N2/1PQ4P/5R1K b - - 0 1", "g4f3"},
    {"r1b1kb1r/3q1ppp/pBp1pn2/8/Np3P2/5B2/PPP3PP/R2Q1RK1 w kq - 0 1", "f3c6"},
    // The network sees white's knight lost and needs 16 plies for the queen's sacrifice.
    {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "g3g6", 600'000},
};

TEST_F(FullSearchTest, WinsMaterialInTacticalPositions) {
    for (const TacticCase& test : TACTICS) {
        korvalen::engine::SearchLimits limits = toDepth(64);
        limits.maxNodes = test.nodes;
        EXPECT_EQ(searchFen(test.fen, limits).move, test.move) << test.fen;
    }
}

TEST_F(FullSearchTest, TheCapturesStayFewWhereQueensAbound) {
    // Sixteen queens can take one another in more orders than any search could try.
    korvalen::engine::SearchLimits limits = toDepth(4);
    limits.maxNodes = 2'000'000;
    const Searched searched =
        searchFen("rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w - - 0 1", limits);
    ASSERT_FALSE(searched.reports.empty());
    EXPECT_EQ(searched.reports.back().depth, 4);
}

TEST_F(FullSearchTest, DrawsByRuleScoreAsDraws) {
    // A rook up, but the fifty-move rule ends the game with any move the rook or king makes.
    const Searched fifty = searchFen("4k3/8/8/8/8/8/8/R3K3 w - - 99 80", toDepth(6));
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
    std::mt19937 random(7);
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", nullptr, nullptr,
        &error));
    engine::full::Search search(engine::full::builtInNetwork(), 1);
    for (int ply = 0; ply < 120; ++ply) {
        korvalen::engine::SearchLimits limits = toDepth(1 + ply % 4);
        limits.maxNodes = 500;
        std::unique_ptr<logic::Move> chosen(search.run(*board, limits, nullptr));
        const std::vector<std::string> legal = legalMoveTexts(*board);
        if (legal.empty()) {
            EXPECT_EQ(chosen, nullptr);
            break;
        }
        ASSERT_TRUE(chosen) << board->toFen();
        ASSERT_TRUE(contains(legal, chosen->toString())) << board->toFen();
        // Play on at random, so that the search meets many kinds of position.
        logic::Move* next = board->findMoveByText(legal[random() % legal.size()]);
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
        engine::full::Search search(engine::full::builtInNetwork(), 1);
        std::vector<korvalen::engine::SearchReport> reports;
        search.setReporter(
            [&](const korvalen::engine::SearchReport& report) { reports.push_back(report); });
        std::unique_ptr<logic::Move> chosen(search.run(*board, toDepth(9), nullptr));
        ASSERT_TRUE(chosen) << fen;
        ASSERT_FALSE(reports.empty()) << fen;
        for (const korvalen::engine::SearchReport& report : reports) {
            std::unique_ptr<logic::Board> line(
                logic::Board::fromFen(fen, nullptr, nullptr, &error));
            ASSERT_FALSE(report.pv.empty()) << fen;
            for (const std::string& text : report.pv) {
                logic::Move* move = line->findMoveByText(text);
                ASSERT_NE(move, nullptr) << fen << " depth " << report.depth << ": " << text;
                move->execute(*line);
                line->pushMove(move);
            }
        }
    }
}

// Whether the side to move has a legal move after `move` is played in the position.
bool hasReply(const std::string& fen, const std::string& move) {
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    logic::Move* played = board ? board->findMoveByText(move) : nullptr;
    if (played == nullptr) return false;
    played->execute(*board);
    board->pushMove(played);
    return !legalMoveTexts(*board).empty();
}

// Stopped just after a new best move failed high at the root, the search has not yet searched
// that move's reply with a full window: the line it plays still ends in a reply, the table's,
// so that a front end that ponders has a move to ponder on.
TEST_F(FullSearchTest, ThePlayedLineHasAReplyWhenTheSearchStopsAfterAFailHigh) {
    // A clock that runs fast makes the search report its aspiration failures.
    logic::setMonotonicClock([] { return fakeMillis += 50; });
    std::vector<std::string> fens = korvalen::test::VARIED_POSITIONS;
    for (const TacticCase& tactic : TACTICS)
        fens.push_back(tactic.fen);
    for (std::size_t i = 0, count = fens.size(); i < count; ++i)
        fens.push_back(korvalen::test::mirroredFen(fens[i]));
    // Such stops are rare: a few positions of these give one within the node limit.
    constexpr int STOPS = 3;
    korvalen::engine::SearchLimits limits = toDepth(14);
    limits.maxNodes = 150'000;
    int stops = 0;
    for (const std::string& fen : fens) {
        if (stops == STOPS) break;
        std::string error;
        std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
        ASSERT_TRUE(board) << error;
        // By hand: which positions give such a stop must not hang on the network built in.
        engine::full::Search search(nullptr, 4);
        std::string best;
        bool stop = false;
        korvalen::engine::SearchReport last;
        search.setReporter([&](const korvalen::engine::SearchReport& report) {
            if (report.lowerBound && !best.empty() && report.pv.front() != best) stop = true;
            if (report.lowerBound || report.upperBound) return;
            best = report.pv.front();
            last = report;
        });
        search.setStopPoll([&] { return stop; });
        std::unique_ptr<logic::Move> move(search.run(*board, limits, nullptr));
        if (!stop || !move || !hasReply(fen, move->toProtocolString())) continue;
        ++stops;
        ASSERT_FALSE(last.pv.empty()) << fen;
        EXPECT_EQ(last.pv.front(), move->toProtocolString()) << fen;
        EXPECT_GE(last.pv.size(), 2u) << fen;
    }
    EXPECT_EQ(stops, STOPS);
}

TEST_F(FullSearchTest, KeepsTheNodeAndDepthLimits) {
    const char* fen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
    korvalen::engine::SearchLimits limits = toDepth(64);
    limits.maxNodes = 30'000;
    const Searched byNodes = searchFen(fen, limits);
    EXPECT_LE(byNodes.nodes, limits.maxNodes);
    EXPECT_GT(byNodes.nodes, limits.maxNodes / 2);

    const Searched byDepth = searchFen(fen, toDepth(5));
    ASSERT_EQ(byDepth.reports.size(), 5u);
    for (int depth = 1; depth <= 5; ++depth) {
        const korvalen::engine::SearchReport& report = byDepth.reports[depth - 1];
        EXPECT_EQ(report.depth, depth);
        EXPECT_GE(report.selectiveDepth, depth);
        ASSERT_FALSE(report.pv.empty());
    }
    EXPECT_EQ(byDepth.reports.back().pv.front(), byDepth.move);
}

TEST_F(FullSearchTest, StopsWhenThePollSaysSo) {
    const char* fen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
    int polls = 0;
    const Searched stopped = searchFen(fen, toDepth(64), [&] { return ++polls >= 20; });
    EXPECT_LT(stopped.nodes, 20u * 4096);
    EXPECT_NE(stopped.move, "none");
    // Stopped at the first look, within the first iteration, it still plays a legal move.
    const Searched atOnce = searchFen(fen, toDepth(64), [] { return true; });
    EXPECT_NE(atOnce.move, "none");
    EXPECT_LE(atOnce.nodes, 4096u);
}

TEST_F(FullSearchTest, UsesTheClock) {
    const char* fen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
    // The clock moves a millisecond each time it is read: the hard limit ends the search.
    logic::setMonotonicClock([] { return ++fakeMillis; });
    korvalen::engine::SearchLimits limits;
    limits.softMillis = 1000;
    limits.hardMillis = 3000;
    const Searched clocked = searchFen(fen, limits);
    EXPECT_NE(clocked.move, "none");
    EXPECT_FALSE(clocked.reports.empty());

    // A fixed time for the move is thought for to its end, and no longer.
    korvalen::engine::SearchLimits fixed;
    fixed.softMillis = fixed.hardMillis = 400;
    const std::int64_t start = fakeMillis;
    const Searched thought = searchFen(fen, fixed);
    EXPECT_NE(thought.move, "none");
    EXPECT_GE(fakeMillis - start, 400);
    EXPECT_LT(fakeMillis - start, 420);

    // A single legal move is played at once under a clock.
    const Searched forced = searchFen("7k/8/8/8/8/8/6q1/7K w - - 0 1", limits);
    EXPECT_EQ(forced.move, "h1g2");
    EXPECT_EQ(forced.nodes, 0u);
}

TEST_F(FullSearchTest, TheEnginePlayerPlaysWithTheFullSearchUnlessTheClassicIsChosen) {
    korvalen::test::EngineGame game("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 6);
    korvalen::play::CPUPlayer& white = game.toMove();
    EXPECT_EQ(white.searchKind(), korvalen::play::SearchKind::Full);
    korvalen::engine::SearchLimits limits;
    limits.maxDepth = 4;
    std::unique_ptr<logic::Move> move(white.think(limits));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->toString(), "a1a8");
    EXPECT_GT(white.nodes(), 0u);
    EXPECT_NE(dynamic_cast<engine::full::Search*>(&white.searcher()), nullptr);

    white.setSearchKind(korvalen::play::SearchKind::Classic);
    EXPECT_EQ(white.nodes(), 0u) << "the classic search has not run yet";
    move.reset(white.think(limits));
    ASSERT_TRUE(move);
    EXPECT_EQ(move->toString(), "a1a8");
    auto* classic = dynamic_cast<engine::classic::Search*>(&white.searcher());
    ASSERT_NE(classic, nullptr) << "the classic search ran";
    EXPECT_GT(white.nodes(), 0u);
    EXPECT_EQ(white.nodes(), classic->nodes());
}

// The reports of the last finished iteration, one per line.
std::vector<korvalen::engine::SearchReport> lastIteration(const Searched& searched) {
    std::vector<korvalen::engine::SearchReport> lines;
    for (const korvalen::engine::SearchReport& report : searched.reports) {
        if (report.depth != searched.reports.back().depth) continue;
        lines.push_back(report);
    }
    return lines;
}

TEST_F(FullSearchTest, SeveralLinesGiveTheBestMovesBestFirst) {
    // Three mates in one (a1a8, b1b8, d1d8); other moves mate later.
    const char* fen = "7k/5ppp/8/8/8/8/5PPP/RR1Q2K1 w - - 0 1";
    const Searched three = searchFen(fen, toDepth(6), nullptr, {1, 3});
    const std::vector<korvalen::engine::SearchReport> lines = lastIteration(three);
    ASSERT_EQ(lines.size(), 3u);
    std::vector<std::string> firstMoves;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].line, i + 1);
        EXPECT_EQ(lines[i].mateInMoves, 1) << lines[i].pv.front();
        firstMoves.push_back(lines[i].pv.front());
    }
    std::sort(firstMoves.begin(), firstMoves.end());
    EXPECT_EQ(firstMoves, (std::vector<std::string>{"a1a8", "b1b8", "d1d8"}));
    EXPECT_EQ(three.move, lines[0].pv.front());
    // Every iteration reports its lines in order.
    for (std::size_t i = 0; i < three.reports.size(); ++i)
        EXPECT_EQ(three.reports[i].line, static_cast<int>(i % 3) + 1);

    // Two more lines: each with its own first move, their scores falling.
    const std::vector<korvalen::engine::SearchReport> five =
        lastIteration(searchFen(fen, toDepth(6), nullptr, {1, 5}));
    ASSERT_EQ(five.size(), 5u);
    for (int i = 1; i < 5; ++i) {
        EXPECT_GE(five[i - 1].centipawns, five[i].centipawns);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(five[i].pv.front(), five[j].pv.front());
    }
    EXPECT_GT(five[2].centipawns, five[3].centipawns);
    EXPECT_GT(five[3].mateInMoves, 1) << "the others still mate, later";
}

TEST_F(FullSearchTest, LinesDifferInScoreAndNeverOutnumberTheMoves) {
    // The rook takes the queen; no other move comes near.
    const Searched captures =
        searchFen("3q2k1/5pp1/7p/1p6/8/3R4/1R3PPP/6K1 w - - 0 1", toDepth(6), nullptr, {1, 2});
    const std::vector<korvalen::engine::SearchReport> lines = lastIteration(captures);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].pv.front(), "d3d8");
    EXPECT_GT(lines[0].centipawns, lines[1].centipawns + 300);
    // Two legal moves: two lines, however many are asked for.
    const Searched twoMoves =
        searchFen("7k/8/8/8/8/8/6q1/6RK w - - 0 1", toDepth(4), nullptr, {1, 4});
    EXPECT_EQ(lastIteration(twoMoves).size(), 2u);
}

TEST_F(FullSearchTest, FourThreadsFindTheMatesOneFinds) {
    for (const MateCase& test : MATE_CASES) {
        if (test.moves == 0) continue;
        const Searched searched = searchFen(test.fen, toDepth(12), nullptr, {4, 1});
        ASSERT_FALSE(searched.reports.empty()) << test.fen;
        EXPECT_EQ(searched.move, test.move) << test.fen;
        EXPECT_EQ(searched.reports.back().mateInMoves, test.moves) << test.fen;
    }
}

// The sanitizers slow the search tenfold: fewer runs there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int QUIET_MATE_RUNS = 5;
#else
constexpr int QUIET_MATE_RUNS = 100;
#endif

TEST_F(FullSearchTest, EveryThreadCountFindsTheQuietMateInEveryRun) {
    // Ra6! bxa6 b7#: a rook sacrifice with no check. However the threads share the table, no
    // principal-variation node may prune the moves that hold off the mate.
    const char* fen = "kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1";
    for (const int threads : {1, 2, 4, 8}) {
        int missed = 0;
        for (int run = 0; run < QUIET_MATE_RUNS; ++run) {
            const Searched searched = searchFen(fen, toDepth(8), nullptr, {threads, 1});
            if (searched.move != "a1a6" || searched.reports.empty() ||
                searched.reports.back().mateInMoves != 2)
                ++missed;
        }
        EXPECT_EQ(missed, 0) << threads << " threads, " << QUIET_MATE_RUNS << " runs";
    }
}

TEST_F(FullSearchTest, FourThreadsKeepTheNodeLimitAndStopTogether) {
    const char* fen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
    korvalen::engine::SearchLimits limits = toDepth(64);
    limits.maxNodes = 200'000;
    const Searched byNodes = searchFen(fen, limits, nullptr, {4, 1});
    EXPECT_LE(byNodes.nodes, limits.maxNodes) << "the limit is on the threads' sum";
    EXPECT_GT(byNodes.nodes, limits.maxNodes / 2);
}

TEST_F(FullSearchTest, TheStopPollEndsEveryThread) {
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", nullptr,
        nullptr, &error));
    engine::full::Search search(engine::full::builtInNetwork(), 4);
    search.setThreads(4);
    korvalen::engine::SearchLimits limits = toDepth(64);
    limits.infinite = true;
    // The poll is asked on the main thread only. Once it says stop, every thread stops at its
    // next look at the stop flag: at most two slices of 2048 nodes further.
    for (int pollsBeforeStop : {1, 20}) {
        int polls = 0;
        std::uint64_t nodesAtStop = 0;
        search.setStopPoll([&] {
            if (++polls < pollsBeforeStop) return false;
            nodesAtStop = search.nodes();
            return true;
        });
        std::unique_ptr<logic::Move> move(search.run(*board, limits, nullptr));
        ASSERT_TRUE(move);
        EXPECT_TRUE(contains(legalMoveTexts(*board), move->toString()));
        EXPECT_EQ(polls, pollsBeforeStop) << "asked no more once it said stop";
        EXPECT_LE(search.nodes(), nodesAtStop + 4 * 2 * 2048) << pollsBeforeStop;
    }
}

TEST_F(FullSearchTest, ThreadsServeSearchAfterSearchWhateverTheirNumber) {
    const char* fen = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    engine::full::Search search(engine::full::builtInNetwork(), 4);
    korvalen::engine::SearchLimits limits = toDepth(64);
    limits.maxNodes = 30'000;
    for (int threads : {4, 2, 8, 8, 1, 3}) {
        search.setThreads(threads);
        EXPECT_EQ(search.threads(), threads);
        for (int i = 0; i < 4; ++i) {
            std::unique_ptr<logic::Move> move(search.run(*board, limits, nullptr));
            ASSERT_TRUE(move) << threads;
            EXPECT_TRUE(contains(legalMoveTexts(*board), move->toString())) << threads;
            EXPECT_LE(search.nodes(), limits.maxNodes) << threads;
            EXPECT_GT(search.nodes(), limits.maxNodes / 2) << threads;
        }
    }
}

TEST_F(FullSearchTest, TheEnginePlayersTableIsSizedAndCleared) {
    korvalen::test::EngineGame game(
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 8);
    korvalen::play::CPUPlayer& white = game.toMove();
    white.resizeTable(2);
    korvalen::engine::SearchLimits limits;
    limits.maxDepth = 8;
    std::unique_ptr<logic::Move> move(white.think(limits));
    ASSERT_TRUE(move);
    auto& search = dynamic_cast<engine::full::Search&>(white.searcher());
    EXPECT_EQ(search.table().megabytes(), 2u);
    EXPECT_GT(search.table().hashfull(), 0);
    white.clearTable();
    EXPECT_EQ(search.table().hashfull(), 0);
    white.resizeTable(3);
    EXPECT_EQ(search.table().megabytes(), 3u);
}

}  // namespace
