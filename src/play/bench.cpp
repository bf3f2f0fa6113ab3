/*
 * Searches a fixed list of positions one after another and adds up nodes, seconds and depths. For
 * each position runBench calls searchPosition, which builds its own players and board, so no
 * player object carries over to the next. benchSignature boils such a run down to its node total.
 */
#include "play/bench.h"

#include <chrono>
#include <memory>
#include <stdexcept>

#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::play {

namespace {

constexpr BenchPosition POSITIONS[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    {"rook-endgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"},
    {"promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1"},
    {"tricky", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8"},
    {"symmetric", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10"},
    {"italian", "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7"},
    {"queens-indian", "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB2QPBP/RN3RK1 w - - 0 11"},
};

BenchOutcome searchPosition(const BenchPosition& position, SearchKind kind,
                            const engine::SearchLimits& limits, const BenchSetup& setup) {
    // The board is given the addresses of both players, so they are declared first and outlive it.
    // Only the side to move thinks.
    CPUPlayer white(logic::WHITE, limits.maxDepth, true);
    CPUPlayer black(logic::BLACK, limits.maxDepth, true);
    std::string error;
    std::unique_ptr<logic::Board> board(
        logic::Board::fromFen(position.fen, &white, &black, &error));
    // The positions are fixed here, so a refusal is a fault of the rules, not of the bench.
    if (!board)
        throw std::logic_error(std::string("bad bench position ") + position.name + ": " + error);
    // Only the figures are printed: nothing goes to the diagnostic stream.
    board->setLog(logic::SILENT);
    CPUPlayer& mover = board->sideToMove == logic::WHITE ? white : black;
    mover.setLog(logic::SILENT);
    mover.setUseBook(false);
    mover.setSearchKind(kind);
    mover.setThreads(setup.threads);
    mover.setNetwork(setup.network);
    int reachedDepth = 0;
    // A report flagged as a bound does not count as a reached depth; without an unflagged report
    // the depth stays 0. The lambda writes to a local, so the search must end before this function
    // returns.
    mover.setReporter([&](const engine::SearchReport& report) {
        if (!report.lowerBound && !report.upperBound) reachedDepth = report.depth;
    });

    // Only think() runs between the two readings, so setting up the board and players is not
    // timed.
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<logic::Move> best(mover.think(limits));
    const auto stop = std::chrono::steady_clock::now();

    BenchOutcome outcome;
    outcome.nodes = mover.nodes();
    outcome.seconds = std::chrono::duration<double>(stop - start).count();
    // The search may return no move, which is recorded as "none".
    outcome.bestMove = best ? best->toProtocolString() : "none";
    outcome.depth = reachedDepth;
    return outcome;
}

}  // namespace

std::span<const BenchPosition> benchPositions() {
    return POSITIONS;
}

BenchRun runBench(SearchKind kind, const engine::SearchLimits& limits,
                  const BenchProgress& progress, const BenchSetup& setup) {
    BenchRun run;
    for (const BenchPosition& position : POSITIONS) {
        const BenchOutcome outcome = searchPosition(position, kind, limits, setup);
        run.totalNodes += outcome.nodes;
        run.totalSeconds += outcome.seconds;
        run.totalDepth += outcome.depth;
        run.outcomes.push_back(outcome);
        // An empty callback is skipped; otherwise it runs after the outcome has entered the
        // totals.
        if (progress) progress(position, outcome);
    }
    return run;
}

std::uint64_t benchSignature(SearchKind kind, int depth) {
    engine::SearchLimits limits;
    limits.maxDepth = depth;
    // Elapsed time, best moves and reached depths are dropped here, so two runs compare by nodes
    // alone.
    return runBench(kind, limits).totalNodes;
}

}  // namespace korvalen::play
