/*
 * Defines the rook alone, matching pieces.h word for word; include only one of them in a source
 * and change both together.
 */
#pragma once
#include "logic/piece.h"

namespace korvalen::logic {

class Rook final : public Piece {
public:
    explicit Rook(Color color) : Piece(color, ROOK) {}

    int kind() const override { return ROOK; }
    void generateMoves(const Board& board, MoveList& moves) const override;
    bool attacks(Square target, const Board& board) const override;
    int value() const override;
    std::int8_t code() const override;
};

}  // namespace korvalen::logic
