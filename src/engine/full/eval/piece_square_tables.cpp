/*
 * Adds each piece type's material value to its value on each square while compiling, so that a
 * lookup gives both at once, signed from white's view.
 */
#include "engine/full/eval/piece_square_tables.h"

namespace korvalen::engine::full {

namespace {

constexpr SquareTable buildSquareTable(bool endgame) {
    SquareTable table{};
    for (int type = PAWN; type <= KING; ++type) {
        const auto value = [&](int entry) {
            const EvalPair material = EVAL_WEIGHTS[MATERIAL_WEIGHTS + type];
            const EvalPair square = EVAL_WEIGHTS[PIECE_SQUARE_WEIGHTS + type * 64 + entry];
            return endgame ? material.eg + square.eg : material.mg + square.mg;
        };
        // The weights are written from white's side with a8 first.
        for (int square = 0; square < 64; ++square) {
            // White on a1 (square 0) reads entry 56, and black on a8 (square 56) reads that same
            // entry negated, so mirrored pieces cancel out.
            table[makePiece(WHITE_SIDE, static_cast<PieceType>(type))][square] =
                value(flipRank(square));
            table[makePiece(BLACK_SIDE, static_cast<PieceType>(type))][square] = -value(square);
        }
    }
    return table;
}

}  // namespace

// The middlegame table comes first, matching the field order.
constinit const PieceSquareTables PIECE_SQUARE_TABLES = {buildSquareTable(false),
                                                         buildSquareTable(true)};

}  // namespace korvalen::engine::full
