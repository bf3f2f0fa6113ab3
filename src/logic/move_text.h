#pragma once
// Move text, the coordinate form in which every front end and tool reads and writes moves: the
// origin's file letter and rank digit, then the destination's (e2e4), and after a promotion the
// new piece's letter (e7e8n). Castling is written as the king's move (e1g1, e1c1).
#include <optional>
#include <string>
#include <string_view>

#include "logic/types.h"

namespace korvalen::logic {

struct MoveText {
    Square from;
    Square to;
    int promotion;  // the kind the promotion letter names; 0 without one
};

// The square that two characters name (e4); nothing unless they name one.
std::optional<Square> readSquare(std::string_view text);

// The two squares of the first four characters, whatever follows them.
std::optional<MoveText> readSquares(std::string_view text);

// A move text of four characters, or of five with a promotion letter (q, r, b or n, either
// case); nothing for any other text.
std::optional<MoveText> readMoveText(std::string_view text);

// The kind a promotion letter names, in either case; 0 for any other character.
int promotionKindOfLetter(char letter);

// e2e4, or e7e8q when `promotion` names a piece.
std::string writeMoveText(Square from, Square to, int promotion);

}  // namespace korvalen::logic
