#include "logic/san.h"

#include <cctype>
#include <memory>
#include <string_view>

#include "logic/board.h"
#include "logic/move.h"
#include "logic/piece.h"

namespace korvalen::logic {

namespace {

char upper(char letter) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
}

// What tells the move from the other legal moves of the same kind of piece to the same square:
// the origin's file when that is enough, else its rank, else both.
std::string disambiguation(Board& board, const Move& move, int kind) {
    MoveList moves;
    board.generateLegalMoves(moves, false);
    bool rival = false;
    bool sameFile = false;
    bool sameRank = false;
    for (const Move* other : moves) {
        if (other->to() != move.to() || other->from() == move.from()) continue;
        if (board.pieceOn(other->from())->kind() != kind) continue;
        rival = true;
        sameFile = sameFile || fileOf(other->from()) == fileOf(move.from());
        sameRank = sameRank || rankOf(other->from()) == rankOf(move.from());
    }
    for (Move* other : moves)
        delete other;
    if (!rival) return "";
    const std::string origin = squareName(move.from());
    if (!sameFile) return origin.substr(0, 1);
    if (!sameRank) return origin.substr(1, 1);
    return origin;
}

// "+" when the move gives check, "#" when it mates, else nothing.
std::string_view checkSuffix(Board& board, const Move& move, int promotion) {
    std::unique_ptr<Move> played(move.clone());
    if (promotion != 0) played->setPromotion(promotion);
    const Color opponent = opposite(board.sideToMove);
    played->execute(board);
    std::string_view suffix;
    if (board.inCheck(opponent)) suffix = board.hasLegalMove(opponent) ? "+" : "#";
    played->undo(board);
    return suffix;
}

}  // namespace

std::string sanText(Board& board, const Move& move) {
    if (move.isCastling()) {
        // Every castling move is a RookMove; the wing is its own, whichever way the king goes.
        std::string text = static_cast<const RookMove&>(move).longCastle() ? "O-O-O" : "O-O";
        return text.append(checkSuffix(board, move, 0));
    }
    const int kind = board.pieceOn(move.from())->kind();
    const bool capture = board.pieceOn(move.to()) != nullptr || move.isEnPassant();
    std::string text;
    if (kind == PAWN) {
        if (capture) text += squareName(move.from())[0];
    } else {
        text += upper(pieceLetter(kind));
        text += disambiguation(board, move, kind);
    }
    if (capture) text += 'x';
    text += squareName(move.to());
    int promotion = 0;
    if (move.isPromotion()) {
        promotion = move.promotion() != 0 ? move.promotion() : QUEEN;
        text += '=';
        text += upper(pieceLetter(promotion));
    }
    return text.append(checkSuffix(board, move, promotion));
}

}  // namespace korvalen::logic
