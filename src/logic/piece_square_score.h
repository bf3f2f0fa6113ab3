#pragma once
// The static evaluation's table: for each of the 12 coloured pieces (Piece::tableIndex) and
// each square, what the piece standing there adds to the score from white's view: its value
// plus its piece-square bonus, negated for black. The board sums it as pieces come and go, so
// Board::evaluate is a field read.
#include <array>

namespace korvalen::logic {

using PieceSquareScores = std::array<std::array<int, 64>, 12>;
extern const PieceSquareScores PIECE_SQUARE_SCORE;

}  // namespace korvalen::logic
