#include "engine/full/search/exchange.h"

namespace korvalen::engine::full {

bool exchangeAtLeast(const Position& position, CompactMove move, int threshold) {
    // Castling and promotions are taken as they are: neither loses material by itself.
    if (move.kind() == CompactMove::CASTLING || move.isPromotion()) return threshold <= 0;
    const int from = move.from();
    const int to = move.to();
    const Piece captured = position.capturedBy(move);

    // swap: what the side to take next must win back for the exchange to fall short.
    int swap = (captured == NO_PIECE ? 0 : EXCHANGE_VALUE[typeOf(captured)]) - threshold;
    if (swap < 0) return false;
    swap = EXCHANGE_VALUE[typeOf(position.pieceOn(from))] - swap;
    if (swap <= 0) return true;

    Bitboard occupied = position.occupied() ^ squareBit(from) ^ squareBit(to);
    if (move.kind() == CompactMove::EN_PASSANT)
        occupied ^= squareBit(position.sideToMove() == WHITE_SIDE ? to - 8 : to + 8);
    Bitboard attackers = position.attackersTo(to, occupied);
    const Bitboard diagonal = position.pieces(BISHOP) | position.pieces(QUEEN);
    const Bitboard straight = position.pieces(ROOK) | position.pieces(QUEEN);
    Side side = position.sideToMove();
    int result = 1;
    for (;;) {
        side = ~side;
        attackers &= occupied;
        const Bitboard own = attackers & position.pieces(side);
        if (own == 0) break;
        result ^= 1;
        // The least valuable attacker takes next.
        int type = PAWN;
        while ((own & position.pieces(static_cast<PieceType>(type))) == 0)
            ++type;
        // A king may take only when nothing defends the square any more.
        if (type == KING)
            return (attackers & position.pieces(~side)) != 0 ? result == 0 : result == 1;
        swap = EXCHANGE_VALUE[type] - swap;
        if (swap < result) break;
        occupied ^= squareBit(lowestSquare(own & position.pieces(static_cast<PieceType>(type))));
        // Sliders behind the piece that took join in.
        if (type == PAWN || type == BISHOP || type == QUEEN)
            attackers |= bishopAttacks(to, occupied) & diagonal;
        if (type == ROOK || type == QUEEN) attackers |= rookAttacks(to, occupied) & straight;
    }
    return result == 1;
}

}  // namespace korvalen::engine::full
