/*
 * Declares the pawn, which answers the virtual questions of Piece, so that callers holding a Piece
 * pointer get pawn moves, attacks and values.
 */
#pragma once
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
    int positionalBonus() const override;
};

}  // namespace korvalen::logic
