/*
 * Finds a move by iterative deepening: run() resets the per-search state, searchIterations()
 * orders the root moves and deepens, searchRoot() and search() walk the tree with alpha-beta, and
 * quiescence() settles captures at the leaves. They all make and unmake moves on one shared
 * position_, so each make needs its unmake even when the search is stopping. Scores are from the
 * side to move's view and change sign at each ply. Once stopped_ is set, scores coming back mean
 * nothing and callers drop them. The hash table and the move history outlive a run until
 * clearTable() empties them.
 */
#include "engine/full_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/exchange.h"
#include "engine/full_evaluation.h"
#include "engine/move_generator.h"
#include "engine/move_picker.h"
#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::engine {

namespace {

// Nodes between two looks at the clock and the stop poll.
constexpr std::uint64_t POLL_INTERVAL = 2048;

// Iterations below this depth use the full window, as their scores still swing too much to centre
// a narrow one on.
constexpr int ASPIRATION_DEPTH = 4;
// From this much thinking on, the root's aspiration failures are reported too.
constexpr std::int64_t BOUND_REPORT_MILLIS = 1000;
// Half the window's width at first; it grows by half after every failure: 20, 30, 45 and so on.
constexpr int ASPIRATION_WINDOW = 20;

constexpr int REVERSE_FUTILITY_DEPTH = 8;
constexpr int REVERSE_FUTILITY_MARGIN = 80;
constexpr int NULL_MOVE_DEPTH = 3;
constexpr int FUTILITY_DEPTH = 8;
constexpr int FUTILITY_BASE = 100;
constexpr int FUTILITY_PER_DEPTH = 90;
constexpr int LATE_MOVE_DEPTH = 8;
constexpr int EXCHANGE_PRUNING_DEPTH = 6;
constexpr int EXCHANGE_MARGIN_PER_DEPTH = 90;
// What a capture must still be able to win in the quiescence search beyond its victim.
constexpr int DELTA_MARGIN = 200;

// Quiet moves searched at a shallow node before the rest are pruned.
int lateMoveLimit(int depth, bool improving) {
    // At depth 3 that is 12 quiet moves when improving and 6 when not.
    return improving ? 3 + depth * depth : (3 + depth * depth) / 2;
}

// A promotion to a lesser piece without a capture counts as quiet, so it can be reduced and pruned
// like other quiet moves.
bool isQuiet(const Position& position, CompactMove move) {
    return !position.isCapture(move) && !(move.isPromotion() && move.promotion() == QUEEN);
}

int modelKind(PieceType type) {
    switch (type) {
        case KNIGHT:
            return logic::KNIGHT;
        case BISHOP:
            return logic::BISHOP;
        case ROOK:
            return logic::ROOK;
        default:
            return logic::QUEEN;
    }
}

// Whether a stored score settles this window: a lower bound helps only when it already reaches
// beta, an upper bound only when it stays at or below alpha.
bool answers(const HashHit& hit, int alpha, int beta) {
    return hit.bound == HashBound::EXACT || (hit.bound == HashBound::LOWER && hit.score >= beta) ||
           (hit.bound == HashBound::UPPER && hit.score <= alpha);
}

// What a node's best score says of its true score, given the window it was searched with.
HashBound boundOf(int best, int alpha, int beta) {
    // Alpha must be the one the node began its moves with. The loops raise alpha to the best
    // score, and against that an exact score would pass for an upper bound.
    if (best >= beta) return HashBound::LOWER;
    return best > alpha ? HashBound::EXACT : HashBound::UPPER;
}

}  // namespace

FullSearch::FullSearch(std::size_t tableMegabytes)
    : position_(std::make_unique<Position>()),
      table_(tableMegabytes),
      history_(std::make_unique<MoveHistory>()) {
    history_->clear();
    // Both loops start at 1 because the logarithm of 0 is not finite. The reduction grows slowly
    // with either index: depth 8 and move 20 give 0.75 + 2.08 * 3.00 / 2.25 = 3.5, cut to 3.
    for (int depth = 1; depth < 64; ++depth) {
        for (int moves = 1; moves < 64; ++moves) {
            reductions_[depth][moves] =
                static_cast<int>(0.75 + std::log(depth) * std::log(moves) / 2.25);
        }
    }
}

FullSearch::~FullSearch() = default;

void FullSearch::clearTable() {
    table_.clear();
    history_->clear();
}

