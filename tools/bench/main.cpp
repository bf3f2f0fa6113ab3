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
//   korvalen-bench --clear [MB ...]   time the clear of tables of these sizes (1, 4 and 8 GB)
//   korvalen-bench --syzygy PATH [THREADS]
//                              probes a second of the Syzygy tables of PATH, WDL and DTZ, by
//                              one thread and by THREADS (default 8); then the full search on
//                              endgames with and without the tables
//
// `--network`, `--hand-written` or `--eval-file FILE` (a network file) as the first argument
// chooses the full search's evaluation (by default the program's own default, the built-in
// network).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/full/nnue/built_in_network.h"
#include "logic/number_text.h"
#include "play/bench.h"
#include "table_clear.h"
#include "tablebase_bench.h"

namespace {

using korvalen::play::BenchOutcome;
using korvalen::play::BenchPosition;
using korvalen::play::BenchSetup;

constexpr const char* USAGE =
    "usage: korvalen-bench [--network | --hand-written | --eval-file FILE] [DEPTH >= 2] | "
    "--threads N [DEPTH] | --fens | --clear [MB ...] | --syzygy PATH [THREADS]\n";
constexpr int DEFAULT_DEPTH = 6;
constexpr int FULL_SEARCH_DEPTH = korvalen::play::FULL_BENCH_DEPTH;
constexpr std::int64_t FULL_SEARCH_MILLIS = 1000;
constexpr int DEFAULT_PROBE_THREADS = 8;
// The help after the usage line, a format of the default depths and the fixed time.
constexpr const char* HELP_FORMAT =
    "\n"
    "Searches the bench positions (the six perft positions and two middlegames) without the\n"
    "book, and prints per position the nodes, the time, the depth and the best move, then the\n"
    "totals. The total nodes at a fixed depth are a search's signature.\n"
    "\n"
    "  DEPTH             the classic search to DEPTH (%d), then the full search to depth %d and\n"
    "                    for %lld ms a position; both signatures, the full search's rate and\n"
    "                    the depth it reaches in the fixed time\n"
    "  --network, --hand-written, --eval-file FILE\n"
    "                    the full search's evaluation: the built-in network (the default),\n"
    "                    the hand-written terms, or the network of FILE\n"
    "  --threads N [DEPTH]\n"
    "                    only the full search, with N threads (1 to 256): to DEPTH (%d), then\n"
    "                    for the fixed time; the time to the depth and both rates\n"
    "  --fens            list the positions, one FEN a line\n"
    "  --clear [MB ...]  time the clear of the full search's table at these sizes (1024, 4096\n"
    "                    and 8192 MB), after a few entries and after entries everywhere\n"
    "  --syzygy PATH [THREADS]\n"
    "                    WDL and DTZ probes a second of the Syzygy tables of PATH, by one\n"
    "                    thread and by THREADS (%d, 1 to 256); then the full search on endgames\n"
    "                    with and without the tables\n"
    "  --help            print this help\n";

struct RunTotals {
    std::uint64_t nodes = 0;
    double seconds = 0;
    double nodesPerSecond = 0;
    double averageDepth = 0;
};

void printOutcome(const BenchPosition& position, const BenchOutcome& outcome) {
    std::printf("%-14s nodes %12llu  time %8.3f s  depth %2d  best %s\n", position.name,
                static_cast<unsigned long long>(outcome.nodes), outcome.seconds, outcome.depth,
                outcome.bestMove.c_str());
}

// Searches every position with the limits and prints the lines of one run.
RunTotals benchRun(const std::string& title, korvalen::play::SearchKind kind,
                   const korvalen::engine::SearchLimits& limits, const BenchSetup& setup) {
    std::printf("%s\n", title.c_str());
    const korvalen::play::BenchRun run =
        korvalen::play::runBench(kind, limits, printOutcome, setup);
    RunTotals totals;
    totals.nodes = run.totalNodes;
    totals.seconds = run.totalSeconds;
    totals.nodesPerSecond = run.totalSeconds > 0 ? run.totalNodes / run.totalSeconds : 0.0;
    totals.averageDepth =
        static_cast<double>(run.totalDepth) / static_cast<double>(run.outcomes.size());
    std::printf("Total nodes: %llu\n", static_cast<unsigned long long>(run.totalNodes));
    std::printf("Time: %.3f s\n", run.totalSeconds);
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

// The full search alone with several threads: the time to a fixed depth, and the rates.
int benchThreads(BenchSetup setup, int threads, int depth) {
    setup.threads = threads;
    korvalen::engine::SearchLimits full;
    full.maxDepth = depth;
    const std::string with = ", " + std::to_string(threads) + " threads";
    const RunTotals fullRun = benchRun("Full search, depth " + std::to_string(depth) + with,
                                       korvalen::play::SearchKind::Full, full, setup);
    const RunTotals timedRun =
        benchRun("Full search, " + std::to_string(FULL_SEARCH_MILLIS) + " ms a position" + with,
                 korvalen::play::SearchKind::Full, fixedTime(), setup);
    std::printf(
        "Threads %d: depth %d in %.3f s (%.0f nodes/second); in %lld ms a position: %.0f "
        "nodes/second, depth %.1f\n",
        threads, depth, fullRun.seconds, fullRun.nodesPerSecond,
        static_cast<long long>(FULL_SEARCH_MILLIS), timedRun.nodesPerSecond, timedRun.averageDepth);
    return 0;
}

// The number of the argument at `index`, held within the range; 0 when it is missing or wrong.
int numberArgument(int argc, char** argv, int index, int fallback, int least, int most) {
    if (index >= argc) return fallback;
    return static_cast<int>(korvalen::logic::readNumber(argv[index], {least, most}).value_or(0));
}

}  // namespace

int main(int argc, char** argv) {
    BenchSetup setup;
    const std::string evaluation = argc > 1 ? argv[1] : "";
    if (evaluation == "--network" || evaluation == "--hand-written") {
        if (evaluation == "--hand-written") setup.network = nullptr;
        // The rest reads as without it.
        ++argv;
        --argc;
    } else if (evaluation == "--eval-file" && argc > 2) {
        std::string problem;
        std::shared_ptr<const korvalen::engine::full::Network> network =
            korvalen::engine::full::loadNetworkFile(argv[2], problem);
        if (!network) {
            std::fprintf(stderr, "%s %s\n", argv[2], problem.c_str());
            return 1;
        }
        setup.network = std::move(network);
        argv += 2;
        argc -= 2;
    }
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--help") {
        std::printf("%s", USAGE);
        std::printf(HELP_FORMAT, DEFAULT_DEPTH, FULL_SEARCH_DEPTH,
                    static_cast<long long>(FULL_SEARCH_MILLIS), FULL_SEARCH_DEPTH,
                    DEFAULT_PROBE_THREADS);
        return 0;
    }
    if (first == "--clear") {
        std::vector<std::size_t> sizes;
        for (int i = 2; i < argc; ++i) {
            const std::optional<std::int64_t> megabytes =
                korvalen::logic::readNumber(argv[i], {1, 1 << 25});
            if (!megabytes) {
                std::fprintf(stderr, "%s", USAGE);
                return 2;
            }
            sizes.push_back(static_cast<std::size_t>(*megabytes));
        }
        if (sizes.empty()) sizes = {1024, 4096, 8192};
        return korvalen::bench::benchTableClear(sizes, 1);
    }
    if (first == "--syzygy") {
        const int threads = numberArgument(argc, argv, 3, DEFAULT_PROBE_THREADS, 1, 256);
        if (argc < 3 || threads < 1) {
            std::fprintf(stderr, "%s", USAGE);
            return 2;
        }
        return korvalen::bench::benchTablebases(argv[2], threads);
    }
    if (first == "--threads") {
        const int threads = numberArgument(argc, argv, 2, 0, 1, 256);
        const int depth = numberArgument(argc, argv, 3, FULL_SEARCH_DEPTH, 1, 99);
        if (threads < 1 || depth < 1) {
            std::fprintf(stderr, "%s", USAGE);
            return 2;
        }
        return benchThreads(setup, threads, depth);
    }
    if (first == "--fens") {
        for (const BenchPosition& position : korvalen::play::benchPositions())
            std::printf("%s\n", position.fen);
        return 0;
    }
    const int depth =
        first.empty() ? DEFAULT_DEPTH
                      : static_cast<int>(korvalen::logic::readNumber(first, {2, 99}).value_or(0));
    if (depth < 2) {
        std::fprintf(stderr, "%s", USAGE);
        return 2;
    }

