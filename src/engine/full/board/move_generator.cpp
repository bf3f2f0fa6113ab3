/*
 * Generates the moves of the side to move, sifting out illegal ones on the way instead of trying
 * each on the board. generateMoves() gathers the checkers, the pins and the allowed destinations
 * into one context, which the generators per piece kind then read. Check is handled by limiting
 * destinations, pins by the line through the king, and king steps by an attack test on the target
 * square. En passant and castling are left to the position's own tests. Moves are appended to the
 * list, which is not cleared first.
 */
#include "engine/full/board/move_generator.h"

namespace korvalen::engine::full {

namespace {

// What the generator knows of the position once for all its moves.
struct GenerationContext {
    // Held by reference, so the context must not outlive the call, and the position must not
    // change while it is in use.
    const Position& position;
    Side us;
    Side them;
    int king;
    Bitboard occupied;
    Bitboard pinned;
    // In check the checker and the squares between it and the king, else every square: where
    // a piece other than the king may go.
    Bitboard checkMask;
    // The destinations of the kinds asked for, within the check mask.
    Bitboard targets;
};

// A pinned piece may move only along the line through its king.
bool keepsPin(const GenerationContext& context, int from, int to) {
    // The line runs edge to edge, so a pinned slider may also step towards the king or capture the
    // pinning piece.
    return (context.pinned & squareBit(from)) == 0 ||
           (lineThrough(context.king, from) & squareBit(to)) != 0;
}

// A noisy request gets the queen alone, a quiet one the three lesser pieces, and a request for
// both kinds all four moves.
void addPromotions(MoveList& moves, int from, int to, MoveKinds kinds) {
    if (kinds != MoveKinds::QUIET) moves.add(CompactMove(from, to, CompactMove::PROMOTION, QUEEN));
    if (kinds != MoveKinds::NOISY) {
        for (const PieceType piece : {KNIGHT, BISHOP, ROOK})
            moves.add(CompactMove(from, to, CompactMove::PROMOTION, piece));
    }
}

// Pawn moves reaching the set of destinations; `shift` is the step from origin to destination.
void addPawnMoves(const GenerationContext& context, Bitboard destinations, int shift,
                  MoveKinds kinds, MoveList& moves) {
    constexpr Bitboard LAST_RANKS = RANK_1_BB | RANK_8_BB;
    while (destinations != 0) {
        const int to = popLowest(destinations);
        // For the double step e2e4 the destination is 28 and the shift 16, which gives the origin
        // 12.
        const int from = to - shift;
        if (!keepsPin(context, from, to)) continue;
        if ((squareBit(to) & LAST_RANKS) != 0) {
            addPromotions(moves, from, to, kinds);
        } else {
            moves.add(CompactMove(from, to));
        }
    }
}

void addEnPassant(const GenerationContext& context, MoveList& moves) {
    const Position& position = context.position;
    const int ep = position.epSquare();
    if (ep == NO_SQ) return;
    // Pawn attacks mirror each other: our pawns that can take on a square stand where an enemy
    // pawn on that square would attack. For a white capture on e6 these are d5 and f5.
    Bitboard takers = pawnAttacks(context.them, ep) & position.pieces(context.us, PAWN);
    while (takers != 0) {
        const CompactMove move(popLowest(takers), ep, CompactMove::EN_PASSANT);
        // Taking en passant empties two squares of one rank: the full test settles it.
        if (position.isLegal(move)) moves.add(move);
    }
}

void generatePawnMoves(const GenerationContext& context, MoveKinds kinds, MoveList& moves) {
    const Position& position = context.position;
    const Side us = context.us;
    const Bitboard pawns = position.pieces(us, PAWN);
    const Bitboard empty = ~context.occupied;
    const Bitboard promotionRank = us == WHITE_SIDE ? RANK_8_BB : RANK_1_BB;
    const Bitboard doubleStepRank = us == WHITE_SIDE ? rankBits(3) : rankBits(4);
    const int forward = us == WHITE_SIDE ? 8 : -8;

    // A promotion is noisy as a queen and quiet as any other piece: both kinds take it, and
    // addPromotions picks the pieces.
    Bitboard pushKinds = ~Bitboard{0};
    Bitboard captureKinds = ~Bitboard{0};
    if (kinds == MoveKinds::NOISY) pushKinds = promotionRank;
    if (kinds == MoveKinds::QUIET) captureKinds = promotionRank;

    // Kept free of the check mask, because the double step builds on it: a pawn may block a check
    // with two steps although its first square blocks nothing.
    const Bitboard single = forwardOf(us, pawns) & empty;
    addPawnMoves(context, single & context.checkMask & pushKinds, forward, kinds, moves);
    if (kinds != MoveKinds::NOISY) {
        // Starting from the single steps demands that both squares are empty, and the rank filter
        // admits only pawns from their starting rank. A double step never promotes, so it is
        // purely quiet.
        const Bitboard doubles = forwardOf(us, single) & empty & doubleStepRank;
        addPawnMoves(context, doubles & context.checkMask, 2 * forward, kinds, moves);
    }

    const Bitboard captureTargets =
        position.pieces(context.them) & context.checkMask & captureKinds;
    const Bitboard ahead = forwardOf(us, pawns);
    // Moving the set forward and then sideways drops pawns at the board's edge. The shifts are 9
    // and 7 for White, -7 and -9 for Black.
    addPawnMoves(context, eastOf(ahead) & captureTargets, forward + 1, kinds, moves);
    addPawnMoves(context, westOf(ahead) & captureTargets, forward - 1, kinds, moves);
    if (kinds != MoveKinds::QUIET) addEnPassant(context, moves);
}

void generatePieceMoves(const GenerationContext& context, MoveList& moves) {
    const Position& position = context.position;
    for (const PieceType type : {KNIGHT, BISHOP, ROOK, QUEEN}) {
        Bitboard pieces = position.pieces(context.us, type);
        while (pieces != 0) {
            const int from = popLowest(pieces);
            Bitboard destinations = pieceAttacks(type, from, context.occupied) & context.targets;
            // A pinned knight ends up with no destinations, since its jump always leaves the line.
            if ((context.pinned & squareBit(from)) != 0)
                destinations &= lineThrough(context.king, from);
            while (destinations != 0)
                moves.add(CompactMove(from, popLowest(destinations)));
        }
    }
}

void generateKingMoves(const GenerationContext& context, Bitboard kingTargets, MoveList& moves) {
    const Position& position = context.position;
    // The king is lifted off so that it does not shield the square behind it: checked on e4 by a
    // rook on e8, it could otherwise seem to escape to e3.
    const Bitboard withoutKing = context.occupied ^ squareBit(context.king);
    Bitboard destinations = kingAttacks(context.king) & kingTargets;
    while (destinations != 0) {
        const int to = popLowest(destinations);
        if ((position.attackersTo(to, withoutKing) & position.pieces(context.them)) == 0)
            moves.add(CompactMove(context.king, to));
    }
}

// No attack or blocker test is made here; canCastle() alone decides. The caller has already ruled
// out castling while in check.
void generateCastling(const GenerationContext& context, MoveList& moves) {
    const Position& position = context.position;
    for (const bool longSide : {false, true}) {
        const int index = castlingIndex(context.us, longSide);
        if (position.canCastle(index)) moves.add(position.castlingMove(index));
    }
}

}  // namespace

bool MoveList::contains(CompactMove move) const {
    // Compares whole moves, kind and promotion piece included, so e7e8q does not match e7e8n.
    for (int i = 0; i < size_; ++i) {
        if (moves_[i].move == move) return true;
    }
    return false;
}

void generateMoves(const Position& position, MoveKinds kinds, MoveList& moves) {
    const Side us = position.sideToMove();
    const Side them = ~us;
    const Bitboard own = position.pieces(us);
    const Bitboard enemies = position.pieces(them);
    Bitboard kindTargets = ~own;
    if (kinds == MoveKinds::NOISY) kindTargets = enemies;
    if (kinds == MoveKinds::QUIET) kindTargets = ~position.occupied();

    const int king = position.kingSquare(us);
    const Bitboard checkers = position.checkers();
    // A checking knight or adjacent piece has no squares between, which leaves only its capture.
    // With two checkers the mask covers just one of them, but then no piece that relies on it is
    // generated.
    const Bitboard checkMask =
        checkers == 0 ? ~Bitboard{0} : between(king, lowestSquare(checkers)) | checkers;
    const GenerationContext context{position,
                                    us,
                                    them,
                                    king,
                                    position.occupied(),
                                    position.pinnedPieces(us),
                                    checkMask,
                                    kindTargets & checkMask};
    // No single move of another piece can answer two checkers at once, so only the king moves.
    if (!moreThanOne(checkers)) {
        generatePawnMoves(context, kinds, moves);
        generatePieceMoves(context, moves);
    }
    // The king gets the targets without the check mask, as it escapes by leaving the checked line,
    // not by blocking it.
    generateKingMoves(context, kindTargets, moves);
    if (checkers == 0 && kinds != MoveKinds::NOISY) generateCastling(context, moves);
}

}  // namespace korvalen::engine::full
