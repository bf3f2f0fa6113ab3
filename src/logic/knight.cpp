/*
 * Gives the knight its moves, attack test, worth and code. The generator steps eight offsets from
 * the knight's square, while the attack test classifies the distance between two squares, so a
 * change to one must be matched in the other. Both leave out a target held by an own piece.
 */
#include "logic/pieces.h"

#include "logic/board.h"
#include "logic/move.h"
#include "logic/piece_tables.h"

namespace korvalen::logic {

int Knight::value() const {
    return KNIGHT_VALUE;
}

std::int8_t Knight::code() const {
    return static_cast<std::int8_t>(7 + color() * 2);
}

int Knight::positionalBonus() const {
    return tableBonus(KNIGHT_TABLE, color(), square());
}

bool Knight::attacks(Square target, const Board& board) const {
    // The unsigned cast turns a negative square such as -1 into 255, so one comparison rejects
    // both ends.
    if (static_cast<std::uint8_t>(target) > 63) return false;
    const int df = fileOf(target) - file();
    const int dr = rankOf(target) - rank();
    const bool jump = (df == 1 || df == -1) ? (dr == 2 || dr == -2)
                                            : ((df == 2 || df == -2) && (dr == 1 || dr == -1));
    if (!jump) return false;
    const Piece* occupant = board.pieceOn(target);
    return occupant == nullptr || isEnemy(*occupant);
}

void Knight::generateMoves(const Board& board, MoveList& moves) const {
    static constexpr int FILE_STEP[8] = {1, 1, -1, -1, 2, 2, -2, -2};
    static constexpr int RANK_STEP[8] = {2, -2, 2, -2, 1, -1, 1, -1};
    for (int i = 0; i < 8; ++i) {
        const int f = file() + FILE_STEP[i];
        const int r = rank() + RANK_STEP[i];
        if (!onBoard(f, r)) continue;
        const Piece* target = board.pieceAt(f, r);
        if (target == nullptr) {
            moves.push_back(new Move(squareAt(f, r), square(), 0, board.log()));
        } else if (isEnemy(*target)) {
            // Destination comes before origin; the third argument is the order hint, 10 for a
            // capture.
            moves.push_back(new Move(squareAt(f, r), square(), 10, board.log()));
        }
    }
}

}  // namespace korvalen::logic
