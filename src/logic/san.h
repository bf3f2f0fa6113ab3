#pragma once
// Standard algebraic notation, as game records write moves: the piece letter, as much of the
// origin as tells the move from the side's other legal moves to the same square, x for a
// capture, the destination, =Q for a promotion, + for check and # for mate; O-O and O-O-O for
// castling.
#include <string>
#include <string_view>

namespace korvalen::logic {

class Board;
class Move;

// The move, one of the legal moves of the side to move, as SAN (Nbd7, exd6, e8=N+, O-O-O#).
// The board is as before when it returns.
std::string sanText(Board& board, const Move& move);

// The legal move of the side to move that a SAN text names, read as leniently as game records
// of other programs need: check and mate signs and the marks after a move (!, ?, !?, ...) are
// passed over, the x of a capture and the = of a promotion may be missing, an origin may be
// given where none was needed, castling may be written with zeros (0-0), and coordinate text
// (e2e4, Ng1-f3) is taken too. A new heap move with its promotion set (the caller owns it), or
// nullptr when the text names no legal move, or more than one.
Move* readSan(Board& board, std::string_view text);

}  // namespace korvalen::logic
