#pragma once
// The side whose moves a person types as coordinate text.
#include <string>

#include "logic/player.h"

namespace korvalen::logic {

class Move;

class HumanPlayer final : public Player {
public:
    explicit HumanPlayer(Color color) : Player(color) {}

    Piece* promotionPiece() override;
    bool isHuman() const override { return true; }
    bool play(std::string text) override;

    // The move of the rules that the text names, as a new heap copy, or nullptr. The text is a
    // move text of four characters, or five with a promotion letter on a promotion.
    Move* parseMove(const std::string& text);
    // The kind flag the promotion letter of a five-character text asks for: 2, 4, 8 or -1.
    static int promotionKind(const std::string& text);
    int promotionChoice() const { return promotionChoice_; }

private:
    int promotionChoice_ = QUEEN;
};

}  // namespace korvalen::logic
