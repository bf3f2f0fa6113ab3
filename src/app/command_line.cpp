/*
 * Picks what the program does from its first argument and turns the outcome into an exit status.
 * Each branch also checks how many arguments came with its word; what no branch takes falls
 * through to the two usage errors at the end. Answers go to `out` and refusals, with the usage, to
 * `err`. The network is loaded ahead of all branches, so even --help depends on it.
 */
#include "app/command_line.h"

#include <cstdint>
#include <optional>

#include "app/analyse_command.h"
#include "app/console.h"
#include "app/game.h"
#include "app/input_reader.h"
#include "engine/full/nnue/built_in_network.h"
#include "logic/number_text.h"
#include "play/bench.h"

namespace korvalen::app {

namespace {

// Deeper runs would not end in a working day.
constexpr std::int64_t MOST_BENCH_DEPTH = 64;

void printHelp(std::ostream& out) {
    // The defaults are printed from the constants that the commands use, so the help follows when
    // one is changed.
    out << USAGE_LINE << "\n"
        << "\n"
        << "Without arguments the program greets you and asks for a game mode: hc, cc, ch and hh\n"
        << "play at the console, xboard and uci hand the streams to a graphical front end.\n"
        << "\n"
        << "  bench [DEPTH]  search the bench positions with the full engine to DEPTH (default "
        << play::FULL_BENCH_DEPTH << ") and end\n"
        << "                 with the line \"N nodes M nps\" (N is the search's signature)\n"
        << "  analyse GAME.pgn [--time MS] [--depth N] [--out FILE]\n"
        << "                 search every position of the games in GAME.pgn with the full engine,\n"
        << "                 MS milliseconds each (" << DEFAULT_ANALYSIS_MILLIS
        << " by default), at most N plies deep; write the\n"
        << "                 games with the engine's scores, ?!, ? and ?? where a move lost much\n"
        << "                 and the better lines into FILE (GAME.analysed.pgn by default), and\n"
        << "                 the score over each game into an SVG file beside it\n"
        << "  --version      print the version\n"
        << "  --help         print this help\n";
}

// The argument refused, named as command-line tools name it, then the usage.
int usageError(std::ostream& err, const std::string& refused) {
    err << "korvalen: " << refused << '\n' << USAGE_LINE << '\n';
    return USAGE_STATUS;
}

// A line a position, then "N nodes M nps": the total nodes, the same on every run and machine,
// and the rate of this one.
int bench(int depth, std::ostream& out) {
    // Depth is the one limit set, with no time and none of the caller's caps, since a limit on
    // time would make the node total differ from run to run.
    engine::SearchLimits limits;
    limits.maxDepth = depth;
    const play::BenchRun run = play::runBench(
        play::SearchKind::Full, limits,
        [&out](const play::BenchPosition& position, const play::BenchOutcome& outcome) {
            // Flushed after each position, so that a long run shows how far it is even through a
            // pipe.
            out << position.name << ": " << outcome.nodes << " nodes, best " << outcome.bestMove
                << '\n'
                << std::flush;
        });
    // A run too short to measure reports 0 nps instead of dividing by zero. The fraction is cut
    // off when printed: 10 nodes in 4 seconds are 2 nps.
    const double rate = run.totalSeconds > 0 ? run.totalNodes / run.totalSeconds : 0.0;
    out << run.totalNodes << " nodes " << static_cast<std::uint64_t>(rate) << " nps" << std::endl;
    return 0;
}

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                   const SearchCaps& caps) {
    // A build whose network does not read stops here, before it says anything else.
    engine::full::builtInNetwork();
    // The console reads through its own InputReader and writes to std::cout, so `out` and `err`
    // play no part in this branch.
    if (arguments.empty()) {
        InputReader input;
        Console console(input, caps);
        return console.run();
    }
    const std::string& first = arguments[0];
    if (arguments.size() == 1 && first == "--help") {
        printHelp(out);
        return 0;
    }
    if (arguments.size() == 1 && first == "--version") {
        out << Game::version() << '\n';
        return 0;
    }
    // The limit of two lets "bench" and "bench 12" in; "bench 12 13" goes on to the usage error
    // below, which names the 13.
    if (first == "bench" && arguments.size() <= 2) {
        if (arguments.size() == 1) return bench(play::FULL_BENCH_DEPTH, out);
        const std::optional<std::int64_t> depth =
            logic::readNumber(arguments[1], {1, MOST_BENCH_DEPTH});
        if (depth) return bench(static_cast<int>(*depth), out);
        return usageError(err, "bench DEPTH is a number from 1 to " +
                                   std::to_string(MOST_BENCH_DEPTH) + ", not '" + arguments[1] +
                                   "'");
    }
    // The word itself is cut off before the rest is handed on. The test is whether there is a
    // status, not its value: 0 is a success and is returned, while an empty result means refused
    // arguments and leads to the usage.
    if (first == "analyse") {
        const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
        std::string refused;
        if (std::optional<int> status = runAnalyse(rest, out, err, caps, refused)) return *status;
        return usageError(err, refused);
    }
    // These words get here only with too many arguments, which is what makes the index valid:
    // --help and --version then have at least two, so 1 exists, and bench at least three, so 2
    // exists.
    if (first == "--help" || first == "--version" || first == "bench")
        return usageError(err, "unexpected argument '" + arguments[first == "bench" ? 2 : 1] + "'");
    return usageError(err, "unknown argument '" + first + "'");
}

}  // namespace korvalen::app
