/*
 * Declares the jumping piece: only the board's edge and an own piece on the target square stop it,
 * not what stands in between.
 */
#pragma once
#include "logic/piece.h"

namespace korvalen::logic {

class Knight final : public Piece {
public:
    explicit Knight(Color color) : Piece(color, KNIGHT) {}

    int kind() const override { return KNIGHT; }
    void generateMoves(const Board& board, MoveList& moves) const override;
    bool attacks(Square target, const Board& board) const override;
    int value() const override;
    std::int8_t code() const override;
    int positionalBonus() const override;
};

}  // namespace korvalen::logic
