/*
 * Holds a chess position as 64 squares, a piece list per side and a pointer to each king, and
 * answers attack, castling, repetition and hash questions about it. Two stacks follow the game:
 * history_ keeps the moves for undoing and for freeing their pieces, while line_ keeps one record
 * of key, en-passant square and halfmove clock per position. startLine lays the first record once
 * pieces and sideToMove are in place; after that endExecute adds one for a move and endUndo drops
 * it again. Repetition tests and move numbers are read from line_, so they depend on that pairing.
 */
#include "logic/board.h"

#include <algorithm>
#include <cstdio>

#include "logic/geometry.h"
#include "logic/move.h"
#include "logic/pieces.h"
#include "logic/player.h"

namespace korvalen::logic {

namespace {

// Room for a long game plus a deep search line before the record of positions grows.
constexpr std::size_t RESERVED_POSITIONS = 1024;

}  // namespace

// Leaves line_ empty. endUndo and isRepetition read its last record, so startLine must run before
// either of them.
Board::Board() {
    line_.reserve(RESERVED_POSITIONS);
}

Board::Board(Player* white, Player* black) : Board() {
    attachPlayers(white, black);
    // Must precede startLine, which copies the side into startSide_ and hashes it into the first
    // key.
    sideToMove = WHITE;
    for (int file = 0; file < 8; ++file)
        placePiece(file, 1, new Pawn(WHITE));
    placePiece(0, 0, new Rook(WHITE));
    placePiece(1, 0, new Knight(WHITE));
    placePiece(2, 0, new Bishop(WHITE));
    placePiece(4, 0, new King(WHITE));
    placePiece(3, 0, new Queen(WHITE));
    placePiece(5, 0, new Bishop(WHITE));
    placePiece(6, 0, new Knight(WHITE));
    placePiece(7, 0, new Rook(WHITE));
    for (int file = 0; file < 8; ++file)
        placePiece(file, 6, new Pawn(BLACK));
    placePiece(0, 7, new Rook(BLACK));
    placePiece(1, 7, new Knight(BLACK));
    placePiece(2, 7, new Bishop(BLACK));
    placePiece(3, 7, new Queen(BLACK));
    placePiece(4, 7, new King(BLACK));
    placePiece(5, 7, new Bishop(BLACK));
    placePiece(6, 7, new Knight(BLACK));
    placePiece(7, 7, new Rook(BLACK));
    startLine(0, 1);
}

// Frees the moves still in history_ and the pieces on the squares; the players are not deleted
// here. A captured piece or a promoted pawn stands on no square, so the second loop would miss it.
// Deleting null does nothing, so moves without either need no test.
Board::~Board() {
    for (Move* move : history_) {
        // Pieces that only a history move still holds go with it.
        delete move->captured();
        delete move->promotedPawn();
        delete move;
    }
    for (Piece*& piece : squares_) {
        delete piece;
        piece = nullptr;
    }
}

void Board::attachPlayers(Player* white, Player* black) {
    whitePlayer_ = white;
    blackPlayer_ = black;
    // The players learn of the board only when both are given; one alone is stored but not told.
    if (white != nullptr && black != nullptr) {
        white->setBoard(this);
        black->setBoard(this);
    }
}

// Placement, sideToMove and epSquare_ must be final before this call, because key() reads them.
// The clock may start above zero, counting plies that line_ has no record of.
void Board::startLine(int halfmoveClock, int fullmoveNumber) {
    halfmoveClock_ = halfmoveClock;
    startFullmove_ = fullmoveNumber;
    startSide_ = sideToMove;
    line_.clear();
    line_.push_back({key(), epSquare_, halfmoveClock_});
}

// File and rank count from 0: file 4, rank 7 gives square 60.
void Board::placePiece(int file, int rank, Piece* piece) {
    const auto square = static_cast<Square>(rank * 8 + file);
    setPieceOn(square, piece);
    piece->moveTo(square);
    addPiece(piece);
}

void Board::addPiece(Piece* piece) {
    if (isWhite(piece->color())) {
        whitePieces_.append(piece);
        if (piece->kindFlag() == KING) whiteKing_ = static_cast<King*>(piece);
    } else {
        blackPieces_.append(piece);
        if (piece->kindFlag() == KING) blackKing_ = static_cast<King*>(piece);
    }
}

// Only takes the piece out of the bookkeeping: it is not deleted, and its square is not cleared
// here. With a king removed, inCheck answers false for that side.
void Board::removePiece(Piece* piece) {
    if (isWhite(piece->color())) {
        whitePieces_.remove(piece);
        if (piece->kindFlag() == KING) whiteKing_ = nullptr;
    } else {
        blackPieces_.remove(piece);
        if (piece->kindFlag() == KING) blackKing_ = nullptr;
    }
}

// Expects sideToMove to be switched already: the side not to move has its clock stopped, the other
// has it started. A null move changes only the clocks. A recorded move belongs to the board until
// popMove hands it out.
void Board::pushMove(Move* move) {
    if (move != nullptr) history_.push_back(move);
    Player* moved = isWhite(sideToMove) ? blackPlayer_ : whitePlayer_;
    Player* toMove = isWhite(sideToMove) ? whitePlayer_ : blackPlayer_;
    if (moved != nullptr) moved->stopClock();
    if (toMove != nullptr) toMove->startClock();
}

// The caller owns the returned move, since the destructor frees only what is still in history_.
// The clocks are left alone.
Move* Board::popMove() {
    if (history_.empty()) return nullptr;
    Move* move = history_.back();
    history_.pop_back();
    move->undo(*this);
    return move;
}

// ---- Attacks

int Board::countAttackers(Square s, Color attacked, bool countAll) const {
    if (!countAll) return isAttacked(s, attacked) ? 1 : 0;
    const PieceList& attackers = attacked == BLACK ? whitePieces_ : blackPieces_;
    int count = 0;
    for (const Piece* piece : attackers) {
        if (piece->attacks(s, *this)) ++count;
    }
    return count;
}

// Looks outward from the square for each kind of attacker instead of asking every enemy piece;
// the answers are those of the pieces' own attack tests: a king attacks its neighbours whatever
// stands there, every other piece only a square that is empty or holds an enemy of its own.
bool Board::isAttacked(Square s, Color attacked) const {
    // Stops a value such as -1, which becomes 255 as an unsigned byte, from indexing GEOMETRY.
    if (static_cast<std::uint8_t>(s) > 63) return false;
    const Color attacker = attacked == BLACK ? WHITE : BLACK;
    const SquareGeometry& g = GEOMETRY[s];
    const auto is = [&](Square at, int kinds) {
        const Piece* piece = squares_[at];
        return piece != nullptr && (piece->kindFlag() & kinds) != 0 && piece->color() == attacker;
    };
    for (int i = 0; i < g.kingCount; ++i) {
        if (is(g.king[i], KING)) return true;
    }
    const Piece* occupant = squares_[s];
    if (occupant != nullptr && occupant->color() == attacker) return false;
    for (int i = 0; i < g.knightCount; ++i) {
        if (is(g.knight[i], KNIGHT)) return true;
    }
    // An attacking pawn stands one rank behind the square, seen from its own side.
    const int pawnRank = rankOf(s) - (isWhite(attacker) ? 1 : -1);
    // For a square on rank index 3, white pawns attack from rank 2 and black ones from rank 4. A
    // white pawn cannot attack rank 0, where the result is -1.
    if (pawnRank >= 0 && pawnRank < 8) {
        const int file = fileOf(s);
        if (file > 0 && is(static_cast<Square>(squareAt(file - 1, pawnRank)), PAWN)) return true;
        if (file < 7 && is(static_cast<Square>(squareAt(file + 1, pawnRank)), PAWN)) return true;
    }
    for (int d = 0; d < 8; ++d) {
        const int sliders = d < FIRST_STRAIGHT_DIRECTION ? (BISHOP | QUEEN) : (ROOK | QUEEN);
        const std::int8_t* ray = g.ray[d];
        for (int i = 0; i < g.rayLength[d]; ++i) {
            // The first piece met on a ray settles it: a matching slider attacks, and anything
            // else blocks whatever stands behind it.
            if (squares_[ray[i]] == nullptr) continue;
            if (is(ray[i], sliders)) return true;
            break;
        }
    }
    return false;
}

bool Board::inCheck(Color c) const {
    const King* own = king(c);
    return own != nullptr && isAttacked(own->square(), c);
}

// ---- Moves of a side

void Board::generatePseudoLegalMoves(Color c, MoveList& moves) const {
    for (const Piece* piece : pieces(c))
        piece->generateMoves(*this, moves);
}

// ---- Position record

void Board::endExecute(Square newEpSquare, bool resetsHalfmoveClock) {
    // Must be set before key() runs, as the key depends on it; placement and sideToMove must
    // likewise already be those after the move.
    epSquare_ = newEpSquare;
    halfmoveClock_ = resetsHalfmoveClock ? 0 : halfmoveClock_ + 1;
    line_.push_back({key(), epSquare_, halfmoveClock_});
}

void Board::endUndo() {
    // The starting record is never dropped, so back() stays valid once startLine has run.
    if (line_.size() > 1) line_.pop_back();
    epSquare_ = line_.back().epSquare;
    halfmoveClock_ = line_.back().halfmoveClock;
}

// Derived afresh from move counts, so there is no stored mask to restore on undo. Empty squares
// between king and rook, or attacks on them, play no part.
int Board::castlingRights() const {
    const auto unmovedRook = [this](Square square, Color color) {
        if (square == NO_SQUARE) return false;
        const Piece* piece = squares_[square];
        return piece != nullptr && piece->kindFlag() == ROOK && piece->color() == color &&
               piece->moveCount() == 0;
    };
    // A king that has not moved stands where the position began with it.
    int rights = 0;
    for (const Color color : {WHITE, BLACK}) {
        const King* own = king(color);
        if (own == nullptr || own->moveCount() != 0) continue;
        for (const bool longSide : {false, true}) {
            const int index = castlingIndex(color, longSide);
            if (unmovedRook(castlingRooks_[index], color)) rights |= 1 << index;
        }
    }
    return rights;
}

std::uint64_t Board::key() const {
    std::uint64_t result = placementKey_;
    const int rights = castlingRights();
    for (int bit = 0; bit < 4; ++bit) {
        if ((rights & (1 << bit)) != 0) result ^= POLYGLOT_RANDOM[POLYGLOT_CASTLING + bit];
    }
    // The en-passant file counts only when a pawn of the side to move stands ready to take.
    if (epSquare_ != NO_SQUARE) {
        // With e3 as the en-passant square and Black to move, the takers are black pawns on d4 or
        // f4. Whether the capture would be legal, for instance with a pinned pawn, is not tested.
        const int file = fileOf(epSquare_);
        const int pawnRank = rankOf(epSquare_) + (isWhite(sideToMove) ? -1 : 1);
        const auto takerOn = [&](int takerFile) {
            const Piece* piece = pieceAt(takerFile, pawnRank);
            return piece != nullptr && piece->kindFlag() == PAWN && piece->color() == sideToMove;
        };
        if (takerOn(file - 1) || takerOn(file + 1))
            result ^= POLYGLOT_RANDOM[POLYGLOT_EN_PASSANT + file];
    }
    if (isWhite(sideToMove)) result ^= POLYGLOT_RANDOM[POLYGLOT_WHITE_TO_MOVE];
    return result;
}

int Board::fullmoveNumber() const {
    // A start with Black counts as one ply already played: from move 10, one black move makes
    // plies 2 and the number 11.
    const int plies = static_cast<int>(line_.size()) - 1 + (isWhite(startSide_) ? 0 : 1);
    return startFullmove_ + plies / 2;
}

int Board::gamePly() const {
    // Move 3 with Black to move gives 5; the max keeps a move number of 0 from going negative.
    return std::max(2 * (fullmoveNumber() - 1), 0) + (isWhite(sideToMove) ? 0 : 1);
}

// `times` counts earlier occurrences, so 2 asks for a threefold repetition; zero or less is always
// true.
bool Board::isRepetition(int times) const {
    const int last = static_cast<int>(line_.size()) - 1;
    const std::uint64_t current = line_[last].key;
    // No position from before the last clock reset can recur. The clock can exceed the recorded
    // plies when the line began with a nonzero one, hence the min.
    const int oldest = last - std::min(halfmoveClock_, last);
    int seen = 0;
    // Steps by two because only positions with the same side to move can match: with last 8 and
    // clock 5, records 6 and 4 are compared.
    for (int i = last - 2; i >= oldest; i -= 2) {
        if (line_[i].key == current && ++seen >= times) return true;
    }
    return times <= 0;
}

// Oldest first and without the current position; empty right after a move that reset the clock.
std::vector<std::uint64_t> Board::keysSinceIrreversibleMove() const {
    const int last = static_cast<int>(line_.size()) - 1;
    const int oldest = last - std::min(halfmoveClock_, last);
    std::vector<std::uint64_t> keys;
    keys.reserve(static_cast<std::size_t>(last - oldest));
    for (int i = oldest; i < last; ++i)
        keys.push_back(line_[i].key);
    return keys;
}

// ---- Picture

std::string Board::diagram() const {
    std::string text = "\n";
    for (int rank = 7; rank >= 0; --rank) {
        text += std::to_string(rank + 1) + "   ";
        for (int file = 0; file < 8; ++file) {
            const Piece* piece = pieceAt(file, rank);
            char shown = '-';
            if (piece != nullptr) {
                shown = piece->letter();
                // Shifts a lower-case letter to its capital, 'n' to 'N', so White shows in
                // capitals.
                if (piece->colorLetter() == 'w') shown = static_cast<char>(shown - 'a' + 'A');
            }
            text += shown;
            text += ' ';
        }
        text += '\n';
    }
    text += "\n    ";
    for (int file = 0; file < 8; ++file) {
        text += static_cast<char>('a' + file);
        text += ' ';
    }
    return text + "\n\n";
}

void Board::print() const {
    std::fputs(diagram().c_str(), stdout);
    // Pushes the picture out at once even when stdout is buffered.
    std::fflush(stdout);
}

}  // namespace korvalen::logic
