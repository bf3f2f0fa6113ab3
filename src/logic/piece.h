#pragma once
// A chess man: its square, colour and move count, and the questions every kind answers.
#include <vector>

#include "logic/types.h"

namespace korvalen::logic {

class Board;
class Move;
using MoveList = std::vector<Move*>;  // heap moves, owned by whoever asked for them

// 0 pawn, 1 knight, 2 bishop, 3 rook, 4 queen, 5 king: the order of the Polyglot key.
constexpr int typeIndexOf(int kind) {
    switch (kind) {
        case PAWN:
            return 0;
        case KNIGHT:
            return 1;
        case BISHOP:
            return 2;
        case ROOK:
            return 3;
        case QUEEN:
            return 4;
        default:
            return 5;
    }
}

class Piece {
public:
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

    // The same answers as kind() and code() without a virtual call, for the board's hot paths.
    int kindFlag() const { return kind_; }
    std::int8_t squareCode() const { return code_; }
    // 0..11: 2 * typeIndexOf(kind) + 1 for white; indexes the key and evaluation tables.
    int tableIndex() const { return tableIndex_; }

    // Takes the square and counts a move.
    void moveTo(Square s) {
        place(s);
        ++moveCount_;
    }
    // Takes the square and uncounts a move.
    void moveBack(Square s) {
        place(s);
        --moveCount_;
    }
    // Sets up a piece from a position description: its square and a move count chosen to give
    // the position's castling rights and double steps.
    void setUp(Square s, int moveCount) {
        place(s);
        moveCount_ = moveCount;
    }

    bool isEnemy(const Piece& other) const { return color_ != other.color_; }
    char colorLetter() const { return isWhite(color_) ? 'w' : 'b'; }
    char letter() const;

    bool attacksDiagonally(Square target, const Board& board) const;
    bool attacksStraight(Square target, const Board& board) const;

protected:
    Piece(Color color, int kind);

private:
    void place(Square s) {
        square_ = s;
        rank_ = static_cast<std::int8_t>(s / 8);
        file_ = static_cast<std::int8_t>(s - 8 * rank_);
    }

    Square square_ = NO_SQUARE;
    std::int8_t file_ = -1;
    std::int8_t rank_ = -1;
    Color color_;
    std::int8_t kind_;
    std::int8_t code_;
    std::int8_t tableIndex_;
    int moveCount_ = -1;
};

// Creates a new, unplaced piece of the given kind flag and colour (a queen for an unknown flag).
Piece* makePiece(int kind, Color color);

}  // namespace korvalen::logic
