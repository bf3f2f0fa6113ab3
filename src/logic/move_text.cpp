/*
 * Turns coordinate text into squares and back. Reading is layered: two characters make a square,
 * two squares a move, a fifth character the promotion kind, and a failure at one layer empties the
 * result of those above it.
 */
#include "logic/move_text.h"

#include <algorithm>

namespace korvalen::logic {

std::optional<Square> readSquare(std::string_view text) {
    if (text.size() != 2) return std::nullopt;
    const char file = text[0];
    const char rank = text[1];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return std::nullopt;
    // Both indexes count from 0: e4 gives file 4 and rank 3.
    return static_cast<Square>(squareAt(file - 'a', rank - '1'));
}

std::optional<MoveText> readSquares(std::string_view text) {
    if (text.size() < 4) return std::nullopt;
    const std::optional<Square> from = readSquare(text.substr(0, 2));
    const std::optional<Square> to = readSquare(text.substr(2, 2));
    if (!from || !to) return std::nullopt;
    return MoveText{*from, *to, 0};
}

std::optional<MoveText> readMoveText(std::string_view text) {
    if (text.size() != 4 && text.size() != 5) return std::nullopt;
    std::optional<MoveText> move = readSquares(text);
    if (!move || text.size() == 4) return move;
    move->promotion = promotionKindOfLetter(text[4]);
    // A fifth character that names no promotion piece rejects the whole text, so e7e8k is not read
    // as e7e8.
    if (move->promotion == 0) return std::nullopt;
    return move;
}

int promotionKindOfLetter(char letter) {
    const int kind = kindOfLetter(letter);
    // Kinds a pawn cannot become, such as the king, also end as 0.
    const bool promotes = std::find(std::begin(PROMOTION_KINDS), std::end(PROMOTION_KINDS), kind) !=
                          std::end(PROMOTION_KINDS);
    return promotes ? kind : 0;
}

std::string writeMoveText(Square from, Square to, int promotion) {
    std::string text = squareName(from) + squareName(to);
    if (promotion != 0) text += pieceLetter(promotion);
    return text;
}

}  // namespace korvalen::logic
