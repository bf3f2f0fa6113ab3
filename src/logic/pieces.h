/*
 * Declares the six piece classes as overrides of Piece: each constructor hands Piece the colour
 * and a kind flag, and kind() returns that same flag. generateMoves reports through the caller's
 * MoveList, while attacks answers yes or no for one square. The pawn, knight and king also
 * override positionalBonus; the other three keep what Piece supplies.
 */
#pragma once
// The six kinds of chess men. Each answers the questions of Piece with its own movement rule;
// the generators and attack tests live in the file named after the kind.
#include "logic/piece.h"

namespace korvalen::logic {

class Pawn final : public Piece {
public:
    explicit Pawn(Color color) : Piece(color, PAWN) {}

    int kind() const override { return PAWN; }
    void generateMoves(const Board& board, MoveList& moves) const override;
    bool attacks(Square target, const Board& board) const override;
    int value() const override;
    std::int8_t code() const override;
    // bonusOfType in piece_square_score.cpp gives pawns a bonus as well, so a changed pawn bonus
    // must reach that table too, or Board::evaluate will not follow it.
    int positionalBonus() const override;
};

class Knight final : public Piece {
public:
    explicit Knight(Color color) : Piece(color, KNIGHT) {}

    // A flag, not an index: KNIGHT is 4, while the score table numbers the knight's type 1.
    int kind() const override { return KNIGHT; }
    void generateMoves(const Board& board, MoveList& moves) const override;
    bool attacks(Square target, const Board& board) const override;
    int value() const override;
    std::int8_t code() const override;
    int positionalBonus() const override;
};

// Has no positionalBonus of its own, in line with bonusOfType, whose default case gives bishops,
// rooks and queens 0.
class Bishop final : public Piece {
public:
    explicit Bishop(Color color) : Piece(color, BISHOP) {}

    int kind() const override { return BISHOP; }
    void generateMoves(const Board& board, MoveList& moves) const override;
    bool attacks(Square target, const Board& board) const override;
    int value() const override;
    std::int8_t code() const override;
};

class Rook final : public Piece {
public:
    explicit Rook(Color color) : Piece(color, ROOK) {}

    int kind() const override { return ROOK; }
    void generateMoves(const Board& board, MoveList& moves) const override;
    bool attacks(Square target, const Board& board) const override;
    int value() const override;
    std::int8_t code() const override;
};

class Queen final : public Piece {
public:
    explicit Queen(Color color) : Piece(color, QUEEN) {}

    int kind() const override { return QUEEN; }
    void generateMoves(const Board& board, MoveList& moves) const override;
    bool attacks(Square target, const Board& board) const override;
    int value() const override;
    // Computed as 7 + 5 * colour: 12 for a white queen, 2 for a black one.
    std::int8_t code() const override;
};

class King final : public Piece {
public:
    explicit King(Color color) : Piece(color, KING) {}

    int kind() const override { return KING; }
    void generateMoves(const Board& board, MoveList& moves) const override;
    bool attacks(Square target, const Board& board) const override;
    int value() const override;
    std::int8_t code() const override;
    int positionalBonus() const override;
};

}  // namespace korvalen::logic
