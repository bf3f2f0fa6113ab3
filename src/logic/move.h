#pragma once
// Moves play themselves on a board and take themselves back. Move is an ordinary move or
// capture (promotion included); EPMove takes en passant; RookMove castles; CoordsMove is a move
// read from coordinate text such as e2e4, used to identify the move a person typed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "logic/log.h"
#include "logic/move_pool.h"
#include "logic/types.h"

namespace korvalen::logic {

class Board;
class Piece;

// Thrown, as a pointer to a heap object, when a move cannot be made. The catcher owns it.
struct InvalidMoveException {
    InvalidMoveException() : message("-- nessun messaggio specificato --") {}
    explicit InvalidMoveException(std::string text) : message(std::move(text)) {}
    std::string message;
};

class Move {
public:
    // The destination comes before the origin. Equal or off-board squares are reported on the
    // log, where the move also tells a board's refusal; the move is made all the same. A move
    // generated on a board takes the board's log.
    Move(int to, int from, int orderHint, Log log = Log{})
        : from_(static_cast<Square>(from)),
          to_(static_cast<Square>(to)),
          log_(log),
          orderHint_(orderHint) {
        if (from_ == to_ || offBoard(from_) || offBoard(to_)) reportAnomalousSquares();
    }
    virtual ~Move() = default;
    Move(const Move&) = default;
    Move& operator=(const Move&) = delete;

    // Plays the move and passes the turn; returns the value of the captured piece (0 if none).
    virtual int execute(Board& board);
    // Takes back the most recently executed move.
    virtual void undo(Board& board);
    virtual Move* clone() const;
    // Four characters: origin then destination (e2e4); castling prints as the king's move,
    // in a Fischer random position as the king taking its own rook (textDestination).
    virtual std::string toString() const;
    // The second square of the move's text: the destination, or for a castling move that
    // standard chess does not have the rook's square (a king that stays, or steps to a
    // square a plain king move may also reach, is named without doubt that way).
    virtual Square textDestination() const { return to_; }

    // The coordinate text with the lower-case promotion letter when the move promotes
    // (e7e8q), as the protocols write it. A generated promotion whose piece is still open
    // is written with q, the piece a board without a choice makes.
    std::string toProtocolString() const;

    Square from() const { return from_; }
    Square to() const { return to_; }
    Piece* captured() const { return captured_; }
    Piece* promotedPawn() const { return promotedPawn_; }
    int orderHint() const { return orderHint_; }

    // The kind flag of the piece a promotion makes; 0 lets the mover's player choose when the
    // move is executed (a board without players makes a queen). While an executed promotion
    // stands it holds the kind that was made; taking back a choice of the player clears it.
    int promotion() const { return promotion_; }
    void setPromotion(int kind) { promotion_ = kind; }

    // What the generators know of a move without looking at the board.
    bool isEnPassant() const { return (flags_ & EN_PASSANT) != 0; }
    bool isCastling() const { return (flags_ & CASTLING) != 0; }
    // A pawn step or capture onto the last rank, as generated.
    bool isPromotion() const { return (flags_ & PROMOTES) != 0; }
    void markPromotion() { flags_ |= PROMOTES; }

    // Sorting with this puts the largest hints first.
    bool operator<(const Move& other) const { return orderHint_ > other.orderHint_; }

    // Moves are made and deleted in great numbers by the search; they come from a pool.
    static void* operator new(std::size_t size) { return detail::allocateMove(size); }
    static void operator delete(void* memory, std::size_t size) {
        detail::releaseMove(memory, size);
    }

protected:
    enum Flag : std::uint8_t {
        EN_PASSANT = 1,
        CASTLING = 2,
        PROMOTES = 4,
        PLAYER_CHOSE = 8,  // the promotion piece came from the player at execute
    };
    struct Unchecked {};
    // For moves whose squares are known good or checked by the caller: no diagnostics.
    Move(Unchecked, int to, int from, int orderHint, Log log = Log{})
        : from_(static_cast<Square>(from)),
          to_(static_cast<Square>(to)),
          log_(log),
          orderHint_(orderHint) {}

    static bool offBoard(Square s) { return static_cast<std::uint8_t>(s) > 63; }
    // The piece that is to move, or throws (after the diagnostic line) when there is none,
    // it belongs to the side not to move, or the squares make no move.
    Piece* moverOrThrow(const Board& board) const;
    // Moves the piece from `from` to `to`, taking what stands there; returns the value taken.
    int moveAndCapture(Board& board, Piece* mover);
    void promote(Board& board, Piece* pawn);

    Square from_;
    Square to_;
    std::uint8_t flags_ = 0;
    Log log_;
    Piece* captured_ = nullptr;
    Piece* promotedPawn_ = nullptr;
    int orderHint_;
    int promotion_ = 0;

private:
    void reportAnomalousSquares() const;
};

class CoordsMove final : public Move {
public:
    // Parses "e2e4"; throws InvalidMoveException* when the text is not a move.
    explicit CoordsMove(const std::string& text, Log log = Log{});
};

class EPMove final : public Move {
public:
    EPMove(int to, int from, int captureSquare, Log log = Log{});
    int execute(Board& board) override;
    Move* clone() const override;
    Square captureSquare() const { return captureSquare_; }

private:
    Square captureSquare_;
};

class RookMove final : public Move {
public:
    // Short castling takes the king two files toward the h-file and the rook over it; long
    // castling takes the king to the c-file and the rook to the d-file.
    RookMove(bool longCastle, Color color, Log log = Log{});
    // Castling from any squares of the back rank (Fischer random chess): the king ends on the
    // g-file or the c-file, the rook beside it on the f-file or the d-file.
    RookMove(bool longCastle, Color color, Square kingFrom, Square rookFrom, Log log = Log{});
    int execute(Board& board) override;
    void undo(Board& board) override;
    Move* clone() const override;
    Square textDestination() const override;
    bool longCastle() const { return longCastle_; }
    Color color() const { return color_; }
    Square rookFrom() const { return rookFrom_; }
    Square rookTo() const { return rookTo_; }
    // King on the e-file, rook in the corner: castling as standard chess knows it.
    bool isStandard() const;

    static constexpr int ORDER_HINT = 2;

private:
    // In this order the move fits a block of the move pool.
    bool longCastle_;
    Square rookFrom_;
    Square rookTo_;
    Color color_;
};

}  // namespace korvalen::logic
