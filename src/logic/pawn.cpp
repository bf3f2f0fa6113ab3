#include "logic/pieces.h"

#include <cstdlib>

#include "logic/board.h"
#include "logic/move.h"
#include "logic/piece_tables.h"

namespace korvalen::logic {

int Pawn::value() const {
    return PAWN_VALUE;
}

std::int8_t Pawn::code() const {
    return static_cast<std::int8_t>(7 + color() * 1);
}

int Pawn::positionalBonus() const {
    return tableBonus(PAWN_TABLE, color(), square());
}

// A pawn attacks the two squares diagonally in front of it, whatever stands there, except a
// piece of its own colour.
bool Pawn::attacks(Square target, const Board& board) const {
    if (static_cast<std::uint8_t>(target) > 63) return false;
    if (std::abs(fileOf(target) - file()) != 1 || rankOf(target) != rank() + color()) return false;
    const Piece* occupant = board.pieceOn(target);
    return occupant == nullptr || isEnemy(*occupant);
}

// Order: capture toward the higher file, toward the lower file, en passant toward the lower
// file, toward the higher file, single step, double step.
void Pawn::generateMoves(const Board& board, MoveList& moves) const {
    const int f = file();
    const int r = rank();
    const int c = color();
    const int ahead = r + c;
    const int lastRank = isWhite(color()) ? 7 : 0;
    for (const int df : {1, -1}) {
        const Piece* target = board.pieceAt(f + df, ahead);
        if (target != nullptr && isEnemy(*target)) {
            Move* move =
                new Move(squareAt(f + df, ahead), square(), 10 * target->value(), board.log());
            if (ahead == lastRank) move->markPromotion();
            moves.push_back(move);
        }
    }
    const Square ep = board.epSquare();
    if (ep != NO_SQUARE && r == (isWhite(color()) ? 4 : 3) && rankOf(ep) == ahead) {
        for (const int df : {-1, 1}) {
            if (fileOf(ep) != f + df) continue;
            const Piece* beside = board.pieceAt(f + df, r);
            if (beside != nullptr && beside->kindFlag() == PAWN && isEnemy(*beside) &&
                board.pieceOn(ep) == nullptr)
                moves.push_back(new EPMove(ep, square(), squareAt(f + df, r), board.log()));
        }
    }
    if (!onBoard(f, ahead) || board.pieceAt(f, ahead) != nullptr) return;
    Move* step = new Move(squareAt(f, ahead), square(), ahead == lastRank ? 1000 : 0, board.log());
    if (ahead == lastRank) step->markPromotion();
    moves.push_back(step);
    const int twoAhead = r + 2 * c;
    if (moveCount() == 0 && onBoard(f, twoAhead) && board.pieceAt(f, twoAhead) == nullptr)
        moves.push_back(new Move(squareAt(f, twoAhead), square(), 0, board.log()));
}

}  // namespace korvalen::logic
