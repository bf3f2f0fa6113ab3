#include "logic/pieces.h"

#include <cstdlib>

#include "logic/board.h"
#include "logic/move.h"
#include "logic/piece_tables.h"

namespace korvalen::logic {

int King::value() const {
    return KING_VALUE;
}

std::int8_t King::code() const {
    return static_cast<std::int8_t>(7 + color() * 6);
}

int King::positionalBonus() const {
    return tableBonus(KING_TABLE, color(), square());
}

// The king attacks each neighbouring square whatever stands there, its own pieces included.
bool King::attacks(Square target, const Board&) const {
    if (static_cast<std::uint8_t>(target) > 63 || target == square()) return false;
    return std::abs(file() - fileOf(target)) <= 1 && std::abs(rank() - rankOf(target)) <= 1;
}

namespace {

bool isUnmovedRook(const Piece* piece, Color color) {
    return piece != nullptr && piece->kindFlag() == ROOK && piece->color() == color &&
           piece->moveCount() == 0;
}

}  // namespace

// Neighbours with the file offset outside and the rank offset inside, then short and long
// castling. Castling needs an unmoved king on its home square and an unmoved rook of its colour
// in the corner, empty squares between them, and no attack on the king's square, on the
// square it crosses or on the one it lands on.
void King::generateMoves(const Board& board, MoveList& moves) const {
    for (int df = -1; df <= 1; ++df) {
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int f = file() + df;
            const int r = rank() + dr;
            if (!onBoard(f, r)) continue;
            const Piece* target = board.pieceAt(f, r);
            if (target == nullptr) {
                moves.push_back(new Move(squareAt(f, r), square(), 0, board.log()));
            } else if (isEnemy(*target)) {
                moves.push_back(new Move(squareAt(f, r), square(), 1, board.log()));
            }
        }
    }
    const Square home = isWhite(color()) ? 4 : 60;
    if (moveCount() != 0 || square() != home) return;
    const Color c = color();
    const auto empty = [&board](int s) { return board.pieceOn(static_cast<Square>(s)) == nullptr; };
    const auto safe = [&board, c](int s) { return !board.isAttacked(static_cast<Square>(s), c); };
    const bool shortPossible = empty(home + 1) && empty(home + 2) &&
                               isUnmovedRook(board.pieceOn(static_cast<Square>(home + 3)), c);
    const bool longPossible = empty(home - 1) && empty(home - 2) && empty(home - 3) &&
                              isUnmovedRook(board.pieceOn(static_cast<Square>(home - 4)), c);
    if (!shortPossible && !longPossible) return;
    if (!safe(home)) return;
    if (shortPossible && safe(home + 1) && safe(home + 2))
        moves.push_back(new RookMove(false, c, board.log()));
    if (longPossible && safe(home - 1) && safe(home - 2))
        moves.push_back(new RookMove(true, c, board.log()));
}

}  // namespace korvalen::logic
