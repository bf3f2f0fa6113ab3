#pragma once
// Which of the book's moves for a position the engine plays: only those the rules allow, then
// the first of the highest weight, or, when the book is set to choose at random, one drawn in
// proportion to the weights.
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/book/opening_book.h"

namespace korvalen::logic {
class Board;
class Move;
}  // namespace korvalen::logic

namespace korvalen::engine::book {

// The index of the first move of the highest weight; the moves are not empty.
std::size_t bestWeighted(std::span<const BookMove> moves);
// The index that `draw` lands on when each move covers as many numbers as its weight, in
// order, and the draw is taken modulo their sum; the moves are not empty and have weights > 0.
std::size_t weightedAt(std::span<const BookMove> moves, std::uint64_t draw);

// The book's move for the side to move as a new heap copy of the board's generated legal move
// (the caller owns it), or nullptr when the book offers no legal move.
logic::Move* chooseBookMove(const OpeningBook& book, logic::Board& board);

}  // namespace korvalen::engine::book