// Mate scores lose one point per ply from the root, so the difference to MATE_SCORE is a distance
// in plies. Mating in 3 plies gives 2 moves, being mated in 4 plies gives -2.
int FullSearch::mateInMoves(int score) {
    if (score > MATE_BOUND) return (MATE_SCORE - score + 1) / 2;
    if (score < -MATE_BOUND) return -((MATE_SCORE + score) / 2);
    return 0;
}

// The result belongs to the caller; it is null when the position has no legal move.
logic::Move* FullSearch::run(logic::Board& board, const SearchLimits& limits,
                             const logic::Timer* deadline) {
    limits_ = limits;
    time_.start(limits, deadline);
    nodes_ = 0;
    // A node limit below the poll interval brings the first poll forward: with maxNodes 500 it
    // comes at node 500, not 2048.
    nextPoll_ = limits.maxNodes != 0 ? std::min(POLL_INTERVAL, limits.maxNodes) : POLL_INTERVAL;
    stopped_ = false;
    lastReport_ = SearchReport{};
    lastPv_.clear();
    position_->setFromBoard(board);
    const CompactMove chosen = searchIterations(board);
    return chosen ? toBoardMove(board, chosen) : nullptr;
}

CompactMove FullSearch::searchIterations(const logic::Board& /*board*/) {
    Position& position = *position_;
    MoveList legal;
    generateMoves(position, MoveKinds::ALL, legal);
    rootCount_ = legal.size();
    if (rootCount_ == 0) return CompactMove();

    // First ordering: the table's move, then captures by victim, then the rest.
    HashHit hit{};
    // Two positions can share a table slot, so the stored move counts only if it is legal here.
    const CompactMove tableMove =
        table_.probe(position.key(), 0, hit) && legal.contains(hit.move) ? hit.move : CompactMove();
    for (ScoredMove& entry : legal) {
        const Piece victim = position.capturedBy(entry.move);
        // The tiers hold only while history values stay below 1 << 20; a larger one would put a
        // quiet move ahead of captures.
        entry.score = entry.move == tableMove ? 1 << 30
                      : victim != NO_PIECE    ? (1 << 20) + EXCHANGE_VALUE[typeOf(victim)]
                                           : history_->history(position.sideToMove(), entry.move);
    }
    std::stable_sort(legal.begin(), legal.end(),
                     [](const ScoredMove& a, const ScoredMove& b) { return a.score > b.score; });
    for (int i = 0; i < rootCount_; ++i)
        rootMoves_[i] = RootMove{legal[i].move, 0};
    // Set before any search, so a stop during the very first move still leaves a legal move to
    // return.
    rootBest_ = rootMoves_[0].move;

    // A forced move needs no thought when the clock runs.
    if (rootCount_ == 1 && time_.limited()) return rootBest_;

    table_.newSearch();
    history_->clearKillers();
    const int lastDepth = std::clamp(limits_.maxDepth, 1, MAX_SEARCH_PLY - 1);
    int score = 0;
    int stableIterations = 0;
    for (int depth = 1; depth <= lastDepth; ++depth) {
        rootDepth_ = depth;
        selectiveDepth_ = 0;
        // Kept to count how many iterations in a row agree on the best move, which the clock uses
        // to decide on another one.
        const CompactMove previousBest = rootBest_;
        int delta = ASPIRATION_WINDOW;
        int alpha = -INFINITE_SCORE;
        int beta = INFINITE_SCORE;
        // Mate scores jump from one iteration to the next: no window around them.
        if (depth >= ASPIRATION_DEPTH && std::abs(score) < MATE_BOUND) {
            alpha = std::max(score - delta, -INFINITE_SCORE);
            beta = std::min(score + delta, INFINITE_SCORE);
        }
        int found = 0;
        // Repeats the iteration until the score falls inside the window.
        for (;;) {
            found = searchRoot(depth, alpha, beta);
            if (stopped_) break;
            // Bounds are worth a line only in a long search; in a short one they would flood
            // the front end.
            const bool tellBound = time_.elapsedMillis() >= BOUND_REPORT_MILLIS;
            if (found <= alpha) {
                if (tellBound) report(depth, found, false, true);
                // After a fail low beta comes down to the middle, since the score is known to lie
                // low. With a window of 30 to 70 and 25 found, the next one is 5 to 50.
                beta = (alpha + beta) / 2;
                alpha = std::max(found - delta, -INFINITE_SCORE);
            } else if (found >= beta) {
                if (tellBound) report(depth, found, true, false);
                beta = std::min(found + delta, INFINITE_SCORE);
            } else {
                break;
            }
            delta += delta / 2;
        }
        // The broken iteration's score is dropped, but rootBest_ may come from it. That holds up
        // because the previous best was searched first and only finished moves can replace it.
        if (stopped_) break;
        score = found;
        report(depth, score, false, false);
        stableIterations = rootBest_ == previousBest ? stableIterations + 1 : 0;
        if (limits_.maxNodes != 0 && nodes_ >= limits_.maxNodes) break;
        // A mate found by a search twice as deep as its distance stands; a clock has no use for
        // deeper iterations.
        if (time_.limited() && !limits_.infinite && std::abs(score) > MATE_BOUND &&
            depth >= 2 * (MATE_SCORE - std::abs(score)) + 2)
            break;
        if (limits_.infinite) continue;
        if (time_.limited() && !time_.beginNextIteration(stableIterations)) break;
        if (stopPoll_ && stopPoll_()) break;
    }
    return rootBest_;
}

