#include "engine/full/tablebase/root_ranking.h"

#include <algorithm>

#include "engine/full/board/move_generator.h"
#include "engine/full/score.h"
#include "engine/full/tablebase/probe.h"

namespace korvalen::engine::full {

namespace {

// Ranks at or beyond this are wins the fifty-move rule leaves.
constexpr int TB_RANK_SAFE = TB_RANK_WIN - 100;
// The ranks of cursed wins and blessed losses without a distance.
constexpr int TB_RANK_CURSED = TB_RANK_WIN - 101;

int scoreOfRank(int rank, bool fiftyMoveRule) {
    if (rank == 0) return 0;
    const int sign = rank > 0 ? 1 : -1;
    const int magnitude = rank * sign;
    if (magnitude >= TB_RANK_SAFE || !fiftyMoveRule) return sign * TB_WIN_SCORE;
    // A win that may be a draw: a little better than a draw, more so the nearer it is.
    return sign * std::max(2, magnitude - (TB_RANK_WIN - 200)) / 2;
}

// The distance of a move in plies from the root (1: the next move zeroes or mates), signed for
// the side to move: from the WDL value after a zeroing move, else from the DTZ after it.
std::optional<int> distanceAfter(const Tablebases& tables, Position& root, CompactMove move) {
    const bool zeroing = isZeroingMove(root, move);
    root.makeMove(move);
    std::optional<int> distance;
    if (zeroing) {
        if (const std::optional<WdlProbe> reply = probeWdl(tables, root)) {
            // By the mover's result: loss, blessed loss, draw, cursed win, win.
            const int distances[] = {-1, -101, 0, 101, 1};
            distance = distances[2 - reply->wdl];
        }
    } else if (const std::optional<int> reply = probeDtz(tables, root)) {
        const int dtz = -*reply;
        distance = dtz > 0 ? dtz + 1 : dtz < 0 ? dtz - 1 : 0;
        if ((*distance == 2 || *distance == 3) && isCheckmate(root)) distance = 1;
    }
    root.unmakeMove(move);
    return distance;
}

int rankOfDistance(int distance, int clock, bool repeated) {
    if (distance > 0)
        return distance + clock <= 99 && !repeated ? TB_RANK_WIN : TB_RANK_WIN - (distance + clock);
    if (distance < 0)
        return 2 * -distance + clock < 100 ? -TB_RANK_WIN : -TB_RANK_WIN + (-distance + clock);
    return 0;
}

}  // namespace

std::optional<std::vector<RankedMove>> rankByDtz(const Tablebases& tables, Position& root,
                                                 bool fiftyMoveRule) {
    if (!probeable(tables, root)) return std::nullopt;
    const int clock = root.halfmoveClock();
    const bool repeated = root.repeatedSinceZeroing();
    MoveList moves;
    generateMoves(root, MoveKinds::ALL, moves);
    std::vector<RankedMove> ranked;
    for (const ScoredMove& entry : moves) {
        const std::optional<int> distance = distanceAfter(tables, root, entry.move);
        if (!distance) return std::nullopt;
        const int rank = rankOfDistance(*distance, clock, repeated);
        ranked.push_back({entry.move, rank, scoreOfRank(rank, fiftyMoveRule), *distance});
    }
    return ranked;
}

std::optional<std::vector<RankedMove>> rankByWdl(const Tablebases& tables, Position& root,
                                                 bool fiftyMoveRule) {
    if (!probeable(tables, root)) return std::nullopt;
    // By the mover's result, from a loss to a win.
    const int ranks[] = {-TB_RANK_WIN, -TB_RANK_CURSED, 0, TB_RANK_CURSED, TB_RANK_WIN};
    MoveList moves;
    generateMoves(root, MoveKinds::ALL, moves);
    std::vector<RankedMove> ranked;
    for (const ScoredMove& entry : moves) {
        root.makeMove(entry.move);
        const std::optional<WdlProbe> reply = probeWdl(tables, root);
        root.unmakeMove(entry.move);
        if (!reply) return std::nullopt;
        const int rank = ranks[2 - reply->wdl];
        ranked.push_back({entry.move, rank, scoreOfRank(rank, fiftyMoveRule), 0});
    }
    return ranked;
}

}  // namespace korvalen::engine::full
