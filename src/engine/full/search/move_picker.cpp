/*
 * Hands out a node's moves one at a time, likely best first, and puts off generating and scoring
 * each group until the search asks for it. Each call of next() resumes at the stored stage: the
 * table's move, then captures that pass the exchange test, killers, the counter move, other quiet
 * moves and last the captures set aside. In check, or in quiescence, one scored list follows the
 * table's move instead. A move given out early is filtered from the later lists by comparison, so
 * the stages rely on the table, killer and counter fields staying as they were left.
 */
#include "engine/full/search/move_picker.h"

#include "engine/full/board/attacks.h"
#include "engine/full/search/exchange.h"
#include "engine/full/search/search_parameters.h"

namespace korvalen::engine::full {

namespace {

// Quiet evasions come after every capturing one.
constexpr int CAPTURE_FIRST = 1 << 20;

// A capture that promotes counts both gains: taking a rook and queening is 500 + 950 = 1450. The
// pawn given up isn't deducted, as the value only orders moves.
int victimValue(const Position& position, CompactMove move) {
    const Piece victim = position.capturedBy(move);
    int value = victim == NO_PIECE ? 0 : EXCHANGE_VALUE[typeOf(victim)];
    if (move.isPromotion()) value += EXCHANGE_VALUE[move.promotion()];
    return value;
}

// Most valuable victim first, least valuable attacker among equals.
int captureOrder(const Position& position, CompactMove move) {
    // Victim values differ by at least 10, so 80 after the factor, more than the attacker's type
    // (0 to 5) can undo: pawn takes queen scores 7600, queen takes queen 7596.
    return victimValue(position, move) * 8 - typeOf(position.pieceOn(move.from()));
}

bool isNoisy(const Position& position, CompactMove move) {
    return position.isCapture(move) || (move.isPromotion() && move.promotion() == QUEEN);
}

}  // namespace

MovePicker::MovePicker(const Position& position, CompactMove tableMove, const MoveHistory& history,
                       int ply, CompactMove counter,
                       const MoveHistory::Continuation* const* continuations)
    : position_(position),
      history_(history),
      tableMove_(tableMove),
      killers_{history.killer(ply, 0), history.killer(ply, 1)},
      counter_(counter) {
    stage_ = Stage::TABLE_MOVE;
    if (continuations != nullptr) {
        for (int i = 0; i < MoveHistory::CONTINUATION_PLIES; ++i)
            continuations_[i] = continuations[i];
    }
    // next() returns this move before anything is generated, so its legality must be settled here.
    if (!position.isLegal(tableMove_)) tableMove_ = CompactMove();
}

MovePicker::MovePicker(const Position& position, CompactMove tableMove, const MoveHistory& history)
    : position_(position), history_(history), tableMove_(tableMove), stage_(Stage::TABLE_MOVE) {
    // Outside check the quiescence search plays only noisy moves, the table's move included.
    if (!position.isLegal(tableMove_) || (!position.inCheck() && !isNoisy(position, tableMove_)))
        tableMove_ = CompactMove();
    // Has an effect only outside check: in check, next() takes the evasions, quiet ones included.
    quiescence_ = true;
}

// One step of a selection sort, since a cut-off often leaves the rest of the list unused. Needs
// current_ below the list's size.
ScoredMove& MovePicker::pickBest() {
    int best = current_;
    for (int i = current_ + 1; i < moves_.size(); ++i) {
        if (moves_[i].score > moves_[best].score) best = i;
    }
    std::swap(moves_[current_], moves_[best]);
    return moves_[current_++];
}

void MovePicker::scoreCaptures() {
    for (ScoredMove& entry : moves_)
        entry.score = captureOrder(position_, entry.move);
}

void MovePicker::scoreQuiets() {
    // Quiet checks first: they are the quiet moves most likely to decide the node, and the ones
    // that late move pruning must not pass over.
    const int checkBonus = 2 * MoveHistory::quietScoreLimit();
    const Side side = position_.sideToMove();
    // The squares from which each piece type checks the enemy king directly: one look a node
    // instead of one a move (discovered checks are left to the history).
    const int king = position_.kingSquare(~side);
    const Bitboard occupied = position_.occupied();
    Bitboard checkSquares[PIECE_TYPES] = {};
    // Pawn attacks are looked up backwards: a black pawn on e8 would attack d7 and f7, the squares
    // from which a white pawn checks a king on e8.
    checkSquares[PAWN] = pawnAttacks(~side, king);
    checkSquares[KNIGHT] = knightAttacks(king);
    checkSquares[BISHOP] = bishopAttacks(king, occupied);
    checkSquares[ROOK] = rookAttacks(king, occupied);
    checkSquares[QUEEN] = checkSquares[BISHOP] | checkSquares[ROOK];
    for (ScoredMove& entry : moves_) {
        const Piece piece = position_.pieceOn(entry.move.from());
        const bool check = (checkSquares[typeOf(piece)] & squareBit(entry.move.to())) != 0;
        // The three histories sum to between -3 and 3 times HISTORY_LIMIT and the bonus is 6 times
        // it, so a direct check never scores below a move without one.
        int score = history_.history(side, entry.move) + (check ? checkBonus : 0);
        for (const MoveHistory::Continuation* replies : continuations_) {
            if (replies != nullptr) score += (*replies)[piece][entry.move.to()];
        }
        entry.score = score;
    }
}

void MovePicker::scoreEvasions() {
    const Side side = position_.sideToMove();
    for (ScoredMove& entry : moves_) {
        // A history entry is 16 bits, at most 32767, far below CAPTURE_FIRST (1048576).
        entry.score = position_.isCapture(entry.move)
                          ? CAPTURE_FIRST + captureOrder(position_, entry.move)
                          : history_.history(side, entry.move);
    }
}

bool MovePicker::isSpecial(CompactMove move) const {
    return move == tableMove_ || move == killers_[0] || move == killers_[1] || move == counter_;
}

// A killer or counter move comes from another position, so here it may be illegal, or a capture,
// which belongs to the capture stages. The cheap tests come first.
bool MovePicker::givesOut(CompactMove move, bool repeated) const {
    return !skipQuiets_ && move && !repeated && !isNoisy(position_, move) &&
           position_.isLegal(move);
}

CompactMove MovePicker::next() {
    for (;;) {
        switch (stage_) {
            case Stage::TABLE_MOVE:
                // The stage moves on before the return, so the next call goes straight to
                // generating.
                stage_ = position_.inCheck() ? Stage::EVASIONS_INIT
                         : quiescence_       ? Stage::QUIESCENCE_INIT
                                             : Stage::CAPTURES_INIT;
                if (tableMove_) return tableMove_;
                break;

            case Stage::CAPTURES_INIT:
                generateMoves(position_, MoveKinds::NOISY, moves_);
                scoreCaptures();
                stage_ = Stage::GOOD_CAPTURES;
                break;

            case Stage::GOOD_CAPTURES:
                while (current_ < moves_.size()) {
                    const CompactMove move = pickBest().move;
                    if (move == tableMove_) continue;
                    if (!exchangeAtLeast(position_, move, GOOD_CAPTURE_THRESHOLD)) {
                        // Kept in a list of their own because QUIETS_INIT clears moves_.
                        badCaptures_.add(move);
                        continue;
                    }
                    return move;
                }
                stage_ = Stage::KILLERS;
                break;

            case Stage::KILLERS:
                while (killerIndex_ < 2) {
                    const int slot = killerIndex_++;
                    CompactMove& killer = killers_[slot];
                    const bool repeated =
                        killer == tableMove_ || (slot == 1 && killer == killers_[0]);
                    if (givesOut(killer, repeated)) return killer;
                    // Emptied so that isSpecial() matches only moves really given out: a killer
                    // held back by skipQuiets_ can still appear among the quiet moves if it gives
                    // check.
                    killer = CompactMove();
                }
                stage_ = Stage::COUNTER;
                break;

            case Stage::COUNTER: {
                stage_ = Stage::QUIETS_INIT;
                const bool repeated =
                    counter_ == tableMove_ || counter_ == killers_[0] || counter_ == killers_[1];
                if (givesOut(counter_, repeated)) return counter_;
                counter_ = CompactMove();
                break;
            }

            case Stage::QUIETS_INIT:
                // The captures are used up by now, so the list and its index start afresh for the
                // quiet moves.
                moves_.clear();
                current_ = 0;
                generateMoves(position_, MoveKinds::QUIET, moves_);
                if (!skipQuiets_) scoreQuiets();
                stage_ = Stage::QUIETS;
                break;

            case Stage::QUIETS:
                while (current_ < moves_.size()) {
                    // Once the rest are skipped their order no longer matters.
                    const CompactMove move =
                        skipQuiets_ ? moves_[current_++].move : pickBest().move;
                    if (isSpecial(move)) continue;
                    // skipQuiets_ is read anew for each move, so setting it between two calls
                    // drops the remaining quiet moves except checks.
                    if (!skipQuiets_ || position_.givesCheck(move)) return move;
                }
                stage_ = Stage::BAD_CAPTURES;
                break;

            case Stage::BAD_CAPTURES:
                // The table's move was filtered out before the exchange test, so no comparison is
                // needed here.
                if (badIndex_ < badCaptures_.size()) return badCaptures_[badIndex_++].move;
                stage_ = Stage::DONE;
                break;

            case Stage::EVASIONS_INIT:
                generateMoves(position_, MoveKinds::ALL, moves_);
                scoreEvasions();
                stage_ = Stage::REMAINING;
                break;

            case Stage::QUIESCENCE_INIT:
                // Captures that lose material stay in this list; no exchange test is made here.
                generateMoves(position_, MoveKinds::NOISY, moves_);
                scoreCaptures();
                stage_ = Stage::REMAINING;
                break;

            case Stage::REMAINING:
                while (current_ < moves_.size()) {
                    const CompactMove move = pickBest().move;
                    if (move != tableMove_) return move;
                }
                stage_ = Stage::DONE;
                break;

            case Stage::DONE:
                // The stage stays DONE, so further calls keep returning the empty move.
                return CompactMove();
        }
    }
}

}  // namespace korvalen::engine::full