// Principal variation search over the root moves: the first gets the full window, the others a
// null window that only asks whether they beat it, and those that do are searched again. Keeps
// rootMoves_ ordered for the next call.
int FullSearch::searchRoot(int depth, int alpha, int beta) {
    Position& position = *position_;
    pvLength_[0] = 0;
    // Stored for the nodes at ply 2, which compare their own evaluation with it to tell whether
    // the side is improving.
    plies_[0].staticEval = position.inCheck() ? NO_EVAL : evaluate();
    int best = -INFINITE_SCORE;
    for (int i = 0; i < rootCount_; ++i) {
        const CompactMove move = rootMoves_[i].move;
        const std::uint64_t nodesBefore = nodes_;
        const bool quiet = isQuiet(position, move);
        makeMove(move, 0);
        const bool check = position.inCheck();
        // A checking move is searched one ply deeper, so that a threat is not cut off at the
        // horizon.
        const int newDepth = depth - 1 + (check ? 1 : 0);
        int score = 0;
        if (i == 0) {
            score = -search(-beta, -alpha, newDepth, 1, false);
        } else {
            int reduction = 0;
            // At depth 8 the twentieth move (i = 19) has a table entry of 3, so it is reduced by 2
            // and searched at depth 5 instead of 7. The upper limit leaves at least one ply before
            // quiescence.
            if (depth >= 3 && i >= 3 && quiet && !check)
                reduction = std::clamp(reductions_[std::min(depth, 63)][std::min(i + 1, 63)] - 1, 0,
                                       newDepth - 1);
            score = -search(-alpha - 1, -alpha, newDepth - reduction, 1, true);
            if (score > alpha && reduction > 0)
                score = -search(-alpha - 1, -alpha, newDepth, 1, true);
            if (score > alpha && score < beta) score = -search(-beta, -alpha, newDepth, 1, false);
        }
        // Comes before the stop test, so the position is back at the root even when the search is
        // abandoned.
        position.unmakeMove(move);
        if (stopped_) break;
        rootMoves_[i].nodes = nodes_ - nodesBefore;
        if (score > best) best = score;
        if (score > alpha) {
            rootBest_ = move;
            updatePv(0, move);
            // The new best goes first, so the next iteration searches it first.
            std::rotate(rootMoves_, rootMoves_ + i, rootMoves_ + i + 1);
            if (score >= beta) break;
            alpha = score;
        }
    }
    // A stopped pass leaves the order alone, as its node counts are incomplete.
    if (!stopped_) {
        // The others by the effort they took: a large subtree hints at a good move.
        std::stable_sort(rootMoves_ + 1, rootMoves_ + rootCount_,
                         [](const RootMove& a, const RootMove& b) { return a.nodes > b.nodes; });
    }
    return best;
}

