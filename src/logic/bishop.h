/*
 * A final Piece whose constructor gives the base the same BISHOP constant that kind() returns, so
 * the two must change together.
 */
#pragma once
#include "logic/piece.h"

namespace korvalen::logic {

class Bishop final : public Piece {
public:
    explicit Bishop(Color color) : Piece(color, BISHOP) {}

    int kind() const override { return BISHOP; }
    void generateMoves(const Board& board, MoveList& moves) const override;
    bool attacks(Square target, const Board& board) const override;
    int value() const override;
    std::int8_t code() const override;
};

}  // namespace korvalen::logic
