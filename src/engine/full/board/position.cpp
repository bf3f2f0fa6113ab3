/*
 * Keeps a chess position as bitboards by type and by side plus a square table, which put, remove
 * and relocate change together. Key, castling rights, clocks, en-passant square, checkers and
 * captured piece live on a stack of states indexed by line_: makeMove fills the next entry and
 * steps up, while unmakeMove steps down and puts back just the pieces. Moves must therefore be
 * unmade last first, each with the move that was made. setFromBoard comes before any move, since
 * it fills the castling tables and lays the game's earlier keys under the current state, where the
 * repetition tests look back.
 */
#include "engine/full/board/position.h"

#include "logic/board.h"
#include "logic/piece.h"
#include "logic/polyglot_random.h"

namespace korvalen::engine::full {

namespace {

std::uint64_t pieceKey(Piece piece, int square) {
    // Polyglot orders its pieces black pawn, white pawn, black knight, ...
    const int index = 2 * typeOf(piece) + (sideOf(piece) == WHITE_SIDE ? 1 : 0);
    return logic::polyglotPieceKey(index, square);
}

// One number per right, combined by XOR, so the key of the rights that differ between two sets
// turns one set's key into the other's.
std::uint64_t castlingKey(int rights) {
    std::uint64_t key = 0;
    for (int bit = 0; bit < 4; ++bit) {
        if ((rights & (1 << bit)) != 0)
            key ^= logic::POLYGLOT_RANDOM[logic::POLYGLOT_CASTLING + bit];
    }
    return key;
}

// Zero for no square leaves a key unchanged under XOR, so callers need no test of their own. The
// file alone counts, not the rank.
std::uint64_t epKey(int square) {
    return square == NO_SQ
               ? 0
               : logic::POLYGLOT_RANDOM[logic::POLYGLOT_EN_PASSANT + fileOfSquare(square)];
}

const std::uint64_t WHITE_TO_MOVE_KEY = logic::POLYGLOT_RANDOM[logic::POLYGLOT_WHITE_TO_MOVE];

constexpr int ALL_RIGHTS = WHITE_OO | WHITE_OOO | BLACK_OO | BLACK_OOO;

// The squares from one to the other, both included, on one line.
Bitboard span(int a, int b) {
    // The ends are equal when a king or rook already stands on its castling square.
    return a == b ? squareBit(a) : between(a, b) | squareBit(a) | squareBit(b);
}

PieceType typeOfKind(int kind) {
    switch (kind) {
        case logic::PAWN:
            return PAWN;
        case logic::KNIGHT:
            return KNIGHT;
        case logic::BISHOP:
            return BISHOP;
        case logic::ROOK:
            return ROOK;
        case logic::QUEEN:
            return QUEEN;
        default:
            return KING;
    }
}

}  // namespace

Position::Position() {
    initAttacks();
    clear();
}

void Position::clear() {
    byType_.fill(0);
    bySide_.fill(0);
    board_.fill(NO_PIECE);
    side_ = WHITE_SIDE;
    line_ = 0;
    states_[0] = State{0, 0, 0, NO_SQ, 0, 0, NO_PIECE, {}};
    castlingRooks_.fill(NO_SQ);
    castlingEmpty_.fill(0);
    castlingKingPath_.fill(0);
    // Squares where no castling king or rook starts keep all rights, so makeMove can mask with any
    // square.
    castlingKept_.fill(ALL_RIGHTS);
}

// The pieces must be placed already, because kingSquare reads the bitboards.
void Position::setUpCastling(const logic::Board& board) {
    const int rights = board.castlingRights();
    for (int index = 0; index < 4; ++index) {
        if ((rights & (1 << index)) == 0) continue;
        const Side side = index < 2 ? WHITE_SIDE : BLACK_SIDE;
        const bool longSide = (index & 1) != 0;
        const int backRank = side == WHITE_SIDE ? 0 : 56;
        const int king = kingSquare(side);
        const int rook = board.castlingRookSquare(index);
        const int kingTo = backRank + (longSide ? 2 : 6);
        const int rookTo = backRank + (longSide ? 3 : 5);
        castlingRooks_[index] = rook;
        const Bitboard movers = squareBit(king) | squareBit(rook);
        // With the king on e1 and the rook on a1, the spans are c1-e1 and a1-d1; without the two
        // movers, b1, c1 and d1 must be empty. The king's path is c1 and d1 alone, so an attack on
        // b1 does not matter.
        castlingEmpty_[index] = (span(king, kingTo) | span(rook, rookTo)) & ~movers;
        castlingKingPath_[index] = span(king, kingTo) & ~squareBit(king);
        // Not in check is asked before: the king's own square matters only when it stays,
        // where the rook may have shielded it.
        if (king == kingTo) castlingKingPath_[index] = squareBit(king);
        // A king on e1 with both rights leaves 15 & ~3 = 12 there, and a rook on a1 leaves 15 & ~2
        // = 13. makeMove applies the mask of the destination too, so capturing an unmoved rook
        // also ends its right.
        castlingKept_[king] &= ~(side == WHITE_SIDE ? WHITE_OO | WHITE_OOO : BLACK_OO | BLACK_OOO);
        castlingKept_[rook] &= ~(1 << index);
    }
}

void Position::setFromBoard(const logic::Board& board) {
    clear();
    std::uint64_t key = 0;
    for (int square = 0; square < 64; ++square) {
        const logic::Piece* piece = board.pieceOn(static_cast<logic::Square>(square));
        if (piece == nullptr) continue;
        const Side side = logic::isWhite(piece->color()) ? WHITE_SIDE : BLACK_SIDE;
        const Piece ours = makePiece(side, typeOfKind(piece->kindFlag()));
        put(ours, square);
        key ^= pieceKey(ours, square);
    }
    side_ = logic::isWhite(board.sideToMove) ? WHITE_SIDE : BLACK_SIDE;

    // The earlier positions since the last irreversible move: only their keys are needed.
    const std::vector<std::uint64_t> earlier = board.keysSinceIrreversibleMove();
    // At most 512 earlier keys are kept, which leaves the upper half of the stack to the search.
    const int kept = static_cast<int>(earlier.size()) < MAX_LINE / 2
                         ? static_cast<int>(earlier.size())
                         : MAX_LINE / 2;
    for (int i = 0; i < kept; ++i) {
        // Takes the tail of the vector in its own order: of 600 keys, elements 88 to 599 land in
        // states 0 to 511.
        states_[i] = State{earlier[earlier.size() - kept + i], 0, 0, NO_SQ, 0, 0, NO_PIECE, {}};
    }
    line_ = kept;

    setUpCastling(board);
    // Taken after line_ is set, so that it refers to the entry just above the earlier keys.
    State& now = state();
    now.castling = board.castlingRights();
    now.halfmoveClock = board.halfmoveClock();
    // The clock may exceed the number of keys stored below, which is why the repetition tests also
    // cap it by line_.
    now.reach = now.halfmoveClock;
    now.epSquare = NO_SQ;
    now.captured = NO_PIECE;
    // Needs the pieces and side_ in place, and comes before the key, which counts the square only
    // if a pawn can take there.
    if (board.epSquare() != logic::NO_SQUARE) setEpSquareIfTakeable(board.epSquare());
    key ^= castlingKey(now.castling) ^ epKey(now.epSquare);
    if (side_ == WHITE_SIDE) key ^= WHITE_TO_MOVE_KEY;
    now.key = key;
    now.checkers = computeCheckers();
}

// The square must be empty: the bits of a piece already there would stay set.
void Position::put(Piece piece, int square) {
    const Bitboard bit = squareBit(square);
    byType_[typeOf(piece)] |= bit;
    bySide_[sideOf(piece)] |= bit;
    board_[square] = piece;
}

// The square must hold a piece. XOR flips bits, so a wrong call would set them instead of clearing
// them.
void Position::remove(int square) {
    const Piece piece = board_[square];
    const Bitboard bit = squareBit(square);
    byType_[typeOf(piece)] ^= bit;
    bySide_[sideOf(piece)] ^= bit;
    board_[square] = NO_PIECE;
}

// One XOR clears the start and sets the destination, which holds only if they differ and the
// destination is empty. Captured pieces must be removed first.
void Position::relocate(int from, int to) {
    const Piece piece = board_[from];
    const Bitboard both = squareBit(from) | squareBit(to);
    byType_[typeOf(piece)] ^= both;
    bySide_[sideOf(piece)] ^= both;
    board_[from] = NO_PIECE;
    board_[to] = piece;
}

void Position::setEpSquareIfTakeable(int square) {
    // The double step was made by the side not to move: its pawn pattern from the square
    // finds the takers of the side to move.
    if ((pawnAttacks(~side_, square) & pieces(side_, PAWN)) != 0) state().epSquare = square;
}

// Looks outward from the square: a black pawn attacks it exactly when a white pawn standing there
// would attack that pawn. Returns attackers of both sides, and the occupancy is the caller's, so
// lines can be tested with pieces lifted, as canCastle does.
Bitboard Position::attackersTo(int square, Bitboard occupied) const {
    return (pawnAttacks(WHITE_SIDE, square) & pieces(BLACK_SIDE, PAWN)) |
           (pawnAttacks(BLACK_SIDE, square) & pieces(WHITE_SIDE, PAWN)) |
           (knightAttacks(square) & byType_[KNIGHT]) | (kingAttacks(square) & byType_[KING]) |
           (bishopAttacks(square, occupied) & (byType_[BISHOP] | byType_[QUEEN])) |
           (rookAttacks(square, occupied) & (byType_[ROOK] | byType_[QUEEN]));
}

// Uses the present occupancy, so a king still standing on the board shields the squares behind it
// from sliders.
bool Position::isAttacked(int square, Side by) const {
    const Bitboard occupied = this->occupied();
    return (pawnAttacks(~by, square) & pieces(by, PAWN)) != 0 ||
           (knightAttacks(square) & pieces(by, KNIGHT)) != 0 ||
           (kingAttacks(square) & pieces(by, KING)) != 0 ||
           (bishopAttacks(square, occupied) & (pieces(by, BISHOP) | pieces(by, QUEEN))) != 0 ||
           (rookAttacks(square, occupied) & (pieces(by, ROOK) | pieces(by, QUEEN))) != 0;
}

Bitboard Position::computeCheckers() const {
    return attackersTo(kingSquare(side_), occupied()) & bySide_[~side_];
}

// Sliders aligned with the king are found as if the board were empty, then the pieces between are
// counted. With a king on e1 and an enemy rook on e8, a lone knight on e4 is pinned; a second
// piece on the file means no pin.
Bitboard Position::pinnedPieces(Side side) const {
    const int king = kingSquare(side);
    const Side enemy = ~side;
    Bitboard snipers = (rookAttacks(king, 0) & (pieces(enemy, ROOK) | pieces(enemy, QUEEN))) |
                       (bishopAttacks(king, 0) & (pieces(enemy, BISHOP) | pieces(enemy, QUEEN)));
    Bitboard pinned = 0;
    const Bitboard occupied = this->occupied();
    while (snipers != 0) {
        const Bitboard blockers = between(king, popLowest(snipers)) & occupied;
        // A lone blocker of the enemy's own is masked out here: it is no pin but a possible
        // discovered check.
        if (blockers != 0 && !moreThanOne(blockers)) pinned |= blockers & bySide_[side];
    }
    return pinned;
}

// Expects a legal move, as nothing here tests it. The key is updated by XOR as pieces move, never
// rebuilt.
void Position::makeMove(CompactMove move) {
    const State& before = states_[line_];
    State& after = states_[line_ + 1];
    after.key = before.key ^ WHITE_TO_MOVE_KEY ^ epKey(before.epSquare);
    after.castling = before.castling;
    after.epSquare = NO_SQ;
    after.halfmoveClock = before.halfmoveClock + 1;
    after.reach = before.reach + 1;
    after.captured = NO_PIECE;
    PieceChanges& changes = after.changes;
    // The entry may still hold the changes of a line searched earlier.
    changes.count = 0;

    const int from = move.from();
    const int to = move.to();
    const Piece mover = board_[from];
    const Side us = side_;
    std::uint64_t& key = after.key;

    if (move.kind() == CompactMove::CASTLING) {
        // Both leave before either arrives: in Fischer random chess one may land where the
        // other stood.
        const CastlingSquares squares = castlingSquares(move);
        const Piece rook = board_[squares.rookFrom];
        remove(squares.kingFrom);
        remove(squares.rookFrom);
        put(mover, squares.kingTo);
        put(rook, squares.rookTo);
        changes.add(mover, squares.kingFrom, squares.kingTo);
        changes.add(rook, squares.rookFrom, squares.rookTo);
        key ^= pieceKey(mover, squares.kingFrom) ^ pieceKey(mover, squares.kingTo) ^
               pieceKey(rook, squares.rookFrom) ^ pieceKey(rook, squares.rookTo);
    } else {
        // En passant takes a pawn beside the start, not on the destination: e5xd6 is 36 to 43, and
        // the pawn taken stands on 43 - 8 = 35.
        const int captureSquare =
            move.kind() == CompactMove::EN_PASSANT ? (us == WHITE_SIDE ? to - 8 : to + 8) : to;
        if (board_[captureSquare] != NO_PIECE) {
            // unmakeMove gets nothing but the move, so the captured piece has to be remembered
            // here.
            after.captured = board_[captureSquare];
            key ^= pieceKey(after.captured, captureSquare);
            changes.add(after.captured, captureSquare, NO_SQ);
            remove(captureSquare);
            after.halfmoveClock = 0;
            after.reach = 0;
        }
        relocate(from, to);
        key ^= pieceKey(mover, from) ^ pieceKey(mover, to);
        changes.add(mover, from, to);
        if (typeOf(mover) == PAWN) {
            after.halfmoveClock = 0;
            after.reach = 0;
            if (move.isPromotion()) {
                const Piece promoted = makePiece(us, move.promotion());
                remove(to);
                put(promoted, to);
                // The pawn's number for the last rank was put in just above, and this takes it out
                // again.
                key ^= pieceKey(mover, to) ^ pieceKey(promoted, to);
                // The pawn leaves its square and the new piece appears.
                changes.list[changes.count - 1].to = NO_SQ;
                // A capturing promotion records the captured piece, the pawn and the new piece,
                // which fills the three places of the list.
                changes.add(promoted, NO_SQ, to);
            }
        }
    }
    after.castling &= castlingKept_[from] & castlingKept_[to];
    // The XOR of old and new rights leaves those just lost: from 15 to 12 it is 3, both of
    // White's.
    key ^= castlingKey(before.castling ^ after.castling);

    // Side and line step forward before the en-passant and check tests, which read side_ as the
    // side to move and write to the new state.
    side_ = ~us;
    ++line_;
    // Only a double step differs by exactly 16: e2-e4 is 12 ^ 28 = 16, while e2-e3 gives 12 ^ 20 =
    // 24. The square passed over is (12 + 28) / 2 = 20, e3.
    if (typeOf(mover) == PAWN && (to ^ from) == 16) {
        setEpSquareIfTakeable((from + to) / 2);
        key ^= epKey(after.epSquare);
    }
    after.checkers = computeCheckers();
}

void Position::unmakeMove(CompactMove move) {
    // Read before line_ steps down, since the capture is stored in the state the move created.
    const Piece captured = state().captured;
    --line_;
    side_ = ~side_;
    const int from = move.from();
    const int to = move.to();
    if (move.kind() == CompactMove::CASTLING) {
        // Works after the move as well, because the squares come from the move and the castling
        // tables, not from the board.
        const CastlingSquares squares = castlingSquares(move);
        remove(squares.kingTo);
        remove(squares.rookTo);
        put(makePiece(side_, KING), squares.kingFrom);
        put(makePiece(side_, ROOK), squares.rookFrom);
        return;
    }
    // The new piece becomes a pawn again on the last rank, so that relocate carries the right type
    // back.
    if (move.isPromotion()) {
        remove(to);
        put(makePiece(side_, PAWN), to);
    }
    relocate(to, from);
    // Comes after relocate, which needs its destination empty and would clear the square table at
    // the start square.
    if (captured != NO_PIECE) {
        const int captureSquare =
            move.kind() == CompactMove::EN_PASSANT ? (side_ == WHITE_SIDE ? to - 8 : to + 8) : to;
        put(captured, captureSquare);
    }
}

void Position::makeNullMove() {
    const State& before = states_[line_];
    State& after = states_[line_ + 1];
    after = before;
    after.key ^= WHITE_TO_MOVE_KEY ^ epKey(before.epSquare);
    after.epSquare = NO_SQ;
    after.captured = NO_PIECE;
    after.changes.count = 0;
    ++after.halfmoveClock;
    // Keeps the repetition tests from looking back past the pass; the moves that follow count up
    // from here.
    after.reach = 0;
    side_ = ~side_;
    ++line_;
    // The side now to move cannot be in check, because its opponent was to move in a legal
    // position until now.
    after.checkers = 0;
}

void Position::unmakeNullMove() {
    --line_;
    side_ = ~side_;
}

// Must be asked before the move is made. En passant ends on an empty square, and castling may end
// on the mover's own rook or king, so the square table would answer wrongly for both.
Piece Position::capturedBy(CompactMove move) const {
    if (move.kind() == CompactMove::EN_PASSANT) return makePiece(~side_, PAWN);
    if (move.kind() == CompactMove::CASTLING) return NO_PIECE;
    return board_[move.to()];
}

// Nothing about the move is assumed to fit this position, so the mover, its side, the kind and the
// path are all tested. King safety is left to leavesKingSafe, except for castling, which is
// settled here in full.
bool Position::isPseudoLegal(CompactMove move) const {
    const int from = move.from();
    const int to = move.to();
    const Piece mover = board_[from];
    if (move.kind() == CompactMove::CASTLING) {
        if (inCheck() || from != kingSquare(side_)) return false;
        for (const bool longSide : {false, true}) {
            const int index = castlingIndex(side_, longSide);
            // Comparing with the move built here checks start, destination and kind at once.
            if (castlingMove(index) == move) return canCastle(index);
        }
        return false;
    }
    if (mover == NO_PIECE || sideOf(mover) != side_ || from == to) return false;
    if ((bySide_[side_] & squareBit(to)) != 0) return false;
    const Bitboard occupied = this->occupied();
    const PieceType type = typeOf(mover);

    if (type == PAWN) {
        const bool lastRank = relativeRank(side_, to) == 7;
        if (move.kind() == CompactMove::EN_PASSANT) {
            return to == epSquare() && (pawnAttacks(side_, from) & squareBit(to)) != 0;
        }
        // Refuses both a pawn reaching the last rank without a new piece and a promotion anywhere
        // else.
        if (lastRank != move.isPromotion()) return false;
        const int forward = side_ == WHITE_SIDE ? 8 : -8;
        if ((pawnAttacks(side_, from) & squareBit(to)) != 0) {
            return (bySide_[~side_] & squareBit(to)) != 0;
        }
        if ((occupied & squareBit(to)) != 0) return false;
        if (to == from + forward) return true;
        return to == from + 2 * forward && relativeRank(side_, from) == 1 &&
               (occupied & squareBit(from + forward)) == 0;
    }
    if (move.kind() != CompactMove::NORMAL) return false;
    return (pieceAttacks(type, from, occupied) & squareBit(to)) != 0;
}

// Judges the position after the move without making it. The enemy bitboards still contain a
// captured piece, so its square is masked out of the attackers.
bool Position::leavesKingSafe(CompactMove move) const {
    const int from = move.from();
    const int to = move.to();
    const Side enemy = ~side_;
    Bitboard occupied = (this->occupied() ^ squareBit(from)) | squareBit(to);
    Bitboard removed = squareBit(to);
    if (move.kind() == CompactMove::EN_PASSANT) {
        const int captureSquare = side_ == WHITE_SIDE ? to - 8 : to + 8;
        // Two pawns leave the rank at once: with a king on a5, pawns on d5 and e5 and an enemy
        // rook on h5, the capture opens the line. pinnedPieces does not report this, as it sees
        // two blockers.
        occupied ^= squareBit(captureSquare);
        removed |= squareBit(captureSquare);
    }
    // A moving king is tested on its destination with its old square empty, so stepping from e1 to
    // d1 does not escape a rook on h1.
    const int king = typeOf(board_[from]) == KING ? to : kingSquare(side_);
    const Bitboard attackers =
        ((pawnAttacks(side_, king) & pieces(enemy, PAWN)) |
         (knightAttacks(king) & pieces(enemy, KNIGHT)) | (kingAttacks(king) & pieces(enemy, KING)) |
         (bishopAttacks(king, occupied) & (pieces(enemy, BISHOP) | pieces(enemy, QUEEN))) |
         (rookAttacks(king, occupied) & (pieces(enemy, ROOK) | pieces(enemy, QUEEN)))) &
        ~removed;
    return attackers == 0;
}

bool Position::isLegal(CompactMove move) const {
    if (!move || !isPseudoLegal(move)) return false;
    return move.kind() == CompactMove::CASTLING || leavesKingSafe(move);
}

// Looks from the enemy king with the mover's pieces as they will stand, so direct and discovered
// checks come out of the same test. The position itself is not changed.
bool Position::givesCheck(CompactMove move) const {
    const int from = move.from();
    const int to = move.to();
    const Side us = side_;
    const int enemyKing = kingSquare(~us);
    Bitboard occupied = (this->occupied() ^ squareBit(from)) | squareBit(to);
    // The mover's sets of pieces once the move stands.
    std::array<Bitboard, PIECE_TYPES> ours{};
    for (int type = PAWN; type <= KING; ++type)
        ours[type] = pieces(us, static_cast<PieceType>(type));
    const PieceType moved = typeOf(board_[from]);
    const PieceType arriving = move.isPromotion() ? move.promotion() : moved;
    ours[moved] ^= squareBit(from);
    ours[arriving] |= squareBit(to);
    if (move.kind() == CompactMove::EN_PASSANT) {
        occupied ^= squareBit(us == WHITE_SIDE ? to - 8 : to + 8);
    } else if (move.kind() == CompactMove::CASTLING) {
        const CastlingSquares squares = castlingSquares(move);
        const Bitboard left = squareBit(squares.kingFrom) | squareBit(squares.rookFrom);
        // Rebuilt from the real occupancy, because the general form above moves one piece and
        // castling moves two, perhaps onto each other's squares.
        occupied =
            (this->occupied() & ~left) | squareBit(squares.kingTo) | squareBit(squares.rookTo);
        ours[ROOK] = (ours[ROOK] & ~squareBit(squares.rookFrom)) | squareBit(squares.rookTo);
    }
    return (pawnAttacks(~us, enemyKing) & ours[PAWN]) != 0 ||
           (knightAttacks(enemyKing) & ours[KNIGHT]) != 0 ||
           (bishopAttacks(enemyKing, occupied) & (ours[BISHOP] | ours[QUEEN])) != 0 ||
           (rookAttacks(enemyKing, occupied) & (ours[ROOK] | ours[QUEEN])) != 0;
}

Position::CastlingSquares Position::castlingSquares(CompactMove move) const {
    // The king's destination names the side (its first rank) and the wing (its file).
    const bool longSide = fileOfSquare(move.to()) == 2;
    // For a destination of 58 this gives 56, Black's rank; the file is 2, so it is the long side
    // and the rook goes to 59.
    const int backRank = move.to() & 56;
    const Side side = backRank == 0 ? WHITE_SIDE : BLACK_SIDE;
    return {move.from(), move.to(), castlingRooks_[castlingIndex(side, longSide)],
            backRank + (longSide ? 3 : 5)};
}

bool Position::canCastle(int index) const {
    if ((castlingRights() & (1 << index)) == 0) return false;
    const Bitboard occupied = this->occupied();
    if ((occupied & castlingEmpty_[index]) != 0) return false;
    // With the king on c1 and its rook on b1, an enemy rook on a1 is shielded until castling takes
    // the rook to d1. Lifting the rook first exposes that attack.
    const Bitboard withoutRook = occupied ^ squareBit(castlingRooks_[index]);
    // Taken from side_, so the index must be a right of the side to move.
    const Bitboard enemies = bySide_[~side_];
    for (Bitboard path = castlingKingPath_[index]; path != 0;) {
        if ((attackersTo(popLowest(path), withoutRook) & enemies) != 0) return false;
    }
    return true;
}

// Builds the move without asking whether the right is held; canCastle answers that.
CompactMove Position::castlingMove(int index) const {
    const Side side = index < 2 ? WHITE_SIDE : BLACK_SIDE;
    const int kingTo = (side == WHITE_SIDE ? 0 : 56) + ((index & 1) != 0 ? 2 : 6);
    return CompactMove(kingSquare(side), kingTo, CompactMove::CASTLING);
}

std::string Position::moveText(CompactMove move) const {
    if (move.kind() != CompactMove::CASTLING) return move.text();
    const CastlingSquares squares = castlingSquares(move);
    const bool standard =
        fileOfSquare(squares.kingFrom) == 4 &&
        (fileOfSquare(squares.rookFrom) == 0 || fileOfSquare(squares.rookFrom) == 7);
    if (standard) return move.text();
    return CompactMove(squares.kingFrom, squares.rookFrom).text();
}

bool Position::isRepetition() const {
    const State& now = state();
    const int reach = now.reach < line_ ? now.reach : line_;
    // Steps of two keep the same side to move. The earliest possible repetition is four plies
    // back, as both sides must move a piece away and return it.
    for (int back = 4; back <= reach; back += 2) {
        if (states_[line_ - back].key == now.key) return true;
    }
    return false;
}

bool Position::repeatedSinceZeroing() const {
    const int reach = state().reach < line_ ? state().reach : line_;
    // Tries every position in reach as the later one of a pair, so a repetition further back on
    // the line is found even if the current position is new.
    for (int back = 0; back <= reach; ++back) {
        const std::uint64_t key = states_[line_ - back].key;
        for (int earlier = back + 4; earlier <= reach; earlier += 2)
            if (states_[line_ - earlier].key == key) return true;
    }
    return false;
}

bool Position::isInsufficientMaterial() const {
    if ((byType_[PAWN] | byType_[ROOK] | byType_[QUEEN]) != 0) return false;
    // Counts minor pieces of both sides together, so one bishop each already gives false.
    return countBits(byType_[KNIGHT] | byType_[BISHOP]) <= 1;
}

}  // namespace korvalen::engine::full
