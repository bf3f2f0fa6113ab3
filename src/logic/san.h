#pragma once
// Standard algebraic notation, as game records write moves: the piece letter, as much of the
// origin as tells the move from the side's other legal moves to the same square, x for a
// capture, the destination, =Q for a promotion, + for check and # for mate; O-O and O-O-O for
// castling.
#include <string>

namespace korvalen::logic {

class Board;
class Move;

// The move, one of the legal moves of the side to move, as SAN (Nbd7, exd6, e8=N+, O-O-O#).
// The board is as before when it returns.
std::string sanText(Board& board, const Move& move);

}  // namespace korvalen::logic
