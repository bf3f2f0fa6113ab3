#include "logic/perft.h"

#include <string>
#include <utility>
#include <vector>

#include "logic/board.h"
#include "logic/legality.h"
#include "logic/move.h"

namespace korvalen::logic {

namespace {

// Leaves counted between two looks at the stop poll: a look costs far more than a leaf.
constexpr std::uint64_t LEAVES_PER_LOOK = 4096;

// The count below one root move.
struct PerftDivision {
    std::string move;  // coordinate text with the promotion letter (e7e8q, e1c1)
    std::uint64_t nodes;
};

// One reused move list per ply, so that the walk allocates only the moves themselves.
class PerftWalk {
public:
    PerftWalk(Board& board, int depth, PerftStop stop = {})
        : board_(board), lists_(depth > 0 ? depth : 1), stop_(std::move(stop)) {
        for (MoveList& list : lists_)
            list.reserve(256);
    }
    ~PerftWalk() {
        for (MoveList& list : lists_)
            release(list);
    }
    PerftWalk(const PerftWalk&) = delete;
    PerftWalk& operator=(const PerftWalk&) = delete;

    // Once the stop poll has said so, every count is 0 and the walk unwinds at once.
    std::uint64_t count(int depth) {
        if (depth <= 0) return 1;
        if (stopped_) return 0;
        MoveList& moves = lists_[depth - 1];
        board_.generatePseudoLegalMoves(board_.sideToMove, moves);
        LegalityTest legality(board_);
        std::uint64_t nodes = 0;
        for (Move* move : moves) {
            if (!legality.isLegal(*move)) continue;
            nodes += depth == 1 ? leavesOf(*move) : below(*move, depth - 1);
        }
        release(moves);
        if (depth == 1) lookAtStop(nodes);
        return nodes;
    }

    bool stopped() const { return stopped_; }

    // The count under one legal move, each promotion piece in turn.
    std::uint64_t below(Move& move, int depth) {
        if (!move.isPromotion()) return playAndCount(move, depth);
        std::uint64_t nodes = 0;
        for (const int piece : PROMOTION_KINDS) {
            move.setPromotion(piece);
            nodes += playAndCount(move, depth);
        }
        move.setPromotion(0);
        return nodes;
    }

    std::uint64_t playAndCount(Move& move, int depth) {
        move.execute(board_);
        const std::uint64_t nodes = count(depth);
        move.undo(board_);
        return nodes;
    }

private:
    void lookAtStop(std::uint64_t leaves) {
        leavesSinceLook_ += leaves;
        if (leavesSinceLook_ < LEAVES_PER_LOOK || !stop_) return;
        leavesSinceLook_ = 0;
        stopped_ = stop_();
    }

    static std::uint64_t leavesOf(const Move& move) { return move.isPromotion() ? 4 : 1; }
    static void release(MoveList& moves) {
        for (Move* move : moves)
            delete move;
        moves.clear();
    }

    Board& board_;
    std::vector<MoveList> lists_;
    PerftStop stop_;
    std::uint64_t leavesSinceLook_ = 0;
    bool stopped_ = false;
};

// Counts below each legal root move in turn and hands each count to `counted`; false when the
// stop poll ended the walk (the move being counted then is not handed on).
template <typename Counted>
bool divide(Board& board, int depth, const PerftStop& stop, Counted&& counted) {
    MoveList roots;
    board.generateLegalMoves(roots, true);
    PerftWalk walk(board, depth, stop);
    for (Move* move : roots) {
        const std::uint64_t nodes = walk.playAndCount(*move, depth - 1);
        if (!walk.stopped()) counted(PerftDivision{move->toProtocolString(), nodes});
    }
    for (Move* move : roots)
        delete move;
    return !walk.stopped();
}

}  // namespace

std::uint64_t perft(Board& board, int depth) {
    PerftWalk walk(board, depth);
    return walk.count(depth);
}

std::optional<std::uint64_t> printPerft(Board& board, int depth, bool divided, std::ostream& out,
                                        const PerftStop& stop) {
    std::uint64_t nodes = 0;
    if (depth <= 0) {
        nodes = 1;
    } else if (divided) {
        // Each root move's line is written as soon as it is counted, so that a long count shows
        // its progress.
        const bool whole = divide(board, depth, stop, [&](const PerftDivision& division) {
            out << division.move << ": " << division.nodes << '\n' << std::flush;
            nodes += division.nodes;
        });
        if (!whole) return std::nullopt;
    } else {
        PerftWalk walk(board, depth, stop);
        nodes = walk.count(depth);
        if (walk.stopped()) return std::nullopt;
    }
    out << "Nodes searched: " << nodes << '\n';
    out.flush();
    return nodes;
}

}  // namespace korvalen::logic
