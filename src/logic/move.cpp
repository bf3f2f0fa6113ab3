/*
 * Plays moves on the board and takes them back, and turns coordinate text into a move. Each move
 * object holds its own undo data: execute records the captured piece and the promoted pawn, and
 * undo consumes them, so moves must be taken back in reverse order on the same objects. A refused
 * move throws before the board is touched. Castling has its own execute and undo because two
 * pieces travel; en passant changes only execute. Storage for moves comes from a free list that is
 * refilled here in chunks.
 */
#include "logic/move.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "logic/board.h"
#include "logic/log.h"
#include "logic/move_text.h"
#include "logic/piece.h"
#include "logic/pieces.h"
#include "logic/player.h"

namespace korvalen::logic {

namespace detail {

void* refillMovePool() {
    constexpr std::size_t BLOCKS_PER_CHUNK = 4096;
    auto* chunk = static_cast<unsigned char*>(::operator new(MOVE_BLOCK_SIZE* BLOCKS_PER_CHUNK));
    // Block 0 is handed out; the others go onto the free list.
    for (std::size_t i = BLOCKS_PER_CHUNK - 1; i >= 1; --i) {
        auto* block = reinterpret_cast<FreeBlock*>(chunk + i * MOVE_BLOCK_SIZE);
        // Filling from the last block down leaves block 1 at the head and the list in rising
        // address order; the old head ends up behind block 4095.
        block->next = moveFreeList;
        moveFreeList = block;
    }
    return chunk;
}

}  // namespace detail

namespace {

bool reachesLastRank(const Piece& pawn) {
    return isWhite(pawn.color()) ? pawn.rank() == 7 : pawn.rank() == 0;
}

}  // namespace

// Only reports; the refusal comes later, when moverOrThrow sees the same squares.
void Move::reportAnomalousSquares() const {
    if (from_ == to_) log_.error("Mossa anomala!");
    if (offBoard(from_) || offBoard(to_)) {
        log_.error("Generata mossa anomala!");
        log_.error("startpos x: " + std::to_string(from_ % 8) +
                   " startpos y: " + std::to_string(from_ / 8));
        log_.error("newpos x:  " + std::to_string(to_ % 8) +
                   " newpos y:  " + std::to_string(to_ / 8));
    }
}

Piece* Move::moverOrThrow(const Board& board) const {
    // The squares are checked before the lookup, so the board is not asked about one outside it.
    // Whether the piece can actually reach its target is not tested here.
    Piece* mover = offBoard(from_) || offBoard(to_) ? nullptr : board.pieceOn(from_);
    if (mover == nullptr || mover->color() != board.sideToMove || from_ == to_) {
        log_.error("tentata mossa non valida: " + toString());
        throw new InvalidMoveException("Mossa non valida!");
    }
    return mover;
}

int Move::moveAndCapture(Board& board, Piece* mover) {
    int taken = 0;
    if (Piece* target = board.pieceOn(to_)) {
        // The captured piece is kept alive and still knows its own square, which undo reads to put
        // it back.
        captured_ = target;
        board.removePiece(target);
        taken = target->value();
    }
    mover->moveTo(to_);
    board.setPieceOn(to_, mover);
    board.setPieceOn(from_, nullptr);
    return taken;
}

// The pawn has arrived on its last rank: a new piece takes its place. An explicit choice on
// the move wins; otherwise the mover's player chooses, and a board without players makes a
// queen.
void Move::promote(Board& board, Piece* pawn) {
    Piece* piece = nullptr;
    if (promotion_ != 0) {
        piece = makePiece(promotion_, pawn->color());
    } else {
        if (Player* owner = board.player(pawn->color())) piece = owner->promotionPiece();
        if (piece == nullptr) piece = new Queen(pawn->color());
        // Recording the kind lets the move's text name the piece. The flag marks it as the
        // player's choice, so that undo clears it and a later execute asks again; a kind set on
        // the move beforehand survives undo.
        promotion_ = piece->kind();
        flags_ |= PLAYER_CHOSE;
    }
    board.addPiece(piece);
    board.setPieceOn(to_, piece);
    piece->moveTo(to_);
    board.removePiece(pawn);
    promotedPawn_ = pawn;
}

int Move::execute(Board& board) {
    Piece* mover = moverOrThrow(board);
    // Comes after the check, so a refusal leaves the board unchanged, as HumanPlayer::play relies
    // on.
    board.beginExecute();
    const int taken = moveAndCapture(board, mover);
    Square newEpSquare = NO_SQUARE;
    const bool pawnMove = mover->kindFlag() == PAWN;
    if (pawnMove) {
        // The pawn has already been moved, so its own rank shows whether it has arrived.
        if (reachesLastRank(*mover)) {
            promote(board, mover);
        } else if (to_ - from_ == 16 || from_ - to_ == 16) {
            // The square jumped over: from 12 to 28 the difference is 16 and the midpoint is 20.
            newEpSquare = static_cast<Square>((from_ + to_) / 2);
        }
    }
    board.sideToMove = opposite(board.sideToMove);
    board.endExecute(newEpSquare, pawnMove || captured_ != nullptr);
    return taken;
}

void Move::undo(Board& board) {
    Piece* piece = board.pieceOn(to_);
    if (promotedPawn_ != nullptr) {
        // The promoted piece made by execute is destroyed and the pawn put in its place on the
        // target square, so the steps below take the pawn back like any other mover.
        board.removePiece(piece);
        board.addPiece(promotedPawn_);
        board.setPieceOn(to_, promotedPawn_);
        delete piece;
        piece = promotedPawn_;
        promotedPawn_ = nullptr;
        if ((flags_ & PLAYER_CHOSE) != 0) {
            promotion_ = 0;
            flags_ &= static_cast<std::uint8_t>(~PLAYER_CHOSE);
        }
    }
    piece->moveBack(from_);
    board.setPieceOn(from_, piece);
    board.setPieceOn(to_, nullptr);
    // Must follow the clearing of the target square: in an ordinary capture both are the same
    // square, and the null would wipe out the restored piece. After en passant they differ, and
    // the victim's own square is used.
    if (captured_ != nullptr) {
        board.addPiece(captured_);
        board.setPieceOn(captured_->square(), captured_);
        captured_ = nullptr;
    }
    board.sideToMove = opposite(board.sideToMove);
    board.endUndo();
}

// Copies the pointers, not the pieces. Board::findLegalMove clones after undo, when both pointers
// are null again.
Move* Move::clone() const {
    Move* copy = new Move(to_, from_, orderHint_, log_);
    copy->captured_ = captured_;
    copy->promotedPawn_ = promotedPawn_;
    copy->promotion_ = promotion_;
    copy->flags_ = flags_;
    return copy;
}

std::string Move::toString() const {
    return squareName(from_) + squareName(textDestination());
}

std::string Move::toProtocolString() const {
    // A promotion whose piece is still undecided is written as a queen.
    const int piece = promotion_ != 0 ? promotion_ : (isPromotion() ? QUEEN : 0);
    return writeMoveText(from_, textDestination(), piece);
}

// ---- CoordsMove

CoordsMove::CoordsMove(const std::string& text, Log log) : Move(Unchecked{}, 0, 0, 0, log) {
    // The form every front end writes: two squares, then at most a letter or other characters
    // that name no square. A digit after them would have been read as part of the rank.
    const std::optional<MoveText> squares = readSquares(text);
    if (squares && !(text.size() > 4 && std::isdigit(static_cast<unsigned char>(text[4])))) {
        from_ = squares->from;
        to_ = squares->to;
        return;
    }
    // Any other text is read by the scanning rules, which also allow signs, blanks and extra
    // digits in the ranks, so that an anomalous request can be reported as it was read.
    char fromFile = 0;
    char toFile = 0;
    int fromRank = 0;
    int toRank = 0;
    const int fields =
        std::sscanf(text.c_str(), "%c%d%c%d", &fromFile, &fromRank, &toFile, &toRank);
    // A failed or partial scan, including the negative result for empty text, ends here.
    if (fields < 4) throw new InvalidMoveException();
    const auto fileIndex = [](char letter) {
        return letter >= 'a' && letter <= 'h' ? letter - 'a' : -1;
    };
    const int fromIndex = fileIndex(fromFile);
    const int toIndex = fileIndex(toFile);
    // Stored in the 8-bit square fields: far-off numbers wrap as they would there.
    from_ = static_cast<Square>(fromIndex + 8 * (static_cast<std::int64_t>(fromRank) - 1));
    to_ = static_cast<Square>(toIndex + 8 * (static_cast<std::int64_t>(toRank) - 1));
    // Tests the numbers as read, not the stored squares: file a with rank 33 gives 0 + 8 * 32 =
    // 256, which wraps to 0, a square on the board.
    if (fromIndex < 0 || toIndex < 0 || fromRank < 1 || fromRank > 8 || toRank < 1 || toRank > 8) {
        log_.error("Hai richiesto una mossa anomala!");
        std::printf("da:%d   a:%d\n", from_, to_);
        std::fflush(stdout);
        throw new InvalidMoveException();
    }
}

// ---- EPMove

EPMove::EPMove(int to, int from, int captureSquare, Log log)
    : Move(to, from, 20, log), captureSquare_(static_cast<Square>(captureSquare)) {
    flags_ |= EN_PASSANT;
    if (from_ == to_) log_.error("Mossa anomala!");
    if (offBoard(from_) || offBoard(to_)) {
        log_.error("Generata mossa anomala!");
        std::exit(1);
    }
}

int EPMove::execute(Board& board) {
    Piece* mover = moverOrThrow(board);
    // The victim stands beside the mover, not on the target: a pawn going from 36 to 43 takes the
    // one on 35.
    Piece* victim = offBoard(captureSquare_) ? nullptr : board.pieceOn(captureSquare_);
    board.beginExecute();
    moveAndCapture(board, mover);
    if (victim != nullptr) {
        // Set after moveAndCapture, which finds no piece on an empty target; Move::undo then
        // restores the victim from this field.
        captured_ = victim;
        board.removePiece(victim);
        board.setPieceOn(captureSquare_, nullptr);
    }
    board.sideToMove = opposite(board.sideToMove);
    board.endExecute(NO_SQUARE, true);
    return 1;
}

// Builds the same type, so the copy still empties the capture square when executed; the
// constructor sets the en-passant flag again.
Move* EPMove::clone() const {
    EPMove* copy = new EPMove(to_, from_, captureSquare_, log_);
    copy->captured_ = captured_;
    copy->promotedPawn_ = promotedPawn_;
    return copy;
}

// ---- RookMove

namespace {

Square homeSquare(Color color, int file) {
    // Black's home rank starts at 56, so file 4 gives 60.
    return static_cast<Square>((isWhite(color) ? 0 : 56) + file);
}

}  // namespace

RookMove::RookMove(bool longCastle, Color color, Log log)
    : RookMove(longCastle, color, homeSquare(color, 4), homeSquare(color, longCastle ? 0 : 7),
               log) {}

// The destinations depend only on colour and wing, wherever the two pieces start: White's long
// castling ends with the king on 2 and the rook on 3.
RookMove::RookMove(bool longCastle, Color color, Square kingFrom, Square rookFrom, Log log)
    : Move(Unchecked{}, homeSquare(color, longCastle ? 2 : 6), kingFrom, ORDER_HINT, log),
      longCastle_(longCastle),
      rookFrom_(rookFrom),
      rookTo_(homeSquare(color, longCastle ? 3 : 5)),
      color_(color) {
    flags_ |= CASTLING;
}

bool RookMove::isStandard() const {
    return fileOf(from_) == 4 && fileOf(rookFrom_) == (longCastle_ ? 0 : 7);
}

Square RookMove::textDestination() const {
    // Naming the rook's square keeps castling apart from a king step: with king on f1 and rook on
    // h1, castling reads f1h1 and the step f1g1.
    return isStandard() ? to_ : rookFrom_;
}

// King and rook leave their squares before either arrives: in Fischer random chess one may
// land where the other stood.
int RookMove::execute(Board& board) {
    Piece* king = board.pieceOn(from_);
    Piece* rook = board.pieceOn(rookFrom_);
    // The castling pieces do not block each other. The king may even start on its destination,
    // which moverOrThrow would refuse, so this check replaces it.
    const auto free = [&](Square s) {
        const Piece* piece = board.pieceOn(s);
        return piece == nullptr || piece == king || piece == rook;
    };
    if (king == nullptr || rook == nullptr || !free(to_) || !free(rookTo_)) {
        log_.error("tentata mossa non valida: " + toString());
        throw new InvalidMoveException("Mossa non valida!");
    }
    board.beginExecute();
    board.setPieceOn(from_, nullptr);
    board.setPieceOn(rookFrom_, nullptr);
    king->moveTo(to_);
    board.setPieceOn(to_, king);
    rook->moveTo(rookTo_);
    board.setPieceOn(rookTo_, rook);
    board.sideToMove = opposite(board.sideToMove);
    board.endExecute(NO_SQUARE, false);
    return 0;
}

void RookMove::undo(Board& board) {
    // Both pieces are fetched and both squares cleared before either returns: if the king went
    // from 5 to 6 and the rook from 6 to 5, restoring one first would overwrite the other.
    Piece* king = board.pieceOn(to_);
    Piece* rook = board.pieceOn(rookTo_);
    board.setPieceOn(to_, nullptr);
    board.setPieceOn(rookTo_, nullptr);
    king->moveBack(from_);
    board.setPieceOn(from_, king);
    rook->moveBack(rookFrom_);
    board.setPieceOn(rookFrom_, rook);
    board.sideToMove = opposite(board.sideToMove);
    board.endUndo();
}

Move* RookMove::clone() const {
    // Castling captures and promotes nothing, so the constructor's arguments are its whole state.
    return new RookMove(longCastle_, color_, from_, rookFrom_, log_);
}

}  // namespace korvalen::logic
