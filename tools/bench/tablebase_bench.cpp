/*
 * Draws random positions for each material found, keeping those the WDL probe answers, and times
 * rounds of probes over them. Each worker thread probes its own copies and counts into its own
 * slot; a shared flag releases the workers together and the slots are summed after the join. The
 * search part then runs one fixed list of endgames twice, first without tables and then with them,
 * so that the two printed blocks can be compared line by line.
 */
#include "tablebase_bench.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "engine/full/board/move_generator.h"
#include "engine/full/nnue/built_in_network.h"
#include "engine/full/search/search.h"
#include "engine/full/tablebase/probe.h"
#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::bench {

namespace {

namespace full = engine::full;
using Clock = std::chrono::steady_clock;

// Start positions a material; each is probed with the positions one move after it.
constexpr int POSITIONS_PER_MATERIAL = 4;
// Workers look at the clock only between whole rounds, so a run lasts at least this long and
// overshoots by up to one round. Rates are therefore divided by the time measured, not by this
// constant.
constexpr double PROBE_SECONDS = 1.0;
constexpr std::int64_t SEARCH_MILLIS = 1000;

// Endgames of five and six men whose captures and promotions lead into tables of four.
const char* const ENDGAMES[] = {
    "8/8/3k4/8/3r4/8/3P4/3QK3 w - - 0 1",   "8/5k2/8/4p3/4P3/3K4/8/2R1r3 w - - 0 1",
    "8/8/4kp2/8/5P2/4K3/5B2/2n5 w - - 0 1", "6kq/5p2/8/8/8/8/5PK1/3Q4 b - - 0 1",
    "8/8/1p6/1P6/1K6/8/2k5/7R w - - 0 1",   "8/8/8/2kb4/8/4N3/1P3K2/8 w - - 0 1",
};

// The string is indexed by the numeric value of the piece type, so its order must match the enum
// from pawn to king. Black's letters are the same ones moved to lower case, as FEN wants them: 'N'
// becomes 'n'.
char letterOf(full::Side side, full::PieceType type) {
    const char letter = "PNBRQK"[type];
    return side == full::WHITE_SIDE ? letter : static_cast<char>(letter + ('a' - 'A'));
}

// A random legal position of the material (either side may play its first side), or nothing
// when the men drawn make none.
std::unique_ptr<full::Position> randomPosition(const full::Material& material,
                                               std::mt19937& random) {
    const bool swapped = random() % 2 != 0;
    char board[64] = {};
    for (const full::Side side : {full::WHITE_SIDE, full::BLACK_SIDE}) {
        for (int type = full::PAWN; type <= full::KING; ++type) {
            for (int n = 0; n < material.count(side, static_cast<full::PieceType>(type)); ++n) {
                const bool pawn = type == full::PAWN;
                int square = 0;
                do {
                    // Squares count from a1 as 8 * rank + file, so pawns draw from 8 to 55 (a2 to
                    // h7) and never land on the first or last rank. A taken square is drawn again,
                    // which keeps the number of men equal to the material's.
                    square = pawn ? 8 + static_cast<int>(random() % 48)
                                  : static_cast<int>(random() % 64);
                } while (board[square] != 0);
                board[square] =
                    letterOf(swapped ? ~side : side, static_cast<full::PieceType>(type));
            }
        }
    }
    // The board goes through FEN text so that the rules' own parser judges the position. A run of
    // empty squares is written when a man or the end of the rank closes it: a lone white king on
    // the e-file gives "4K" and then "3".
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char man = board[8 * rank + file];
            if (man == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += man;
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    // Both castling and en passant are written as "-", so no position drawn here carries such
    // rights.
    fen += random() % 2 != 0 ? " w - - 0 1" : " b - - 0 1";
    std::string error;
    std::unique_ptr<logic::Board> parsed(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    if (!parsed) return nullptr;
    auto position = std::make_unique<full::Position>();
    position->setFromBoard(*parsed);
    return position;
}

std::vector<std::unique_ptr<full::Position>> startPositions(const full::Tablebases& tables) {
    // A fixed seed, and plain remainders instead of a standard distribution, make the draws the
    // same from run to run for the same list of materials, so figures stay comparable.
    std::mt19937 random(26);
    std::vector<std::unique_ptr<full::Position>> positions;
    for (const full::Material& material : tables.materials()) {
        // The counter moves on only when a position is kept. A draw that is refused by the parser
        // or that the WDL probe cannot answer is simply repeated, so each finished material
        // contributes exactly four positions.
        for (int made = 0; made < POSITIONS_PER_MATERIAL;) {
            std::unique_ptr<full::Position> position = randomPosition(material, random);
            if (!position || !full::probeWdl(tables, *position)) continue;
            positions.push_back(std::move(position));
            ++made;
        }
    }
    return positions;
}

// One thread's, on a cache line of its own.
struct alignas(64) Count {
    // Plain integers are enough, since one worker writes a slot and the sums are taken after the
    // join. Sharing a cache line would make the workers slow each other down and distort the rate
    // being measured.
    std::uint64_t probes = 0;
    std::uint64_t failed = 0;
};

// Probes each position and those one move after it, once.
void probeRound(const full::Tablebases& tables,
                std::vector<std::unique_ptr<full::Position>>& positions, bool dtz, Count& count) {
    const auto probe = [&](full::Position& position) {
        // Only whether an answer came back matters here. A failed probe counts in both fields, so
        // it is part of the rate as well.
        const bool found = dtz ? full::probeDtz(tables, position).has_value()
                               : full::probeWdl(tables, position).has_value();
        ++count.probes;
        count.failed += found ? 0 : 1;
    };
    for (std::unique_ptr<full::Position>& position : positions) {
        probe(*position);
        full::MoveList moves;
        full::generateMoves(*position, full::MoveKinds::ALL, moves);
        for (const full::ScoredMove& entry : moves) {
            // The move is taken back before the next one is made, because the remaining moves of
            // the list and the later rounds all start from the same position.
            position->makeMove(entry.move);
            probe(*position);
            position->unmakeMove(entry.move);
        }
    }
}

// Probes a second over all threads, each with its own copies of the positions.
double probeRate(const full::Tablebases& tables,
                 const std::vector<std::unique_ptr<full::Position>>& positions, bool dtz,
                 int threads, std::uint64_t& failed) {
    // Probing makes and unmakes moves on the positions, so threads cannot share them; the tables
    // are shared and only read through a const reference.
    std::vector<std::vector<std::unique_ptr<full::Position>>> copies(threads);
    for (auto& copy : copies)
        for (const std::unique_ptr<full::Position>& position : positions)
            copy.push_back(std::make_unique<full::Position>(*position));
    std::vector<Count> counts(threads);
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // Waiting here keeps the cost of creating the threads out of the figures and lets the
            // workers compete from the start.
            while (!go.load())
                std::this_thread::yield();
            const Clock::time_point start = Clock::now();
            while (std::chrono::duration<double>(Clock::now() - start).count() < PROBE_SECONDS)
                probeRound(tables, copies[t], dtz, counts[t]);
        });
    }
    // Taken just before the release and read again after the last join, so the span covers the
    // slowest worker. Two workers with 3,000,000 probes together in 1.5 s give 2,000,000 a second.
    const Clock::time_point start = Clock::now();
    go.store(true);
    for (std::thread& worker : workers)
        worker.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::uint64_t probes = 0;
    for (const Count& count : counts) {
        probes += count.probes;
        // Added to the caller's total rather than assigned, so one variable can gather the
        // failures of several runs.
        failed += count.failed;
    }
    return static_cast<double>(probes) / seconds;
}

