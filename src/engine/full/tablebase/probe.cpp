#include "engine/full/tablebase/probe.h"

#include <algorithm>
#include <climits>

#include "engine/full/board/move_generator.h"

namespace korvalen::engine::full {

namespace {

// Below every WDL value: no move of that kind yet.
constexpr int NO_VALUE = -3;

// The value of a position without an en-passant right by an alpha-beta search of its captures
// on top of the raw tables: a stored value is only a lower bound where a capture is as good.
bool searchCaptures(const Tablebases& tables, Position& position, int alpha, int beta, int& value) {
    MoveList moves;
    generateMoves(position, MoveKinds::ALL, moves);
    for (const ScoredMove& entry : moves) {
        if (!position.isCapture(entry.move)) continue;
        position.makeMove(entry.move);
        int reply = 0;
        const bool found = searchCaptures(tables, position, -beta, -alpha, reply);
        position.unmakeMove(entry.move);
        if (!found) return false;
        if (-reply > alpha) {
            alpha = -reply;
            if (alpha >= beta) {
                value = alpha;
                return true;
            }
        }
    }
    int stored = 0;
    if (!tables.tableWdl(position, stored)) return false;
    value = std::max(alpha, stored);
    return true;
}

int zeroingDtz(int wdl) {
    switch (wdl) {
        case 2:
            return 1;
        case 1:
            return 101;
        case -1:
            return -101;
        default:
            return -1;
    }
}

// The DTZ of a won or lost position whose DTZ file holds the other side to move: one ply of
// search over the moves that are not captures or pawn moves, which the WDL probe has weighed.
std::optional<int> dtzAfterQuietMoves(const Tablebases& tables, Position& position, int wdl) {
    MoveList moves;
    generateMoves(position, MoveKinds::ALL, moves);
    int best = wdl > 0 ? INT_MAX : zeroingDtz(wdl);
    for (const ScoredMove& entry : moves) {
        if (isZeroingMove(position, entry.move)) continue;
        position.makeMove(entry.move);
        const std::optional<int> reply = probeDtz(tables, position);
        const bool mates = reply && *reply == -1 && isCheckmate(position);
        position.unmakeMove(entry.move);
        if (!reply) return std::nullopt;
        if (wdl > 0) {
            if (-*reply > 0) best = std::min(best, mates ? 1 : -*reply + 1);
        } else {
            best = std::min(best, -*reply - 1);
        }
    }
    if (best == INT_MAX) return std::nullopt;
    return best;
}

}  // namespace

bool isZeroingMove(const Position& position, CompactMove move) {
    return position.isCapture(move) || typeOf(position.pieceOn(move.from())) == PAWN;
}

bool isCheckmate(const Position& position) {
    if (!position.inCheck()) return false;
    MoveList moves;
    generateMoves(position, MoveKinds::ALL, moves);
    return moves.empty();
}

bool probeable(const Tablebases& tables, const Position& position) {
    return position.castlingRights() == 0 && countBits(position.occupied()) <= tables.largestMen();
}

std::optional<WdlProbe> probeWdl(const Tablebases& tables, Position& position) {
    if (!probeable(tables, position)) return std::nullopt;
    MoveList moves;
    generateMoves(position, MoveKinds::ALL, moves);
    int bestCapture = NO_VALUE;
    int bestEnPassant = NO_VALUE;
    bool otherMoves = false;
    for (const ScoredMove& entry : moves) {
        const CompactMove move = entry.move;
        if (!position.isCapture(move)) {
            otherMoves = true;
            continue;
        }
        position.makeMove(move);
        int reply = 0;
        const bool found = searchCaptures(tables, position, -2, -bestCapture, reply);
        position.unmakeMove(move);
        if (!found) return std::nullopt;
        if (-reply == 2) return WdlProbe{2, true};
        int& best = move.kind() == CompactMove::EN_PASSANT ? bestEnPassant : bestCapture;
        best = std::max(best, -reply);
    }
    // The tables know no en-passant rights: the stored value is the position's without one.
    int stored = 0;
    if (!tables.tableWdl(position, stored)) return std::nullopt;
    if (bestEnPassant > std::max(bestCapture, stored)) return WdlProbe{bestEnPassant, true};
    const int best = std::max(bestCapture, bestEnPassant);
    if (best >= stored) return WdlProbe{best, best > 0};
    // Without the en-passant right the position would be stalemate, which is what the table
    // says; here the capture must be played.
    if (bestEnPassant > NO_VALUE && bestCapture == NO_VALUE && stored == 0 && !position.inCheck() &&
        !otherMoves)
        return WdlProbe{bestEnPassant, true};
    return WdlProbe{stored, false};
}

std::optional<int> probeDtz(const Tablebases& tables, Position& position) {
    const std::optional<WdlProbe> probed = probeWdl(tables, position);
    if (!probed) return std::nullopt;
    const int wdl = probed->wdl;
    if (wdl == 0) return 0;
    if (probed->zeroingIsBest) return zeroingDtz(wdl);
    if (wdl > 0) {
        // A pawn move that keeps the win is the next zeroing move.
        MoveList moves;
        generateMoves(position, MoveKinds::ALL, moves);
        for (const ScoredMove& entry : moves) {
            const CompactMove move = entry.move;
            if (typeOf(position.pieceOn(move.from())) != PAWN || position.isCapture(move)) continue;
            position.makeMove(move);
            const std::optional<WdlProbe> reply = probeWdl(tables, position);
            position.unmakeMove(move);
            if (!reply) return std::nullopt;
            if (-reply->wdl == wdl) return zeroingDtz(wdl);
        }
    }
    int dtz = 0;
    switch (tables.tableDtz(position, wdl, dtz)) {
        case Tablebases::DtzLookup::FOUND:
            return dtz;
        case Tablebases::DtzLookup::OTHER_SIDE:
            return dtzAfterQuietMoves(tables, position, wdl);
        default:
            return std::nullopt;
    }
}

}  // namespace korvalen::engine::full
