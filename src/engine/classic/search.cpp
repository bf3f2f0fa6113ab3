#include "engine/classic/search.h"

#include <algorithm>

#include "logic/board.h"
#include "logic/clock.h"
#include "logic/move.h"
#include "logic/move_text.h"
#include "logic/piece.h"
#include "logic/timer.h"

namespace korvalen::engine::classic {

using logic::Board;
using logic::Color;
using logic::Move;
using logic::MoveList;

namespace {

// How many nodes pass between two looks at the clock and the stop poll.
constexpr std::uint64_t POLL_INTERVAL = 1024;

// The score of a node whose side is mated: its king is taken two plies further on.
int matedScore(int ply) {
    return -(Search::KING_LOSS - (ply + 2));
}

// King-loss scores are kept in the table as distances from the storing node, so that an entry
// means the same wherever the position is met again.
int toTable(int score, int ply) {
    if (score > Search::MATE_BOUND) return score + ply;
    if (score < -Search::MATE_BOUND) return score - ply;
    return score;
}

int fromTable(int score, int ply) {
    if (score > Search::MATE_BOUND) return score - ply;
    if (score < -Search::MATE_BOUND) return score + ply;
    return score;
}

// Highest hint first; equal hints keep the generation order, so the search is deterministic.
void sortByHint(MoveList& moves) {
    for (std::size_t i = 1; i < moves.size(); ++i) {
        Move* move = moves[i];
        const int hint = move->orderHint();
        std::size_t j = i;
        for (; j > 0 && moves[j - 1]->orderHint() < hint; --j) {
            moves[j] = moves[j - 1];
        }
        moves[j] = move;
    }
}

void release(MoveList& moves) {
    for (Move* move : moves)
        delete move;
    moves.clear();
}

}  // namespace

Search::Search(std::uint32_t tableBuckets) : table_(tableBuckets), movesAtPly_(MAX_PLY) {
    for (MoveList& moves : movesAtPly_)
        moves.reserve(64);
}

Search::~Search() {
    delete best_;
}

std::size_t Search::resizeTable(std::size_t megabytes) {
    table_.resize(TranspositionTable::bucketsFor(megabytes));
    return std::min(megabytes, TranspositionTable::MOST_MEGABYTES);
}

int Search::mateInMoves(int score) {
    if (score > MATE_BOUND) return (KING_LOSS - score) / 2;
    if (score < -MATE_BOUND) return -((KING_LOSS + score - 2) / 2);
    return 0;
}

Move* Search::run(Board& board, const SearchLimits& limits, const logic::Timer* deadline) {
    board_ = &board;
    limits_ = limits;
    deadline_ = deadline;
    startMillis_ = logic::monotonicMillis();
    budgetStartMillis_ = startMillis_;
    nodes_ = 0;
    nextPoll_ = POLL_INTERVAL;
    stopRequested_ = false;
    delete best_;
    best_ = nullptr;

    const int lastDepth = limits.maxDepth < FIRST_DEPTH ? FIRST_DEPTH : limits.maxDepth;
    std::int64_t previousDuration = 0;
    for (int depth = FIRST_DEPTH; depth <= lastDepth; ++depth) {
        iterationComplete_ = true;
        const std::int64_t began = elapsedMillis();
        const int score = searchRoot(depth);
        if (best_ == nullptr) break;  // no legal move
        if (iterationComplete_) report(depth, score);
        if (!iterationComplete_ || shouldStop()) break;
        const std::int64_t duration = elapsedMillis() - began;
        if (!limits_.infinite && !nextIterationCanFinish(duration, previousDuration)) break;
        previousDuration = duration;
    }
    Move* chosen = best_;
    best_ = nullptr;
    return chosen;
}

void Search::ponderHit(const SearchLimits& limits) {
    limits_ = limits;
    budgetStartMillis_ = logic::monotonicMillis();
}

bool Search::nextIterationCanFinish(std::int64_t duration, std::int64_t previousDuration) const {
    const std::int64_t elapsed = budgetElapsedMillis();
    // Over half the planned time is gone, and the next iteration takes several times as long as
    // all the ones before it together.
    if (limits_.softMillis >= 0 && elapsed * 2 > limits_.softMillis) return false;
    if (limits_.hardMillis < 0) return true;
    // The next iteration is expected to grow by the factor the last one grew by (four times
    // before there are two to compare); one that would be cut at the hard limit is not begun,
    // since a cut iteration is thrown away.
    const std::int64_t growth =
        previousDuration > 0 ? std::clamp<std::int64_t>(duration / previousDuration, 2, 8) : 4;
    return elapsed + duration * growth <= limits_.hardMillis;
}

int Search::searchRoot(int depth) {
    ++nodes_;
    pvLength_[0] = 0;
    Board& board = *board_;
    const Color side = board.sideToMove;
    MoveList& moves = movesAtPly_[0];
    generate(side, moves);

    int alpha = -ROOT_WINDOW;
    const int beta = ROOT_WINDOW;
    const Move* best = nullptr;
    const Move* firstLegal = nullptr;
    progress_ = {depth, 0};
    for (Move* move : moves) {
        queenPromotion(*move);
        const int captured = move->execute(board);
        // Only legal moves are searched here, so that an illegal one can never be chosen.
        if (board.inCheck(side)) {
            move->undo(board);
            continue;
        }
        if (firstLegal == nullptr) firstLegal = move;
        const int score = -searchNode(1, depth - 1, logic::opposite(side), -beta, -alpha, captured);
        move->undo(board);
        // A move whose search was cut has no score; the moves before it keep theirs.
        if (!iterationComplete_) break;
        ++progress_.movesSearched;
        if (score > alpha) {
            alpha = score;
            best = move;
            recordPv(0, *move);
        }
    }
    if (best != nullptr && iterationComplete_) {
        delete best_;
        best_ = best->clone();
        table_.store(table_.keyFor(board.codes(), static_cast<std::int8_t>(depth)), side, alpha,
                     Bound::Exact);
    } else if (best_ == nullptr && firstLegal != nullptr) {
        // The first iteration was cut: there must still be a move to give.
        best_ = (best != nullptr ? best : firstLegal)->clone();
    }
    release(moves);
    return alpha;
}

int Search::searchNode(int ply, int depth, Color side, int alpha, int beta, int arrival) {
    ++nodes_;
    pvLength_[ply] = 0;
    int score = 0;
    if (scoreWithoutMoves(ply, depth, side, arrival, score)) return score;

    const PositionKey key = table_.keyFor(board_->codes(), static_cast<std::int8_t>(depth));
    if (const TableEntry* entry = table_.probe(key, side)) {
        TableEntry seen = *entry;
        seen.score = fromTable(entry->score, ply);
        if (seen.answers(alpha, beta)) return seen.score;
    }

    if (!iterationComplete_ || (nodes_ >= nextPoll_ && shouldStop())) {
        iterationComplete_ = false;
        return board_->evaluate() * side;
    }

    MoveList& moves = movesAtPly_[ply];
    generate(side, moves);
    const NodeResult result = searchMoves(ply, depth, side, alpha, beta, moves);
    if (iterationComplete_) table_.store(key, side, toTable(result.score, ply), result.bound);
    release(moves);
    return result.score;
}

bool Search::scoreWithoutMoves(int ply, int depth, Color side, int arrival, int& score) const {
    const Board& board = *board_;
    const int ownKingLost = -(KING_LOSS - ply);
    if (board.king(logic::WHITE) == nullptr) {
        score = logic::isWhite(side) ? ownKingLost : -ownKingLost;
    } else if (board.king(logic::BLACK) == nullptr) {
        score = logic::isWhite(side) ? -ownKingLost : ownKingLost;
    } else if (board.isRepetition(1)) {
        score = 0;
    } else if ((depth <= 0 && arrival <= CAPTURE_EXTENSION) || ply >= MAX_PLY - 1) {
        score = board.evaluate() * side;
    } else {
        return false;
    }
    return true;
}

Search::NodeResult Search::searchMoves(int ply, int depth, Color side, int alpha, int beta,
                                       MoveList& moves) {
    Board& board = *board_;
    bool raised = false;
    for (Move* move : moves) {
        queenPromotion(*move);
        const int captured = move->execute(board);
        const int score =
            -searchNode(ply + 1, depth - 1, logic::opposite(side), -beta, -alpha, captured);
        move->undo(board);
        if (score >= beta) return {beta, Bound::Lower};
        if (score > alpha) {
            alpha = score;
            raised = true;
            recordPv(ply, *move);
        }
    }
    // Nothing better than the loss of the own king: when no move is legal, the side is mated
    // or, not being in check, stalemated.
    if (iterationComplete_ && (!raised || alpha <= matedScore(ply)) && !hasLegalMove(moves, side)) {
        pvLength_[ply] = 0;
        return {board.inCheck(side) ? matedScore(ply) : 0, Bound::Exact};
    }
    return {alpha, raised ? Bound::Exact : Bound::Upper};
}

void Search::generate(Color side, MoveList& moves) {
    for (logic::Piece* piece : board_->pieces(side))
        piece->generateMoves(*board_, moves);
    sortByHint(moves);
}

bool Search::hasLegalMove(MoveList& moves, Color side) {
    Board& board = *board_;
    for (Move* move : moves) {
        queenPromotion(*move);
        move->execute(board);
        const bool legal = !board.inCheck(side);
        move->undo(board);
        if (legal) return true;
    }
    return false;
}

// The engine promotes to a queen whichever player the side belongs to.
void Search::queenPromotion(Move& move) const {
    if (move.promotion() == 0 && move.isPromotion()) move.setPromotion(logic::QUEEN);
}

void Search::recordPv(int ply, const Move& move) {
    PvMove* line = pv_[ply];
    line[0] = {move.from(), move.to(), move.isPromotion()};
    const int childLength = pvLength_[ply + 1];
    for (int i = 0; i < childLength; ++i)
        line[i + 1] = pv_[ply + 1][i];
    pvLength_[ply] = childLength + 1;
}

bool Search::shouldStop() {
    nextPoll_ = nodes_ + POLL_INTERVAL;
    if (nodes_ < limits_.maxNodes && nextPoll_ > limits_.maxNodes) nextPoll_ = limits_.maxNodes;
    if (stopRequested_) return true;
    if (stopPoll_ && stopPoll_()) {
        stopRequested_ = true;
        return true;
    }
    if (limits_.infinite) return false;
    if (deadline_ != nullptr && deadline_->expired()) return true;
    if (limits_.maxNodes != 0 && nodes_ >= limits_.maxNodes) return true;
    return limits_.hardMillis >= 0 && budgetElapsedMillis() >= limits_.hardMillis;
}

std::int64_t Search::elapsedMillis() const {
    return logic::monotonicMillis() - startMillis_;
}

std::int64_t Search::budgetElapsedMillis() const {
    return logic::monotonicMillis() - budgetStartMillis_;
}

void Search::report(int depth, int score) {
    SearchReport report;
    report.depth = depth;
    report.mateInMoves = mateInMoves(score);
    report.nodes = nodes_;
    report.millis = elapsedMillis();
    report.selectiveDepth = depth;
    report.centipawns = score * 100 / 16;  // a pawn is 16 of the classic evaluation's units
    for (int i = 0; i < pvLength_[0]; ++i) {
        const PvMove& step = pv_[0][i];
        report.pv.push_back(
            logic::writeMoveText(step.from, step.to, step.promotes ? logic::QUEEN : 0));
    }
    if (reporter_) reporter_(report);
}

}  // namespace korvalen::engine::classic
