#pragma once
// Moves play themselves on a board and take themselves back. Move is an ordinary move or
// capture (promotion included); EPMove takes en passant; RookMove castles; CoordsMove is a move
// read from coordinate text such as e2e4, used to identify the move a person typed.
#include <cstddef>
#include <string>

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
    // The destination comes before the origin.
    Move(int to, int from, int orderHint);
    virtual ~Move() = default;
    Move(const Move&) = default;
    Move& operator=(const Move&) = delete;

    // Plays the move and passes the turn; returns the value of the captured piece (0 if none).
    virtual int execute(Board& board);
    // Takes back the most recently executed move.
    virtual void undo(Board& board);
    virtual Move* clone() const;
    // Four characters: origin then destination (e2e4); castling prints as the king's move.
    virtual std::string toString() const;

    // The coordinate text with the lower-case promotion letter when the move promotes
    // (e7e8q), as the protocols write it.
    std::string toProtocolString() const;

    Square from() const { return from_; }
    Square to() const { return to_; }
    Piece* captured() const { return captured_; }
    void setCaptured(Piece* piece) { captured_ = piece; }
    Piece* promotedPawn() const { return promotedPawn_; }
    void setPromotedPawn(Piece* piece) { promotedPawn_ = piece; }
    int orderHint() const { return orderHint_; }
    void setOrderHint(int hint) { orderHint_ = hint; }

    // The kind flag of the piece a promotion makes; 0 lets the mover's player choose when the
    // move is executed. After an executed promotion it holds the kind that was made.
    int promotion() const { return promotion_; }
    void setPromotion(int kind) { promotion_ = kind; }

    // Sorting with this puts the largest hints first.
    bool operator<(const Move& other) const { return orderHint_ > other.orderHint_; }

    // Moves are made and deleted in great numbers by the search; they come from a pool.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);

protected:
    Square from_;
    Square to_;
    Piece* captured_ = nullptr;
    Piece* promotedPawn_ = nullptr;
    int orderHint_;
    int promotion_ = 0;
};

class CoordsMove final : public Move {
public:
    // Parses "e2e4"; throws InvalidMoveException* when the text is not a move.
    explicit CoordsMove(const std::string& text);
};

class EPMove final : public Move {
public:
    EPMove(int to, int from, int captureSquare);
    int execute(Board& board) override;
    Move* clone() const override;
    Square captureSquare() const { return captureSquare_; }

private:
    Square captureSquare_;
};

class RookMove final : public Move {
public:
    RookMove(bool longCastle, Color color);
    int execute(Board& board) override;
    void undo(Board& board) override;
    Move* clone() const override;
    bool longCastle() const { return longCastle_; }
    Color color() const { return color_; }

private:
    bool longCastle_;
    Color color_;
};

}  // namespace korvalen::logic