// Searches one inner node and returns a score that may lie outside the window. Needs ply >= 1,
// because it reads the parent's entry in plies_. cutNode says that a cut-off is expected here,
// which makes the reductions bolder.
int FullSearch::search(int alpha, int beta, int depth, int ply, bool cutNode) {
    if (depth <= 0) return quiescence(alpha, beta, ply);
    const bool pvNode = beta - alpha > 1;
    int settled = 0;
    if (settledOnEntry(ply, settled)) return settled;
    Position& position = *position_;
    const bool inCheck = position.inCheck();

    // No line from here can do better than mating at once or worse than being mated now.
    alpha = std::max(alpha, -MATE_SCORE + ply);
    // The extra 1 is there because the side to move needs at least one more ply to mate.
    beta = std::min(beta, MATE_SCORE - ply - 1);
    if (alpha >= beta) return alpha;

    HashHit hit{};
    const bool tableHit = table_.probe(position.key(), ply, hit);
    const CompactMove tableMove = tableHit ? hit.move : CompactMove();
    // Nodes with an open window are searched regardless, so the main line is not cut short by a
    // table entry.
    if (!pvNode && tableHit && hit.depth >= depth && answers(hit, alpha, beta)) return hit.score;

    int staticEval = NO_EVAL;
    int eval = NO_EVAL;
    if (!inCheck) {
        // In check no static score is taken at all: NO_EVAL stays and the pruning that rests on it
        // is skipped.
        staticEval = tableHit && hit.eval != NO_EVAL ? hit.eval : evaluate();
        eval = staticEval;
        // The table's score bounds the true score better than the static one.
        if (tableHit && hit.bound != HashBound::NONE &&
            (hit.bound == HashBound::EXACT ||
             (hit.bound == HashBound::LOWER ? hit.score > eval : hit.score < eval)))
            eval = hit.score;
    }
    plies_[ply].staticEval = staticEval;
    // Compares with the same side's previous turn, two plies up. False when either position is in
    // check, as one of the two scores is then missing.
    const bool improving = !inCheck && ply >= 2 && plies_[ply - 2].staticEval != NO_EVAL &&
                           staticEval > plies_[ply - 2].staticEval;
    // Drops killers left by another subtree, while the grandchildren of this node still share
    // theirs. ply is at most MAX_SEARCH_PLY - 2 here, so the index can reach MAX_SEARCH_PLY.
    history_->clearKillersAt(ply + 2);

    if (!pvNode && !inCheck) {
        // On the static score alone: a bound from a shallow search of this node would keep it
        // from ever being searched deeper.
        if (depth <= REVERSE_FUTILITY_DEPTH && staticEval < MATE_BOUND &&
            staticEval - REVERSE_FUTILITY_MARGIN * (depth - (improving ? 1 : 0)) >= beta)
            return staticEval;

        const Side us = position.sideToMove();
        // If passing the turn still reaches beta, a real move should too. Two passes in a row
        // would only return to the same side at less depth, and with pawns alone having to move
        // can be a disadvantage, which makes a pass prove nothing.
        if (depth >= NULL_MOVE_DEPTH && eval >= beta && plies_[ply - 1].move &&
            position.nonPawnMaterial(us) > 0 && beta > -MATE_BOUND) {
            // At depth 9 with eval 450 above beta this is 3 + 3 + 2 = 8, leaving one ply.
            const int reduction = 3 + depth / 3 + std::min((eval - beta) / 200, 3);
            // The empty move keeps the child from passing in turn, and NO_PIECE keeps it from
            // looking up or storing a counter move.
            plies_[ply].move = CompactMove();
            plies_[ply].moved = NO_PIECE;
            position.makeNullMove();
            const int score = -search(-beta, -beta + 1, depth - reduction, ply + 1, !cutNode);
            position.unmakeNullMove();
            if (stopped_) return 0;
            // A mate seen after a pass is not proven for real play, so only beta is claimed.
            if (score >= beta) return score >= MATE_BOUND ? beta : score;
        }
    }

    // Without a move from the table this node was not searched before: search it less deep.
    if (depth >= 4 && !tableMove && (pvNode || cutNode)) --depth;

    const PlyState& previous = plies_[ply - 1];
    const CompactMove counter = previous.moved != NO_PIECE
                                    ? history_->counter(previous.moved, previous.move.to())
                                    : CompactMove();
    MovePicker picker(position, tableMove, *history_, ply, counter);
    // Kept because alpha rises in the loop and the table needs to know where it began.
    const int originalAlpha = alpha;
    int best = -INFINITE_SCORE;
    CompactMove bestMove;
    int moveCount = 0;
    int quietCount = 0;
    // The quiet moves searched before the best one, whose history a cut-off lowers.
    CompactMove quietsSearched[64];
    int quietsSearchedCount = 0;
    while (const CompactMove move = picker.next()) {
        // Counted before the pruning below, so a count of 0 at the end means there was no move to
        // play, not that all were pruned. The first move is never pruned, as best is still
        // -INFINITE_SCORE.
        ++moveCount;
        const bool quiet = isQuiet(position, move);
        const bool check = position.givesCheck(move);
        if (quiet) ++quietCount;

        // Shallow pruning, once a move has saved the node from being mated.
        if (best > -MATE_BOUND && !inCheck) {
            if (quiet && !check) {
                if (depth <= LATE_MOVE_DEPTH && quietCount > lateMoveLimit(depth, improving)) {
                    picker.skipQuiets();
                    continue;
                }
                // At depth 2 quiet moves are dropped when the static score is 280 or more below
                // alpha. Later quiet moves would fail the same test, hence the skip of all of
                // them.
                if (!pvNode && depth <= FUTILITY_DEPTH &&
                    staticEval + FUTILITY_BASE + FUTILITY_PER_DEPTH * depth <= alpha) {
                    picker.skipQuiets();
                    continue;
                }
            } else if (!quiet && depth <= EXCHANGE_PRUNING_DEPTH &&
                       !exchangeAtLeast(position, move, -EXCHANGE_MARGIN_PER_DEPTH * depth)) {
                continue;
            }
        }

        const int newDepth = depth - 1 + (check ? 1 : 0);
        makeMove(move, ply);
        int score = 0;
        if (moveCount == 1) {
            score = -search(-beta, -alpha, newDepth, ply + 1, !pvNode && !cutNode);
        } else {
            int reduction = 0;
            // Late quiet moves get a shallower first look. The adjustments reduce more where a
            // cut-off is expected or the position is not improving, and less for checks, killers
            // and moves with a good history.
            if (depth >= 3 && moveCount > (pvNode ? 2 : 1) && quiet) {
                reduction = reductions_[std::min(depth, 63)][std::min(moveCount, 63)];
                if (pvNode) --reduction;
                if (!improving) ++reduction;
                if (cutNode) ++reduction;
                if (check) --reduction;
                if (move == history_->killer(ply, 0) || move == history_->killer(ply, 1))
                    --reduction;
                // The move is already made, so the side that played it is the one not to move. A
                // history of 12000 takes two plies off the reduction, -6000 adds one.
                reduction -= history_->history(~position.sideToMove(), move) / 6000;
                // Depth is at least 3 here, so newDepth - 1 is at least 1 and the clamp's bounds
                // are in order.
                reduction = std::clamp(reduction, 0, newDepth - 1);
            }
            score = -search(-alpha - 1, -alpha, newDepth - reduction, ply + 1, true);
            // A reduced search that beats alpha is not believed until the full depth confirms it;
            // only then is an open window worth its cost.
            if (score > alpha && reduction > 0)
                score = -search(-alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
            if (pvNode && score > alpha && score < beta)
                score = -search(-beta, -alpha, newDepth, ply + 1, false);
        }
        position.unmakeMove(move);
        if (stopped_) return 0;

        if (score > best) {
            best = score;
            if (score > alpha) {
                bestMove = move;
                if (pvNode) updatePv(ply, move);
                if (score >= beta) {
                    if (quiet)
                        updateQuietStats(move, depth, ply, quietsSearched, quietsSearchedCount);
                    break;
                }
                alpha = score;
            }
        }
        // Reached only without a cut-off, so the move that causes one is never in the list of
        // those to be lowered. Quiet moves beyond the 64th are left out.
        if (quiet && quietsSearchedCount < 64) quietsSearched[quietsSearchedCount++] = move;
    }
    // Checkmate or stalemate. Adding ply makes a later mate less bad, so the losing side holds out
    // and the winning side takes the shortest way.
    if (moveCount == 0) return inCheck ? -MATE_SCORE + ply : 0;

    // Stores the plain static score, not eval, which the table may have adjusted. bestMove is
    // empty when no move beat alpha.
    table_.store(position.key(), ply, bestMove, best, staticEval, depth,
                 boundOf(best, originalAlpha, beta));
    return best;
}

// Searches on until the position is quiet enough for the static score. In check there is no
// standing pat and no pruning, because the side may have to give something up to escape.
int FullSearch::quiescence(int alpha, int beta, int ply) {
    const bool pvNode = beta - alpha > 1;
    int settled = 0;
    if (settledOnEntry(ply, settled)) return settled;
    Position& position = *position_;
    const bool inCheck = position.inCheck();

    HashHit hit{};
    const bool tableHit = table_.probe(position.key(), ply, hit);
    // No depth test is needed, since entries from search() went deeper and those stored here have
    // depth 0.
    if (!pvNode && tableHit && answers(hit, alpha, beta)) return hit.score;

    int staticEval = NO_EVAL;
    int best = -INFINITE_SCORE;
    if (!inCheck) {
        staticEval = tableHit && hit.eval != NO_EVAL ? hit.eval : evaluate();
        best = staticEval;
        if (tableHit && (hit.bound == HashBound::EXACT ||
                         (hit.bound == HashBound::LOWER ? hit.score > best : hit.score < best)))
            best = hit.score;
        // Standing pat: the side need not capture.
        if (best >= beta) return best;
        alpha = std::max(alpha, best);
    }

    MovePicker picker(position, tableHit ? hit.move : CompactMove(), *history_);
    const int originalAlpha = alpha;
    CompactMove bestMove;
    while (const CompactMove move = picker.next()) {
        if (!inCheck) {
            const Piece victim = position.capturedBy(move);
            const int gain = victim == NO_PIECE ? 0 : EXCHANGE_VALUE[typeOf(victim)];
            // With a static score of -500, a gain of 100 reaches at most -200 with the margin, so
            // against an alpha of -150 the capture is skipped. Promotions are exempt because their
            // gain is not in the victim's value.
            if (!move.isPromotion() && staticEval + gain + DELTA_MARGIN <= alpha) continue;
            // Captures that lose material in the exchange are left out; an even trade passes.
            if (!exchangeAtLeast(position, move, 0)) continue;
        }
        makeMove(move, ply);
        const int score = -quiescence(-beta, -alpha, ply + 1);
        position.unmakeMove(move);
        if (stopped_) return 0;
        if (score > best) {
            best = score;
            if (score > alpha) {
                bestMove = move;
                if (score >= beta) break;
                alpha = score;
            }
        }
    }
    // Nothing was pruned in check, so an untouched best means there was no way out.
    if (inCheck && best == -INFINITE_SCORE) return -MATE_SCORE + ply;

    table_.store(position.key(), ply, bestMove, best, staticEval, 0,
                 boundOf(best, originalAlpha, beta));
    return best;
}

// The common start of search() and quiescence(). True means the node is finished and score holds
// its value: 0 for a stop or a draw, a static score at the ply limit. The line's length is cleared
// first, so an early return hands the parent an empty continuation.
bool FullSearch::settledOnEntry(int ply, int& score) {
    pvLength_[ply] = 0;
    score = 0;
    if (checkStop() || isDraw()) return true;
    selectiveDepth_ = std::max(selectiveDepth_, ply);
    if (ply < MAX_SEARCH_PLY - 1) return false;
    // evaluate() is not called for positions in check anywhere in the search, so such a node at
    // the limit counts as level.
    score = position_->inCheck() ? 0 : evaluate();
    return true;
}

void FullSearch::makeMove(CompactMove move, int ply) {
    plies_[ply].move = move;
    // Must be read before the move is made, while the piece still stands on its origin square.
    plies_[ply].moved = position_->pieceOn(move.from());
    position_->makeMove(move);
    table_.prefetch(position_->key());
}

int FullSearch::evaluate() const {
    const int exact = evaluatePosition(*position_);
    if (evalNoise_ == 0) return exact;
    // splitmix64's finaliser: every bit of the key and the seed moves the result.
    std::uint64_t mixed = position_->key() ^ noiseSeed_;
    mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
    mixed ^= mixed >> 31;
    const auto span = static_cast<std::uint64_t>(2 * evalNoise_ + 1);
    return exact + static_cast<int>(mixed % span) - evalNoise_;
}

// Any repetition reported by the position ends the line. The root itself is not tested, so a move
// is still found there.
bool FullSearch::isDraw() const {
    const Position& position = *position_;
    return position.halfmoveClock() >= 100 || position.isInsufficientMaterial() ||
           position.isRepetition();
}

// Rewards the quiet move that cut off and lowers those tried before it. Must run after the move is
// unmade, as it takes the side from the position.
void FullSearch::updateQuietStats(CompactMove best, int depth, int ply, const CompactMove* tried,
                                  int triedCount) {
    const Side side = position_->sideToMove();
    // Deeper cut-offs weigh more: 800 at depth 5, with the cap of 4000 reached from depth 12.
    const int bonus = std::min(32 * depth * depth, 4000);
    history_->updateHistory(side, best, bonus);
    for (int i = 0; i < triedCount; ++i)
        history_->updateHistory(side, tried[i], -bonus);
    history_->addKiller(ply, best);
    if (ply == 0) return;
    const PlyState& previous = plies_[ply - 1];
    if (previous.moved != NO_PIECE) history_->setCounter(previous.moved, previous.move.to(), best);
}

// Puts the move in front of the child's line. Must run before another child is searched, since
// that would overwrite the row below.
void FullSearch::updatePv(int ply, CompactMove move) {
    pv_[ply][0] = move;
    const int childLength = pvLength_[ply + 1];
    for (int i = 0; i < childLength; ++i)
        pv_[ply][i + 1] = pv_[ply + 1][i];
    pvLength_[ply] = childLength + 1;
}

bool FullSearch::checkStop() {
    // The re-searches that a stopped search still begins on its way back count no nodes.
    if (stopped_) return true;
    ++nodes_;
    if (nodes_ < nextPoll_) return false;
    nextPoll_ = nodes_ + POLL_INTERVAL;
    // Pulls the next poll onto the node limit: with maxNodes 5000 the polls come at 2048, 4096 and
    // 5000.
    if (limits_.maxNodes > nodes_ && nextPoll_ > limits_.maxNodes) nextPoll_ = limits_.maxNodes;
    // Even the first iteration ends here: the best root move so far, or the first in the
    // search's order, is played. A search that ran over its time would lose the game.
    if (stopPoll_ && stopPoll_()) {
        stopped_ = true;
    } else if (!limits_.infinite) {
        // An infinite search heeds neither nodes nor clock here, just the stop poll.
        stopped_ = (limits_.maxNodes != 0 && nodes_ >= limits_.maxNodes) || time_.mustStop();
    }
    return stopped_;
}

void FullSearch::report(int depth, int score, bool lowerBound, bool upperBound) {
    SearchReport report;
    report.depth = depth;
    report.selectiveDepth = selectiveDepth_;
    report.centipawns = score;
    // 100 centipawns become 16 here, so 250 become 40.
    report.score = score * 16 / 100;
    report.mateInMoves = mateInMoves(score);
    report.nodes = nodes_;
    report.millis = time_.elapsedMillis();
    report.hashfull = table_.hashfull();
    report.lowerBound = lowerBound;
    report.upperBound = upperBound;
    // A fail low raised no root move and so has no line of its own; the last complete iteration's
    // line is shown instead.
    if (upperBound) {
        report.pv = lastPv_;
    } else {
        for (int i = 0; i < pvLength_[0]; ++i)
            report.pv.push_back(pv_[0][i].text());
    }
    if (!lowerBound && !upperBound) {
        lastPv_ = report.pv;
        lastReport_ = report;
    }
    if (reporter_) reporter_(report);
}

// Finds the board's own move object for the compact move. The generated moves are heap objects:
// all but the chosen one are deleted here, and the caller takes that one over.
logic::Move* FullSearch::toBoardMove(logic::Board& board, CompactMove move) const {
    logic::MoveList legal;
    board.generateLegalMoves(legal, true);
    logic::Move* chosen = nullptr;
    for (logic::Move* candidate : legal) {
        const int promotion = move.isPromotion() ? modelKind(move.promotion()) : 0;
        if (chosen == nullptr && candidate->from() == move.from() && candidate->to() == move.to() &&
            candidate->promotion() == promotion) {
            chosen = candidate;
        } else {
            delete candidate;
        }
    }
    // Cannot happen while both generators agree; a legal move is played all the same.
    if (chosen == nullptr && !legal.empty()) {
        // The first list's moves are all deleted by now, so the fallback needs a fresh one.
        logic::MoveList again;
        board.generateLegalMoves(again, false);
        chosen = again.front();
        for (std::size_t i = 1; i < again.size(); ++i)
            delete again[i];
    }
    return chosen;
}

}  // namespace korvalen::engine
