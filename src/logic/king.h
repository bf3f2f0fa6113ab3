/*
 * Declares the piece that steps to a neighbouring square or castles; castling exists only as a
 * generated move and plays no part in its attack test.
 */
#pragma once
#include "logic/piece.h"

namespace korvalen::logic {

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
