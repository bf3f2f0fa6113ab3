#include "logic/piece_square_score.h"

#include "logic/board.h"
#include "logic/piece_tables.h"

namespace korvalen::logic {

namespace {

using logic::Color;

constexpr int valueOfType(int typeIndex) {
    constexpr int values[6] = {logic::PAWN_VALUE, logic::KNIGHT_VALUE, logic::BISHOP_VALUE,
                               logic::ROOK_VALUE, logic::QUEEN_VALUE,  logic::KING_VALUE};
    return values[typeIndex];
}

constexpr int bonusOfType(int typeIndex, Color color, int square) {
    switch (typeIndex) {
        case 0:
            return logic::tableBonus(logic::PAWN_TABLE, color, square);
        case 1:
            return logic::tableBonus(logic::KNIGHT_TABLE, color, square);
        case 5:
            return logic::tableBonus(logic::KING_TABLE, color, square);
        default:
            return 0;  // bishops, rooks and queens have no bonus
    }
}

constexpr PieceSquareScores buildScores() {
    PieceSquareScores table{};
    for (int index = 0; index < 12; ++index) {
        const Color color = index % 2 == 1 ? logic::WHITE : logic::BLACK;
        for (int square = 0; square < 64; ++square)
            table[index][square] =
                color * (valueOfType(index / 2) + bonusOfType(index / 2, color, square));
    }
    return table;
}

}  // namespace

constinit const PieceSquareScores PIECE_SQUARE_SCORE = buildScores();

}  // namespace korvalen::logic

namespace korvalen::logic {

// Each white piece adds its value and bonus, each black piece subtracts them; with both kings
// on the board their values cancel. The sum is kept by setPieceOn.
int Board::evaluate() const {
    return score_;
}

}  // namespace korvalen::logic
