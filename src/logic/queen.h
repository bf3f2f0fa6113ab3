/*
 * Defines the queen alone, with the same text as pieces.h; a source includes one of the two
 * headers, and both definitions must stay identical.
 */
#pragma once
#include "logic/piece.h"

namespace korvalen::logic {

class Queen final : public Piece {
public:
    explicit Queen(Color color) : Piece(color, QUEEN) {}

    int kind() const override { return QUEEN; }
    void generateMoves(const Board& board, MoveList& moves) const override;
    bool attacks(Square target, const Board& board) const override;
    int value() const override;
    std::int8_t code() const override;
};

}  // namespace korvalen::logic
