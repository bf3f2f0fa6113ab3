#include "logic/perft.h"

#include "logic/board.h"
#include "logic/legality.h"
#include "logic/move.h"

namespace korvalen::logic {

namespace {

// One reused move list per ply, so that the walk allocates only the moves themselves.
class PerftWalk {
public:
    PerftWalk(Board& board, int depth) : board_(board), lists_(depth > 0 ? depth : 1) {
        for (MoveList& list : lists_)
            list.reserve(256);
    }
    ~PerftWalk() {
        for (MoveList& list : lists_)
            release(list);
    }
    PerftWalk(const PerftWalk&) = delete;
    PerftWalk& operator=(const PerftWalk&) = delete;

    std::uint64_t count(int depth) {
        if (depth <= 0) return 1;
        MoveList& moves = lists_[depth - 1];
        board_.generatePseudoLegalMoves(board_.sideToMove, moves);
        LegalityTest legality(board_);
        std::uint64_t nodes = 0;
        for (Move* move : moves) {
            if (!legality.isLegal(*move)) continue;
            nodes += depth == 1 ? leavesOf(*move) : below(*move, depth - 1);
        }
        release(moves);
        return nodes;
    }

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
    static std::uint64_t leavesOf(const Move& move) { return move.isPromotion() ? 4 : 1; }
    static void release(MoveList& moves) {
        for (Move* move : moves)
            delete move;
        moves.clear();
    }

    Board& board_;
    std::vector<MoveList> lists_;
};

}  // namespace

std::uint64_t perft(Board& board, int depth) {
    PerftWalk walk(board, depth);
    return walk.count(depth);
}

std::vector<PerftDivision> perftDivide(Board& board, int depth) {
    std::vector<PerftDivision> divisions;
    if (depth <= 0) return divisions;
    MoveList roots;
    board.generateLegalMoves(roots, true);
    PerftWalk walk(board, depth);
    for (Move* move : roots) {
        divisions.push_back({move->toProtocolString(), walk.playAndCount(*move, depth - 1)});
        delete move;
    }
    return divisions;
}

std::uint64_t printPerft(Board& board, int depth, bool divide, std::ostream& out) {
    std::uint64_t nodes = 0;
    if (divide) {
        for (const PerftDivision& division : perftDivide(board, depth)) {
            out << division.move << ": " << division.nodes << '\n';
            nodes += division.nodes;
        }
        if (depth <= 0) nodes = 1;
    } else {
        nodes = perft(board, depth);
    }
    out << "Nodes searched: " << nodes << '\n';
    out.flush();
    return nodes;
}

}  // namespace korvalen::logic
