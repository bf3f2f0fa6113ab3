// korvalen-bench: searches a fixed set of positions with both searches, without the book, and
// prints per position the nodes, the time and the best move, then the total nodes and the rate.
// The total node count at a fixed depth is a search's signature: it changes only when what the
// search does changes. The classic search runs to DEPTH; the full search runs to its own fixed
// depth, then for a fixed time a position, and reports the depth it reached in that time.
//
//   korvalen-bench [DEPTH]     classic search to DEPTH (default 6), then the full search
//   korvalen-bench --threads N [DEPTH]
//                              only the full search, with N threads: to DEPTH (default 13),
//                              then for the fixed time; the time to the depth and the rates
//   korvalen-bench --fens      list the positions, one FEN a line
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "logic/board.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/number_text.h"
#include "play/cpu_player.h"

namespace {

using korvalen::logic::Board;
using korvalen::play::CPUPlayer;

constexpr int DEFAULT_DEPTH = 6;
constexpr int FULL_SEARCH_DEPTH = 13;
constexpr std::int64_t FULL_SEARCH_MILLIS = 1000;

struct BenchPosition {
    const char* name;
    const char* fen;
};

// The six perft positions and two quiet middlegames.
constexpr BenchPosition positions[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"rook-endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"tricky", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
    {"symmetric", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    {"italian", "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7"},
    {"queens-indian", "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB2QPBP/RN3RK1 w - - 0 11"},
};

struct Outcome {
    std::uint64_t nodes = 0;
    double seconds = 0;
    std::string bestMove;
    int depth = 0;  // of the last finished iteration
};

Outcome searchPosition(const BenchPosition& position, korvalen::play::SearchKind kind,
                       const korvalen::engine::SearchLimits& limits, int threads) {
    CPUPlayer white(korvalen::logic::WHITE, limits.maxDepth, true);
    CPUPlayer black(korvalen::logic::BLACK, limits.maxDepth, true);
    std::string error;
    std::unique_ptr<Board> board(Board::fromFen(position.fen, &white, &black, &error));
    if (!board) {
        std::fprintf(stderr, "bad position %s: %s\n", position.name, error.c_str());
        std::exit(1);
    }
    CPUPlayer& mover = board->sideToMove == korvalen::logic::WHITE ? white : black;
    mover.setUseBook(false);
    mover.setSearchKind(kind);
    mover.setThreads(threads);
    int reachedDepth = 0;
    mover.setReporter([&](const korvalen::engine::SearchReport& report) {
        if (!report.lowerBound && !report.upperBound) reachedDepth = report.depth;
    });

    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<korvalen::logic::Move> best(mover.think(limits));
    const auto stop = std::chrono::steady_clock::now();

    Outcome outcome;
    outcome.nodes = mover.nodes();
    outcome.seconds = std::chrono::duration<double>(stop - start).count();
    outcome.bestMove = best ? best->toProtocolString() : "none";
    outcome.depth = reachedDepth;
    return outcome;
}

struct RunTotals {
    std::uint64_t nodes = 0;
    double seconds = 0;
    double nodesPerSecond = 0;
    double averageDepth = 0;
};

// Searches every position with the limits and prints the lines of one run.
RunTotals benchRun(const std::string& title, korvalen::play::SearchKind kind,
                   const korvalen::engine::SearchLimits& limits, int threads = 1) {
    std::uint64_t totalNodes = 0;
    double totalSeconds = 0;
    int totalDepth = 0;
    std::printf("%s\n", title.c_str());
    for (const BenchPosition& position : positions) {
        const Outcome outcome = searchPosition(position, kind, limits, threads);
        totalNodes += outcome.nodes;
        totalSeconds += outcome.seconds;
        totalDepth += outcome.depth;
        std::printf("%-14s nodes %12llu  time %8.3f s  depth %2d  best %s\n", position.name,
                    static_cast<unsigned long long>(outcome.nodes), outcome.seconds, outcome.depth,
                    outcome.bestMove.c_str());
    }
    RunTotals totals;
    totals.nodes = totalNodes;
    totals.seconds = totalSeconds;
    totals.nodesPerSecond = totalSeconds > 0 ? totalNodes / totalSeconds : 0.0;
    totals.averageDepth =
        static_cast<double>(totalDepth) / static_cast<double>(std::size(positions));
    std::printf("Total nodes: %llu\n", static_cast<unsigned long long>(totalNodes));
    std::printf("Time: %.3f s\n", totalSeconds);
    std::printf("Nodes/second: %.0f\n", totals.nodesPerSecond);
    std::printf("Average depth: %.1f\n\n", totals.averageDepth);
    return totals;
}

korvalen::engine::SearchLimits fixedTime() {
    korvalen::engine::SearchLimits timed;
    timed.softMillis = FULL_SEARCH_MILLIS;
    timed.hardMillis = FULL_SEARCH_MILLIS;
    return timed;
}

// The full search alone with several threads: the time to a fixed depth, and the rate.
int benchThreads(int threads, int depth) {
    korvalen::engine::SearchLimits full;
    full.maxDepth = depth;
    const std::string with = ", " + std::to_string(threads) + " threads";
    const RunTotals fullRun = benchRun("Full search, depth " + std::to_string(depth) + with,
                                       korvalen::play::SearchKind::Full, full, threads);
    const RunTotals timedRun =
        benchRun("Full search, " + std::to_string(FULL_SEARCH_MILLIS) + " ms a position" + with,
                 korvalen::play::SearchKind::Full, fixedTime(), threads);
    std::printf(
        "Threads %d: depth %d in %.3f s (%.0f nodes/second); in %lld ms a position: %.0f "
        "nodes/second, depth %.1f\n",
        threads, depth, fullRun.seconds, fullRun.nodesPerSecond,
        static_cast<long long>(FULL_SEARCH_MILLIS), timedRun.nodesPerSecond, timedRun.averageDepth);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    korvalen::logic::logEnabled = false;
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--threads") {
        const int threads =
            argc > 2 ? static_cast<int>(korvalen::logic::readNumber(argv[2], {1, 256}).value_or(0))
                     : 0;
        const int depth =
            argc > 3 ? static_cast<int>(korvalen::logic::readNumber(argv[3], {1, 99}).value_or(0))
                     : FULL_SEARCH_DEPTH;
        if (threads < 1 || depth < 1) {
            std::fprintf(stderr, "usage: korvalen-bench --threads N [DEPTH]\n");
            return 2;
        }
        return benchThreads(threads, depth);
    }
    if (first == "--fens") {
        for (const BenchPosition& position : positions)
            std::printf("%s\n", position.fen);
        return 0;
    }
    const int depth =
        first.empty() ? DEFAULT_DEPTH
                      : static_cast<int>(korvalen::logic::readNumber(first, {2, 99}).value_or(0));
    if (depth < 2) {
        std::fprintf(stderr, "usage: korvalen-bench [DEPTH >= 2] | --fens\n");
        return 2;
    }

    korvalen::engine::SearchLimits classic;
    classic.maxDepth = depth;
    const RunTotals classicRun = benchRun("Classic search, depth " + std::to_string(depth),
                                          korvalen::play::SearchKind::Classic, classic);

    korvalen::engine::SearchLimits full;
    full.maxDepth = FULL_SEARCH_DEPTH;
    const RunTotals fullRun = benchRun("Full search, depth " + std::to_string(FULL_SEARCH_DEPTH),
                                       korvalen::play::SearchKind::Full, full);

    const RunTotals timedRun =
        benchRun("Full search, " + std::to_string(FULL_SEARCH_MILLIS) + " ms a position",
                 korvalen::play::SearchKind::Full, fixedTime());

    std::printf("Classic signature (depth %d): %llu\n", depth,
                static_cast<unsigned long long>(classicRun.nodes));
    std::printf("Full signature (depth %d): %llu\n", FULL_SEARCH_DEPTH,
                static_cast<unsigned long long>(fullRun.nodes));
    std::printf("Full search in %lld ms a position: %.0f nodes/second, depth %.1f\n",
                static_cast<long long>(FULL_SEARCH_MILLIS), timedRun.nodesPerSecond,
                timedRun.averageDepth);
    return 0;
}
