#include "logic/pieces.h"

#include <algorithm>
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

// The rook of one wing, when its right is still held and every square that king and rook
// cross or reach is empty but for the two of them; NO_SQUARE otherwise.
Square castlingRook(const Board& board, const King& king, bool longSide) {
    const Color c = king.color();
    const Square rook = board.castlingRookSquare(castlingIndex(c, longSide));
    if (rook == NO_SQUARE || !isUnmovedRook(board.pieceOn(rook), c)) return NO_SQUARE;
    const int kingTo = longSide ? 2 : 6;
    const int rookTo = longSide ? 3 : 5;
    const int lowest = std::min({static_cast<int>(king.file()), fileOf(rook), kingTo, rookTo});
    const int highest = std::max({static_cast<int>(king.file()), fileOf(rook), kingTo, rookTo});
    for (int f = lowest; f <= highest; ++f) {
        const Piece* piece = board.pieceAt(f, king.rank());
        if (piece != nullptr && piece->square() != king.square() && piece->square() != rook)
            return NO_SQUARE;
    }
    return rook;
}

}  // namespace

// Neighbours with the file offset outside and the rank offset inside, then short and long
// castling. Castling needs an unmoved king and an unmoved rook of its colour on the square its
// right names (a corner in standard chess), the squares both cross or reach empty, and no
// attack on the king's square or on those it crosses; its destination is tested once the move
// is played, as for every king move, since the rook may have shielded it.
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
    if (moveCount() != 0) return;
    const Color c = color();
    const Square shortRook = castlingRook(board, *this, false);
    const Square longRook = castlingRook(board, *this, true);
    if (shortRook == NO_SQUARE && longRook == NO_SQUARE) return;
    if (board.isAttacked(square(), c)) return;
    // The squares the king crosses on its way to the file, that one included.
    const auto pathSafe = [&](int kingTo) {
        const int step = kingTo > file() ? 1 : -1;
        for (int f = file(); f != kingTo;) {
            f += step;
            if (board.isAttacked(static_cast<Square>(squareAt(f, rank())), c)) return false;
        }
        return true;
    };
    if (shortRook != NO_SQUARE && pathSafe(6))
        moves.push_back(new RookMove(false, c, square(), shortRook, board.log()));
    if (longRook != NO_SQUARE && pathSafe(2))
        moves.push_back(new RookMove(true, c, square(), longRook, board.log()));
}

}  // namespace korvalen::logic