    korvalen::engine::SearchLimits classic;
    classic.maxDepth = depth;
    const RunTotals classicRun = benchRun("Classic search, depth " + std::to_string(depth),
                                          korvalen::play::SearchKind::Classic, classic, setup);

    korvalen::engine::SearchLimits full;
    full.maxDepth = FULL_SEARCH_DEPTH;
    const RunTotals fullRun = benchRun("Full search, depth " + std::to_string(FULL_SEARCH_DEPTH),
                                       korvalen::play::SearchKind::Full, full, setup);

    const RunTotals timedRun =
        benchRun("Full search, " + std::to_string(FULL_SEARCH_MILLIS) + " ms a position",
                 korvalen::play::SearchKind::Full, fixedTime(), setup);

    std::printf("Classic signature (depth %d): %llu\n", depth,
                static_cast<unsigned long long>(classicRun.nodes));
    std::printf("Full signature (depth %d): %llu\n", FULL_SEARCH_DEPTH,
                static_cast<unsigned long long>(fullRun.nodes));
    std::printf("Full evaluation: %s\n",
                setup.network ? ("network " + setup.network->name).c_str() : "hand-written");
    std::printf("Full search in %lld ms a position: %.0f nodes/second, depth %.1f\n",
                static_cast<long long>(FULL_SEARCH_MILLIS), timedRun.nodesPerSecond,
                timedRun.averageDepth);
    return 0;
}
