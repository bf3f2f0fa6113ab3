#pragma once
// A chess man: its square, colour and move count, and the questions every kind answers.
#include <vector>

#include "logic/types.h"

namespace korvalen::logic {

class Board;
class Move;
using MoveList = std::vector<Move*>;  // heap moves, owned by whoever asked for them

class Piece {
public:
    explicit Piece(Color color) : color_(color) {}
    virtual ~Piece() = default;
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    virtual int kind() const = 0;
    // Appends this piece's pseudo-legal moves to `moves`, in the piece's fixed order.
    virtual void generateMoves(const Board& board, MoveList& moves) const = 0;
    virtual bool attacks(Square target, const Board& board) const = 0;
    virtual int value() const = 0;
    virtual std::int8_t code() const = 0;  // 7 + colour * n, the byte of a position key
    virtual int positionalBonus() const { return 0; }

    Square square() const { return square_; }
    std::int8_t file() const { return file_; }
    std::int8_t rank() const { return rank_; }
    Color color() const { return color_; }
    int moveCount() const { return moveCount_; }

    void moveTo(Square s);    // takes the square and counts a move
    void moveBack(Square s);  // takes the square and uncounts a move
    // Sets up a piece from a position description: its square and a move count chosen to give
    // the position's castling rights and double steps.
    void setUp(Square s, int moveCount);

    bool isEnemy(const Piece& other) const { return color_ != other.color_; }
    char colorLetter() const { return isWhite(color_) ? 'w' : 'b'; }
    char letter() const;

    bool attacksDiagonally(Square target, const Board& board) const;
    bool attacksStraight(Square target, const Board& board) const;

private:
    Square square_ = NO_SQUARE;
    std::int8_t file_ = -1;
    std::int8_t rank_ = -1;
    Color color_;
    int moveCount_ = -1;
};

// Creates a new, unplaced piece of the given kind flag and colour (a queen for an unknown flag).
Piece* makePiece(int kind, Color color);

}  // namespace korvalen::logic