// The full search for a fixed time on each endgame; prints its rate and, with tables, its hits.
void benchSearch(const std::shared_ptr<const full::Tablebases>& tables) {
    std::uint64_t totalNodes = 0;
    std::int64_t totalHits = 0;
    double totalSeconds = 0;
    for (const char* fen : ENDGAMES) {
        std::string error;
        std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
        if (!board) {
            std::printf("bad bench position %s: %s\n", fen, error.c_str());
            continue;
        }
        // A new search object for each endgame keeps what it stored on one position from helping
        // with the next.
        full::Search search(full::builtInNetwork(), 16);
        full::TablebaseSettings settings;
        settings.tables = tables;
        search.setTablebases(settings);
        engine::SearchReport last;
        // Each report overwrites the one before, so depth, score and table hits come from the last
        // one, while the node count is asked of the search itself.
        search.setReporter([&](const engine::SearchReport& report) { last = report; });
        engine::SearchLimits limits;
        // Equal limits leave no soft limit that could come before the hard one.
        limits.softMillis = SEARCH_MILLIS;
        limits.hardMillis = SEARCH_MILLIS;
        const Clock::time_point start = Clock::now();
        std::unique_ptr<logic::Move> best(search.run(*board, limits, nullptr));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("%-40s nodes %10llu  depth %2d  score %6d  tbhits %8lld  best %s\n", fen,
                    static_cast<unsigned long long>(search.nodes()), last.depth, last.centipawns,
                    static_cast<long long>(last.tbhits),
                    best ? best->toProtocolString().c_str() : "none");
        totalNodes += search.nodes();
        // A negative count adds nothing, so it cannot lower the total.
        totalHits += last.tbhits > 0 ? last.tbhits : 0;
        totalSeconds += seconds;
    }
    // All nodes over all seconds, not the mean of the rates of the single positions.
    std::printf("Nodes/second: %.0f, tbhits: %lld\n\n",
                static_cast<double>(totalNodes) / totalSeconds, static_cast<long long>(totalHits));
}

}  // namespace

int benchTablebases(const std::string& path, int threads) {
    const auto tables = std::make_shared<const full::Tablebases>(path);
    std::printf("%s in %s, up to %d men\n", tables->summary().c_str(), path.c_str(),
                tables->largestMen());
    // Without tables there are no materials to draw from, so the program ends here with its
    // failure status.
    if (tables->tables() == 0) return 1;
    const std::vector<std::unique_ptr<full::Position>> positions = startPositions(*tables);
    std::printf("Probing %zu positions and those one move after them\n", positions.size());
    // Includes the warming round and every timed run, so a position whose probe fails is counted
    // again each time a round reaches it.
    std::uint64_t failed = 0;
    // A first round opens every table, so that the figures do not count the opening.
    probeRate(*tables, positions, true, 1, failed);
    for (const int count : {1, threads}) {
        const double wdl = probeRate(*tables, positions, false, count, failed);
        const double dtz = probeRate(*tables, positions, true, count, failed);
        std::printf("Threads %d: %.0f WDL probes/second, %.0f DTZ probes/second\n", count, wdl,
                    dtz);
    }
    std::printf("Failed probes: %llu\n", static_cast<unsigned long long>(failed));
    for (const std::string& problem : tables->takeProblems())
        std::printf("%s\n", problem.c_str());
    std::printf("\nFull search, %lld ms a position, without tables\n",
                static_cast<long long>(SEARCH_MILLIS));
    // The null pointer travels through the same settings as real tables do, so the two runs differ
    // only in the tables.
    benchSearch(nullptr);
    std::printf("Full search, %lld ms a position, with tables\n",
                static_cast<long long>(SEARCH_MILLIS));
    benchSearch(tables);
    return 0;
}

}  // namespace korvalen::bench
