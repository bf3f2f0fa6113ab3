#pragma once
// Decides which pseudo-legal moves of the side to move are legal: those after which the
// mover's own king is not attacked. The position is looked at once: when the side is not in
// check, a move of a piece that is not pinned to its king, other than a king move or an
// en-passant capture, cannot expose the king and is legal without being played. Every other
// move is executed, the king's square tested and the move taken back.
#include <cstdint>

#include "logic/types.h"

namespace korvalen::logic {

class Board;
class Move;

class LegalityTest {
public:
    // For the board's side to move. The board must be in the same position at each isLegal.
    explicit LegalityTest(Board& board);

    bool inCheck() const { return inCheck_; }
    // May execute and take back the move; the board is as before afterwards.
    bool isLegal(Move& move);
    // The slow answer alone: execute, test the king's square, take back.
    static bool isLegalByPlaying(Board& board, Move& move);

private:
    Board& board_;
    Color side_;
    bool hasKing_ = false;
    bool inCheck_ = false;
    std::uint64_t pinned_ = 0;  // bit per square of the side's pieces pinned to the king
};

}  // namespace korvalen::logic
