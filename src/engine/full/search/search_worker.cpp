#include "engine/full/search/search_worker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "engine/full/board/move_generator.h"
#include "engine/full/eval/evaluation.h"
#include "engine/full/search/exchange.h"
#include "engine/full/search/move_picker.h"
#include "engine/full/search/search_parameters.h"
#include "engine/full/tablebase/probe.h"

namespace korvalen::engine::full {

namespace {

// Nodes between two looks at the clock, the stop poll and the stop flag.
constexpr std::uint64_t POLL_INTERVAL = 2048;

// Which depths the helpers search: helper n (from 1) skips the depths d for which
// (d + SKIP_PHASE[k]) / SKIP_SIZE[k] is odd, k = (n - 1) mod 20. Half of the helpers skip
// every other depth, the others longer runs of depths, each run at its own offset.
constexpr int SKIP_PATTERNS = 20;
constexpr int SKIP_SIZE[SKIP_PATTERNS] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                                          3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SKIP_PHASE[SKIP_PATTERNS] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3,
                                           4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

// From this much thinking on, the root's aspiration failures are reported too.
constexpr std::int64_t BOUND_REPORT_MILLIS = 1000;
// A node settled by the endgame tables is stored as if searched this much deeper.
constexpr int TABLE_PROBE_DEPTH_BONUS = 6;
// The network's scores stay clear of the mate scores.
constexpr int MAX_NETWORK_SCORE = MATE_BOUND / 2;

// Quiet moves searched at a shallow node before the rest are pruned.
int lateMoveLimit(int depth, bool improving) {
    const int limit = LATE_MOVE_BASE + depth * depth;
    return improving ? limit : limit / 2;
}

// A side left with pawns and one minor piece at most is often in zugzwang, where passing would
// be its best move: a null move there says it stands well when every real move loses.
bool nullMoveCanBeTrusted(const Position& position, Side side) {
    const Bitboard minors = position.pieces(side, KNIGHT) | position.pieces(side, BISHOP);
    const Bitboard majors = position.pieces(side, ROOK) | position.pieces(side, QUEEN);
    return majors != 0 || moreThanOne(minors);
}

bool isQuiet(const Position& position, CompactMove move) {
    return !position.isCapture(move) && !(move.isPromotion() && move.promotion() == QUEEN);
}

bool answers(const TableHit& hit, int alpha, int beta) {
    return hit.bound == Bound::EXACT || (hit.bound == Bound::LOWER && hit.score >= beta) ||
           (hit.bound == Bound::UPPER && hit.score <= alpha);
}

// Late move reductions by depth and move number, the same for every worker.
using ReductionTable = std::array<std::array<int, 64>, 64>;

ReductionTable makeReductions() {
    const double base = LMR_BASE / 100.0;
    const double divisor = LMR_DIVISOR / 100.0;
    ReductionTable made{};
    for (int depth = 1; depth < 64; ++depth) {
        for (int moves = 1; moves < 64; ++moves)
            made[depth][moves] =
                static_cast<int>(base + std::log(depth) * std::log(moves) / divisor);
    }
    return made;
}

#ifdef KORVALEN_TUNING
// The options change the table's figures between searches: it is built again when they did.
// Tuning games search with one thread, so no other thread reads it meanwhile.
const ReductionTable& reductions() {
    static ReductionTable table;
    static int builtBase = -1;
    static int builtDivisor = -1;
    if (builtBase != LMR_BASE || builtDivisor != LMR_DIVISOR) {
        table = makeReductions();
        builtBase = LMR_BASE;
        builtDivisor = LMR_DIVISOR;
    }
    return table;
}
#else
const ReductionTable& reductions() {
    static const ReductionTable table = makeReductions();
    return table;
}
#endif

// Keeps of the legal root moves those the front end listed, when it listed any legal one.
void keepListedMoves(const Position& position, MoveList& legal,
                     const std::vector<std::string>& listed) {
    if (listed.empty()) return;
    MoveList kept;
    for (const ScoredMove& entry : legal)
        if (std::find(listed.begin(), listed.end(), position.moveText(entry.move)) != listed.end())
            kept.add(entry.move);
    if (!kept.empty()) legal = kept;
}

// What a node's best score says of its true score, given the window it was searched with.
Bound boundOf(int best, int alpha, int beta) {
    if (best >= beta) return Bound::LOWER;
    return best > alpha ? Bound::EXACT : Bound::UPPER;
}

}  // namespace

std::uint64_t SearchShared::totalNodes() const {
    std::uint64_t total = 0;
    for (const SearchWorker* worker : workers)
        total += worker->publishedNodes();
    return total;
}

std::uint64_t SearchShared::totalTableHits() const {
    std::uint64_t total = rootTableHits;
    for (const SearchWorker* worker : workers)
        total += worker->publishedTableHits();
    return total;
}

SearchWorker::SearchWorker(SearchShared& shared, int index)
    : shared_(shared),
      index_(index),
      position_(std::make_unique<Position>()),
      history_(std::make_unique<MoveHistory>()),
      accumulators_(std::make_unique<AccumulatorStack>()),
      correction_(std::make_unique<CorrectionHistory>()) {
    history_->clear();
    correction_->clear();
}

SearchWorker::~SearchWorker() = default;

int SearchWorker::prepare(const Position& root) {
    *position_ = root;
    if (shared_.network != nullptr) accumulators_->reset(*shared_.network, root);
    nodes_ = 0;
    tableHits_ = 0;
    publishNodes();
    stopped_ = false;
    completedDepth_ = 0;
    completedScore_ = 0;
    bool exhausted = false;
    nextPoll_ = claimNodes(exhausted);

    Position& position = *position_;
    MoveList legal;
    generateMoves(position, MoveKinds::ALL, legal);
    keepListedMoves(position, legal, shared_.limits.searchMoves);
    rootCount_ = legal.size();
    rootMoves_.clear();
    rootBest_ = CompactMove();
    if (rootCount_ == 0) return 0;

    // First ordering: the table's move, then captures by victim, then the rest.
    TableHit hit{};
    const CompactMove tableMove =
        shared_.table.probe(position.key(), 0, hit) && legal.contains(hit.move) ? hit.move
                                                                                : CompactMove();
    for (ScoredMove& entry : legal) {
        const Piece victim = position.capturedBy(entry.move);
        entry.score = entry.move == tableMove ? 1 << 30
                      : victim != NO_PIECE    ? (1 << 20) + EXCHANGE_VALUE[typeOf(victim)]
                                           : history_->history(position.sideToMove(), entry.move);
    }
    std::stable_sort(legal.begin(), legal.end(),
                     [](const ScoredMove& a, const ScoredMove& b) { return a.score > b.score; });
    for (const ScoredMove& entry : legal)
        rootMoves_.push_back(RootMove{entry.move, 0, 0, {}});
    if (shared_.rootInTables) rankRootMoves();
    rootBest_ = rootMoves_[0].move;
    lineCount_ = std::clamp(shared_.lineCount, 1, rootCount_);
    lastPvs_.assign(lineCount_, {});
    return rootCount_;
}

void SearchWorker::rankRootMoves() {
    for (RootMove& root : rootMoves_) {
        for (const RankedMove& ranked : shared_.rootRanks) {
            if (ranked.move != root.move) continue;
            root.tableRank = ranked.rank;
            root.tableScore = ranked.score;
        }
    }
    std::stable_sort(
        rootMoves_.begin(), rootMoves_.end(),
        [](const RootMove& a, const RootMove& b) { return a.tableRank > b.tableRank; });
}

int SearchWorker::lineEnd(int line) const {
    if (!shared_.rootInTables) return rootCount_;
    int end = line + 1;
    while (end < rootCount_ && rootMoves_[end].tableRank == rootMoves_[line].tableRank)
        ++end;
    return end;
}

bool SearchWorker::skipsDepth(int depth) const {
    const int pattern = (index_ - 1) % SKIP_PATTERNS;
    return (depth + SKIP_PHASE[pattern]) / SKIP_SIZE[pattern] % 2 != 0;
}

void SearchWorker::iterate() {
    history_->clearKillers();
    const int lastDepth = std::clamp(shared_.limits.maxDepth, 1, MAX_SEARCH_PLY - 1);
    std::vector<int> scores(lineCount_, 0);
    int stableIterations = 0;
    for (int depth = 1; depth <= lastDepth; ++depth) {
        if (shared_.stop.load(std::memory_order_relaxed)) break;
        if (!isMain() && skipsDepth(depth)) continue;
        rootDepth_ = depth;
        selectiveDepth_ = 0;
        const CompactMove previousBest = rootBest_;
        for (int line = 0; line < lineCount_ && !stopped_; ++line)
            scores[line] = searchLine(depth, line, scores[line]);
        if (stopped_) break;
        if (lineCount_ > 1) {
            // A later line may have scored above an earlier one: best first.
            // Lines of moves of a better tablebase rank stay first.
            std::stable_sort(rootMoves_.begin(), rootMoves_.begin() + lineCount_,
                             [](const RootMove& a, const RootMove& b) {
                                 return a.tableRank != b.tableRank ? a.tableRank > b.tableRank
                                                                   : a.score > b.score;
                             });
            rootBest_ = rootMoves_[0].move;
            for (int line = 0; line < lineCount_; ++line)
                scores[line] = rootMoves_[line].score;
        }
        for (int line = 0; line < lineCount_; ++line)
            lastPvs_[line] = lineTexts(rootMoves_[line].pv);
        completedDepth_ = depth;
        completedScore_ = scores[0];
        if (!isMain()) continue;

        for (int line = 0; line < lineCount_; ++line)
            report(line, depth, scores[line], false, false);
        stableIterations = rootBest_ == previousBest ? stableIterations + 1 : 0;
        if (!continuesAfter(depth, scores[0], stableIterations)) break;
    }
    publishNodes();
}

int SearchWorker::searchLine(int depth, int line, int previousScore) {
    int delta = ASPIRATION_WINDOW;
    int alpha = -INFINITE_SCORE;
    int beta = INFINITE_SCORE;
    // Mate scores jump from one iteration to the next: no window around them.
    if (depth >= ASPIRATION_DEPTH && std::abs(previousScore) < MATE_BOUND) {
        alpha = std::max(previousScore - delta, -INFINITE_SCORE);
        beta = std::min(previousScore + delta, INFINITE_SCORE);
    }
    int found = 0;
    rootLine_ = line;
    rootEnd_ = lineEnd(line);
    for (;;) {
        // The moves of the lines before this one are left out, and count as searched.
        progress_ = {depth, line};
        found = search(alpha, beta, depth, 0, false);
        if (stopped_) break;
        // Bounds are worth a line only in a long search; in a short one they would flood the
        // front end.
        const bool tellBound = isMain() && shared_.time.elapsedMillis() >= BOUND_REPORT_MILLIS;
        if (found <= alpha) {
            if (tellBound) report(line, depth, found, false, true);
            beta = (alpha + beta) / 2;
            alpha = std::max(found - delta, -INFINITE_SCORE);
        } else if (found >= beta) {
            if (tellBound) report(line, depth, found, true, false);
            beta = std::min(found + delta, INFINITE_SCORE);
        } else {
            break;
        }
        delta += delta / ASPIRATION_WIDENING_DIVISOR;
    }
    return found;
}

bool SearchWorker::continuesAfter(int depth, int score, int stableIterations) {
    const SearchLimits& limits = shared_.limits;
    TimePlan& time = shared_.time;
    publishNodes();
    if (limits.maxNodes != 0 && shared_.totalNodes() >= limits.maxNodes) return false;
    // A mate found by a search twice as deep as its distance stands; a clock has no use for
    // deeper iterations.
    if (time.limited() && !limits.infinite && std::abs(score) > MATE_BOUND &&
        depth >= 2 * (MATE_SCORE - std::abs(score)) + 2)
        return false;
    if (limits.infinite) return true;
    if (time.limited() && !time.beginNextIteration(iterationOutcome(score, stableIterations)))
        return false;
    return !(shared_.stopPoll && shared_.stopPoll());
}

IterationOutcome SearchWorker::iterationOutcome(int score, int stableIterations) const {
    IterationOutcome outcome;
    outcome.score = score;
    outcome.stableIterations = stableIterations;
    // The best move is the first; each subtree as its last search in the iteration found it.
    outcome.bestMoveNodes = rootMoves_.front().nodes;
    for (const RootMove& root : rootMoves_)
        outcome.rootNodes += root.nodes;
    return outcome;
}

int SearchWorker::search(int alpha, int beta, int depth, int ply, bool cutNode) {
    if (depth <= 0) return quiescence(alpha, beta, ply);
    // The root is a principal-variation node whose moves are the root moves of the line, in
    // their order, none of them pruned.
    const bool rootNode = ply == 0;
    const bool pvNode = beta - alpha > 1;
    int settled = 0;
    if (settledOnEntry(ply, settled)) return settled;
    Position& position = *position_;
    const bool inCheck = position.inCheck();

    if (!rootNode) {
        // No line from here can do better than mating at once or worse than being mated now.
        alpha = std::max(alpha, -MATE_SCORE + ply);
        beta = std::min(beta, MATE_SCORE - ply - 1);
        if (alpha >= beta) return alpha;
    }

    // A search of the node without one of its moves is not the node's search: the table
    // neither answers it nor keeps it.
    const CompactMove excluded = state(ply).excluded;
    TableHit hit{};
    const bool tableHit = !excluded && shared_.table.probe(position.key(), ply, hit);
    const CompactMove tableMove = tableHit ? hit.move : CompactMove();
    if (!pvNode && tableHit && hit.depth >= depth && answers(hit, alpha, beta)) return hit.score;

    // The tables' value bounds the node's from below (a win) or above (a loss).
    int tableFloor = -INFINITE_SCORE;
    int tableCeiling = INFINITE_SCORE;
    if (!rootNode && !excluded && shared_.probeMen > 0 &&
        probeTables(alpha, beta, depth, ply, pvNode, settled, tableFloor, tableCeiling))
        return settled;
    if (tableFloor > alpha) alpha = tableFloor;

    int rawEval = NO_EVAL;  // before its correction, as the table keeps it
    int staticEval = NO_EVAL;
    int eval = NO_EVAL;
    if (excluded) {
        staticEval = eval = state(ply).staticEval;
    } else if (!inCheck) {
        rawEval = tableHit && hit.eval != NO_EVAL ? hit.eval : evaluate();
        staticEval = corrected(rawEval);
        eval = staticEval;
        // The table's score bounds the true score better than the static one.
        if (tableHit && hit.bound != Bound::NONE &&
            (hit.bound == Bound::EXACT ||
             (hit.bound == Bound::LOWER ? hit.score > eval : hit.score < eval)))
            eval = hit.score;
    }
    state(ply).staticEval = staticEval;
    const bool improving =
        !inCheck && state(ply - 2).staticEval != NO_EVAL && staticEval > state(ply - 2).staticEval;
    history_->clearKillersAt(ply + 2);

    if (!pvNode && !inCheck && !excluded) {
        // On the static score alone: a bound from a shallow search of this node would keep it
        // from ever being searched deeper.
        if (depth <= REVERSE_FUTILITY_DEPTH && staticEval < MATE_BOUND &&
            staticEval - REVERSE_FUTILITY_MARGIN * (depth - (improving ? 1 : 0)) >= beta)
            return staticEval;

        const Side us = position.sideToMove();
        if (depth >= NULL_MOVE_DEPTH && eval >= beta && state(ply - 1).move &&
            nullMoveCanBeTrusted(position, us) && beta > -MATE_BOUND) {
            const int reduction =
                NULL_MOVE_REDUCTION + depth / NULL_MOVE_DEPTH_DIVISOR +
                std::min((eval - beta) / NULL_MOVE_EVAL_DIVISOR, NULL_MOVE_EVAL_MOST_REDUCTION);
            state(ply).move = CompactMove();
            state(ply).moved = NO_PIECE;
            state(ply).continuation = nullptr;
            makeNullMove();
            const int score = -search(-beta, -beta + 1, depth - reduction, ply + 1, !cutNode);
            unmakeNullMove();
            if (stopped_) return 0;
            if (score >= beta) return score > TB_WIN_BOUND ? beta : score;
        }
    }

    // Without a move from the table this node was not searched before: search it less deep.
    if (depth >= INTERNAL_REDUCTION_DEPTH && !tableMove && (pvNode || cutNode) && !rootNode &&
        !excluded)
        --depth;

    const PlyState& previous = state(ply - 1);
    const CompactMove counter = previous.moved != NO_PIECE
                                    ? history_->counter(previous.moved, previous.move.to())
                                    : CompactMove();
    const MoveHistory::Continuation* continuations[] = {state(ply - 1).continuation,
                                                        state(ply - 2).continuation};
    MovePicker picker(position, tableMove, *history_, ply, counter, continuations);
    const int originalAlpha = alpha;
    int best = tableFloor;
    CompactMove bestMove;
    int moveCount = 0;
    int quietCount = 0;
    // The quiet moves searched before the best one, whose history a cut-off lowers.
    CompactMove quietsSearched[64];
    int quietsSearchedCount = 0;
    int rootIndex = rootLine_;
    const auto nextMove = [&] {
        if (!rootNode) return picker.next();
        return rootIndex < rootEnd_ ? rootMoves_[rootIndex++].move : CompactMove();
    };
    while (const CompactMove move = nextMove()) {
        if (move == excluded) continue;
        ++moveCount;
        const bool quiet = isQuiet(position, move);
        const bool check = position.givesCheck(move);
        if (quiet) ++quietCount;
        const int quietHistory = quiet ? quietScore(move, ply) : 0;

        // Shallow pruning, once a move has saved the node from being mated.
        if (best > -TB_WIN_BOUND && !inCheck && !rootNode) {
            if (quiet && !check) {
                if (depth <= LATE_MOVE_DEPTH && quietCount > lateMoveLimit(depth, improving)) {
                    picker.skipQuiets();
                    continue;
                }
                if (!pvNode && depth <= FUTILITY_DEPTH &&
                    staticEval + FUTILITY_BASE + FUTILITY_PER_DEPTH * depth <= alpha) {
                    picker.skipQuiets();
                    continue;
                }
                if (!pvNode && depth <= HISTORY_PRUNING_DEPTH &&
                    quietHistory < -HISTORY_PRUNING_PER_DEPTH * depth)
                    continue;
            } else if (!quiet && depth <= EXCHANGE_PRUNING_DEPTH &&
                       !exchangeAtLeast(position, move, -EXCHANGE_MARGIN_PER_DEPTH * depth)) {
                continue;
            }
        }

        int extension = check ? 1 : 0;
        if (move == tableMove && !rootNode && !excluded && depth >= SINGULAR_DEPTH &&
            ply < SINGULAR_PLY_FACTOR * rootDepth_ &&
            hit.depth >= depth - SINGULAR_TABLE_DEPTH_MARGIN &&
            (hit.bound == Bound::LOWER || hit.bound == Bound::EXACT) &&
            std::abs(hit.score) <= TB_WIN_BOUND) {
            // Is the table's move the only good one? Then it deserves a deeper look; if others
            // too beat the bound, the node is likely to fail high whatever is played. The
            // margin is in quarters of a centipawn a ply.
            const int singularBeta = hit.score - SINGULAR_MARGIN_PER_DEPTH * depth / 4;
            state(ply).excluded = move;
            const int score = search(singularBeta - 1, singularBeta,
                                     (depth - 1) / SINGULAR_DEPTH_DIVISOR, ply, cutNode);
            state(ply).excluded = CompactMove();
            if (stopped_) return 0;
            if (score < singularBeta) {
                extension = 1;
            } else if (singularBeta >= beta) {
                return singularBeta;
            } else if (hit.score >= beta) {
                --extension;
            }
        }
        const int newDepth = depth - 1 + extension;
        const std::uint64_t nodesBefore = nodes_;
        makeMove(move, ply);
        int score = 0;
        if (moveCount == 1) {
            score = -search(-beta, -alpha, newDepth, ply + 1, !pvNode && !cutNode);
        } else {
            int reduction = 0;
            if (depth >= LMR_DEPTH && moveCount > (pvNode ? LMR_PV_MOVES : LMR_MOVES) && quiet) {
                reduction = reductions()[std::min(depth, 63)][std::min(moveCount, 63)];
                if (pvNode) --reduction;
                if (!improving && !rootNode) ++reduction;
                if (cutNode) ++reduction;
                if (check) --reduction;
                if (move == history_->killer(ply, 0) || move == history_->killer(ply, 1))
                    --reduction;
                reduction -= quietHistory / LMR_HISTORY_DIVISOR;
                reduction = std::clamp(reduction, 0, newDepth - 1);
            }
            score = -search(-alpha - 1, -alpha, newDepth - reduction, ply + 1, true);
            if (score > alpha && reduction > 0)
                score = -search(-alpha - 1, -alpha, newDepth, ply + 1, !cutNode);
            if (pvNode && score > alpha && score < beta)
                score = -search(-beta, -alpha, newDepth, ply + 1, false);
        }
        unmakeMove(move);
        if (stopped_) return 0;
        if (rootNode) {
            ++progress_.movesSearched;
            rootMoves_[rootIndex - 1].nodes = nodes_ - nodesBefore;
        }

        if (score > best) {
            best = score;
            if (score > alpha) {
                bestMove = move;
                if (pvNode) updatePv(ply, move);
                if (rootNode) raiseRootMove(rootIndex - 1, score);
                if (score >= beta) {
                    if (quiet)
                        updateQuietStats(move, depth, ply, quietsSearched, quietsSearchedCount);
                    break;
                }
                alpha = score;
            }
        }
        if (quiet && quietsSearchedCount < 64) quietsSearched[quietsSearchedCount++] = move;
    }
    if (moveCount == 0) return excluded ? alpha : inCheck ? -MATE_SCORE + ply : 0;
    if (excluded) return best;
    best = std::min(best, tableCeiling);
    if (rootNode) {
        sortRootMovesByEffort();
        // The best of a later line is not the root's best move.
        if (rootLine_ > 0) return best;
    }

    const Bound bound = boundOf(best, originalAlpha, beta);
    // A bound says how far the evaluation was off only on its own side of it.
    if (!inCheck && (!bestMove || isQuiet(position, bestMove)) &&
        !(bound == Bound::LOWER && best <= staticEval) &&
        !(bound == Bound::UPPER && best >= staticEval))
        correction_->update(position.sideToMove(), position.pieces(WHITE_SIDE, PAWN),
                            position.pieces(BLACK_SIDE, PAWN), depth, best - rawEval);
    shared_.table.store(position.key(), ply, bestMove, best, rawEval, depth, bound);
    return best;
}

bool SearchWorker::probeTables(int alpha, int beta, int depth, int ply, bool pvNode, int& score,
                               int& best, int& ceiling) {
    Position& position = *position_;
    // The tables' values hold for a half-move clock of 0: right after a capture or pawn move.
    if (position.halfmoveClock() != 0 || position.castlingRights() != 0) return false;
    const int men = countBits(position.occupied());
    if (men > shared_.probeMen || (depth < shared_.probeDepth && men == shared_.probeMen))
        return false;
    const std::optional<WdlProbe> probed = probeWdl(*shared_.tablebases.tables, position);
    if (!probed) return false;
    ++tableHits_;
    // Under the fifty-move rule a cursed win is a draw, a little better than another.
    const int drawn = shared_.tablebases.fiftyMoveRule ? 1 : 0;
    const int wdl = probed->wdl;
    const int value = wdl > drawn    ? TB_WIN_SCORE - ply
                      : wdl < -drawn ? -TB_WIN_SCORE + ply
                                     : 2 * wdl * drawn;
    const Bound bound = wdl > drawn ? Bound::LOWER : wdl < -drawn ? Bound::UPPER : Bound::EXACT;
    if (bound == Bound::EXACT || (bound == Bound::LOWER ? value >= beta : value <= alpha)) {
        shared_.table.store(position.key(), ply, CompactMove(), value, NO_EVAL,
                            std::min(MAX_SEARCH_PLY - 1, depth + TABLE_PROBE_DEPTH_BONUS), bound);
        score = value;
        return true;
    }
    if (pvNode) {
        if (bound == Bound::LOWER) {
            best = value;
        } else {
            ceiling = value;
        }
    }
    return false;
}

void SearchWorker::raiseRootMove(int index, int score) {
    const CompactMove move = rootMoves_[index].move;
    if (rootLine_ == 0) rootBest_ = move;
    rootMoves_[index].score = score;
    rootMoves_[index].pv.assign(pv_[0], pv_[0] + pvLength_[0]);
    // The new best goes first, so the next iteration searches it first.
    std::rotate(rootMoves_.begin() + rootLine_, rootMoves_.begin() + index,
                rootMoves_.begin() + index + 1);
}

void SearchWorker::sortRootMovesByEffort() {
    // A large subtree hints at a good move.
    std::stable_sort(rootMoves_.begin() + rootLine_ + 1, rootMoves_.begin() + rootEnd_,
                     [](const RootMove& a, const RootMove& b) { return a.nodes > b.nodes; });
}

int SearchWorker::quiescence(int alpha, int beta, int ply, int depth) {
    const bool pvNode = beta - alpha > 1;
    int settled = 0;
    if (settledOnEntry(ply, settled)) return settled;
    Position& position = *position_;
    const bool inCheck = position.inCheck();

    TableHit hit{};
    const bool tableHit = shared_.table.probe(position.key(), ply, hit);
    if (!pvNode && tableHit && answers(hit, alpha, beta)) return hit.score;

    int rawEval = NO_EVAL;
    int staticEval = NO_EVAL;
    int best = -INFINITE_SCORE;
    if (!inCheck) {
        rawEval = tableHit && hit.eval != NO_EVAL ? hit.eval : evaluate();
        staticEval = corrected(rawEval);
        best = staticEval;
        if (tableHit && (hit.bound == Bound::EXACT ||
                         (hit.bound == Bound::LOWER ? hit.score > best : hit.score < best)))
            best = hit.score;
        // Standing pat: the side need not capture.
        if (best >= beta) return best;
        alpha = std::max(alpha, best);
    }

    MovePicker picker(position, tableHit ? hit.move : CompactMove(), *history_);
    const int originalAlpha = alpha;
    CompactMove bestMove;
    // Deep in the captures only the recaptures go on, so that where many pieces can take one
    // another the exchanges do not multiply without end.
    const int recaptureSquare =
        depth <= -QUIESCENCE_RECAPTURE_DEPTH && state(ply - 1).move ? state(ply - 1).move.to() : -1;
    while (const CompactMove move = picker.next()) {
        if (!inCheck) {
            if (recaptureSquare >= 0 && move.to() != recaptureSquare) continue;
            const Piece victim = position.capturedBy(move);
            const int gain = victim == NO_PIECE ? 0 : EXCHANGE_VALUE[typeOf(victim)];
            if (!move.isPromotion() && staticEval + gain + DELTA_MARGIN <= alpha) continue;
            if (!exchangeAtLeast(position, move, 0)) continue;
        }
        makeMove(move, ply);
        const int score = -quiescence(-beta, -alpha, ply + 1, depth - 1);
        unmakeMove(move);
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
    if (inCheck && best == -INFINITE_SCORE) return -MATE_SCORE + ply;

    shared_.table.store(position.key(), ply, bestMove, best, rawEval, 0,
                        boundOf(best, originalAlpha, beta));
    return best;
}

bool SearchWorker::settledOnEntry(int ply, int& score) {
    pvLength_[ply] = 0;
    score = 0;
    // The root is searched even when it is drawn: a move is wanted.
    if (checkStop() || (ply > 0 && isDraw())) return true;
    selectiveDepth_ = std::max(selectiveDepth_, ply);
    if (ply < MAX_SEARCH_PLY - 1) return false;
    score = position_->inCheck() ? 0 : evaluate();
    return true;
}

void SearchWorker::makeMove(CompactMove move, int ply) {
    state(ply).move = move;
    state(ply).moved = position_->pieceOn(move.from());
    state(ply).continuation = history_->continuation(state(ply).moved, move.to());
    position_->makeMove(move);
    shared_.table.prefetch(position_->key());
    accumulators_->push(position_->lastChanges());
}

void SearchWorker::unmakeMove(CompactMove move) {
    position_->unmakeMove(move);
    accumulators_->pop();
}

void SearchWorker::makeNullMove() {
    position_->makeNullMove();
    accumulators_->push(PieceChanges{});
}

void SearchWorker::unmakeNullMove() {
    position_->unmakeNullMove();
    accumulators_->pop();
}

int SearchWorker::evaluate() const {
    const int exact =
        shared_.network != nullptr
            ? std::clamp(networkOutput(*shared_.network, accumulators_->current(),
                                       position_->sideToMove(), countBits(position_->occupied())),
                         -MAX_NETWORK_SCORE, MAX_NETWORK_SCORE)
            : evaluatePosition(*position_);
    const int noise = shared_.evalNoise;
    if (noise == 0) return exact;
    // splitmix64's finaliser: every bit of the key and the seed moves the result.
    std::uint64_t mixed = position_->key() ^ shared_.noiseSeed;
    mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ULL;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebULL;
    mixed ^= mixed >> 31;
    const auto span = static_cast<std::uint64_t>(2 * noise + 1);
    return exact + static_cast<int>(mixed % span) - noise;
}

int SearchWorker::corrected(int rawEval) const {
    const Position& position = *position_;
    const int correction =
        correction_->correction(position.sideToMove(), position.pieces(WHITE_SIDE, PAWN),
                                position.pieces(BLACK_SIDE, PAWN));
    return std::clamp(rawEval + correction, -MATE_BOUND + 1, MATE_BOUND - 1);
}

bool SearchWorker::isDraw() const {
    const Position& position = *position_;
    return position.halfmoveClock() >= 100 || position.isInsufficientMaterial() ||
           position.isRepetition();
}

void SearchWorker::updateQuietStats(CompactMove best, int depth, int ply, const CompactMove* tried,
                                    int triedCount) {
    const int bonus = std::min(HISTORY_BONUS_PER_DEPTH_SQUARED * depth * depth, HISTORY_BONUS_MOST);
    updateQuietHistories(best, ply, bonus);
    for (int i = 0; i < triedCount; ++i)
        updateQuietHistories(tried[i], ply, -bonus);
    history_->addKiller(ply, best);
    const PlyState& previous = state(ply - 1);
    if (previous.moved != NO_PIECE) history_->setCounter(previous.moved, previous.move.to(), best);
}

void SearchWorker::updateQuietHistories(CompactMove move, int ply, int bonus) {
    const Piece piece = position_->pieceOn(move.from());
    history_->updateHistory(position_->sideToMove(), move, bonus);
    for (int back = 1; back <= MoveHistory::CONTINUATION_PLIES; ++back)
        MoveHistory::updateContinuation(state(ply - back).continuation, piece, move, bonus);
}

int SearchWorker::quietScore(CompactMove move, int ply) {
    const Piece piece = position_->pieceOn(move.from());
    int score = history_->history(position_->sideToMove(), move);
    for (int back = 1; back <= MoveHistory::CONTINUATION_PLIES; ++back) {
        if (const MoveHistory::Continuation* replies = state(ply - back).continuation)
            score += (*replies)[piece][move.to()];
    }
    return score;
}

void SearchWorker::updatePv(int ply, CompactMove move) {
    pv_[ply][0] = move;
    const int childLength = pvLength_[ply + 1];
    for (int i = 0; i < childLength; ++i)
        pv_[ply][i + 1] = pv_[ply + 1][i];
    pvLength_[ply] = childLength + 1;
}

bool SearchWorker::checkStop() {
    // Nodes met while the search unwinds after a stop are not searched and not counted.
    if (stopped_) return true;
    ++nodes_;
    if (nodes_ < nextPoll_) return false;
    publishNodes();
    bool exhausted = false;
    nextPoll_ = nodes_ + claimNodes(exhausted);
    // Even the first iteration ends here: the best root move so far, or the first in the
    // search's order, is played. A search that ran over its time would lose the game.
    if (shared_.stop.load(std::memory_order_relaxed)) {
        stopped_ = true;
    } else if (isMain() && shared_.stopPoll && shared_.stopPoll()) {
        stopped_ = true;
    } else if (!shared_.infinite.load(std::memory_order_relaxed)) {
        stopped_ = exhausted || (isMain() && shared_.time.mustStop());
    }
    if (stopped_) shared_.stop.store(true, std::memory_order_relaxed);
    return stopped_;
}

std::uint64_t SearchWorker::claimNodes(bool& exhausted) {
    exhausted = false;
    const std::uint64_t limit = shared_.limits.maxNodes;
    if (limit == 0) return POLL_INTERVAL;
    std::uint64_t claimed = shared_.claimedNodes.load(std::memory_order_relaxed);
    std::uint64_t slice = 0;
    do {
        const std::uint64_t remaining = limit > claimed ? limit - claimed : 0;
        exhausted = remaining == 0;
        // Beyond the limit (an infinite search keeps no node limit) a whole slice is taken.
        slice = exhausted ? POLL_INTERVAL : std::min(POLL_INTERVAL, remaining);
    } while (!shared_.claimedNodes.compare_exchange_weak(claimed, claimed + slice,
                                                         std::memory_order_relaxed));
    return slice;
}

SearchReport SearchWorker::lineReport(int line, int depth, int score, bool lowerBound,
                                      bool upperBound) const {
    SearchReport report;
    report.depth = depth;
    report.selectiveDepth = selectiveDepth_;
    report.centipawns = score;
    report.mateInMoves = mateInMoves(score);
    report.nodes = shared_.totalNodes();
    report.millis = shared_.time.elapsedMillis();
    report.hashfull = shared_.table.hashfull();
    if (shared_.tablebases.any())
        report.tbhits = static_cast<std::int64_t>(shared_.totalTableHits());
    // With the root in the tables its rank says more than the search's score, unless that is
    // a mate.
    if (shared_.rootInTables && std::abs(score) <= MATE_BOUND) {
        report.centipawns = rootMoves_[line].tableScore;
        report.mateInMoves = 0;
    }
    report.lowerBound = lowerBound;
    report.upperBound = upperBound;
    report.line = line + 1;
    report.lineCount = lineCount_;
    if (lowerBound) {
        // The line that failed high, as far as it got.
        for (int i = 0; i < pvLength_[0]; ++i)
            report.pv.push_back(position_->moveText(pv_[0][i]));
    } else {
        report.pv = lastPvs_[line];
    }
    return report;
}

void SearchWorker::report(int line, int depth, int score, bool lowerBound, bool upperBound) {
    publishNodes();
    const SearchReport made = lineReport(line, depth, score, lowerBound, upperBound);
    if (shared_.reporter) shared_.reporter(made);
}

SearchReport SearchWorker::playedReport() const {
    // The best root move is always the first.
    const RootMove& played = rootMoves_.front();
    SearchReport made = lineReport(0, completedDepth_, played.score, false, false);
    made.pv = lineTexts(played.pv);
    return made;
}

std::vector<std::string> SearchWorker::lineTexts(const std::vector<CompactMove>& line) const {
    std::vector<std::string> texts;
    for (CompactMove move : line)
        texts.push_back(position_->moveText(move));
    if (line.size() != 1) return texts;
    // A root move that failed high, with the search cut before the full window's search of it,
    // has no reply in its line: the table's move after it is the reply the engine expects, as
    // a front end that ponders needs one. Only read: what the search does is not changed.
    Position after = *position_;
    after.makeMove(line.front());
    TableHit hit{};
    if (!shared_.table.probe(after.key(), 1, hit) || !hit.move) return texts;
    MoveList legal;
    generateMoves(after, MoveKinds::ALL, legal);
    if (legal.contains(hit.move)) texts.push_back(after.moveText(hit.move));
    return texts;
}

}  // namespace korvalen::engine::full
