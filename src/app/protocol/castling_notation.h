#pragma once
// How a protocol writes castling, and the moves its texts name. Standard chess writes the
// king's move (e1g1). Under UCI_Chess960 castling is the king taking its own rook (e1h1, b1a1),
// in standard positions too. XBoard's Fischer random chess writes O-O and O-O-O and reads
// those, the king taking its rook, and the king's move to the g- or c-file where no plain king
// move has those squares. Every notation also reads the model's own text (Move::toString).
#include <memory>
#include <string>
#include <vector>

namespace korvalen::logic {
class Board;
class Move;
}  // namespace korvalen::logic

namespace korvalen::app {

enum class CastlingNotation { KingMove, KingTakesRook, Castles };

// The legal move of the side to move that the text names, or nullptr.
std::unique_ptr<logic::Move> readMove(logic::Board& board, const std::string& text,
                                      CastlingNotation notation);
// The move's text, promotion letter included.
std::string writeMove(const logic::Move& move, CastlingNotation notation);
// A line of the model's move texts, each legal after the ones before it, in the notation.
std::vector<std::string> writeLine(logic::Board& board, const std::vector<std::string>& line,
                                   CastlingNotation notation);

}  // namespace korvalen::app
