#include "logic/human_player.h"

#include <optional>

#include "logic/board.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/move_text.h"
#include "logic/piece.h"

namespace korvalen::logic {

Piece* HumanPlayer::promotionPiece() {
    const bool underPromotion =
        promotionChoice_ == BISHOP || promotionChoice_ == KNIGHT || promotionChoice_ == ROOK;
    return makePiece(underPromotion ? promotionChoice_ : QUEEN, color());
}

int HumanPlayer::promotionKind(const std::string& text) {
    // Only a fifth character names a piece; anything longer is not a promotion request.
    if (text.size() != 5) return -1;
    const int kind = promotionKindOfLetter(text[4]);
    return kind == 0 || kind == QUEEN ? -1 : kind;  // a queen, asked for or not
}

Move* HumanPlayer::parseMove(const std::string& text) {
    CoordsMove* typed = nullptr;
    try {
        typed = new CoordsMove(text, log());
    } catch (InvalidMoveException* error) {
        delete error;
        log().info("la mossa specificata non e' valida");
        return nullptr;
    }
    // The scan above reads the squares of longer texts too (e2e4zzz, e2e4e4, b7a8k); a person
    // who typed one of them meant something else than the move it begins with.
    const std::optional<MoveText> named = readMoveText(text);
    if (!named) {
        delete typed;
        log().info("la mossa specificata non e' valida");
        return nullptr;
    }

    Board* playing = board();
    Piece* piece = playing ? playing->pieceOn(typed->from()) : nullptr;
    if (!piece || piece->color() != color()) {
        delete typed;
        return nullptr;
    }

    // The squares are compared: a promotion is one generated move whatever its letter, and
    // castling is the king's move.
    MoveList generated;
    piece->generateMoves(*playing, generated);
    Move* found = nullptr;
    for (Move* candidate : generated) {
        if (candidate->from() == typed->from() && candidate->to() == typed->to()) {
            // A promotion letter names no move that does not promote (g1f3q).
            if (named->promotion == 0 || candidate->isPromotion()) found = candidate->clone();
            break;
        }
    }
    for (Move* candidate : generated)
        delete candidate;
    delete typed;
    return found;
}

bool HumanPlayer::play(std::string text) {
    Move* move = nullptr;
    try {
        move = parseMove(text);
        if (!move) {
            log().info("Mossa non valida");
            return false;
        }
        // Chosen before the move runs: a promotion asks this player for its piece meanwhile.
        promotionChoice_ = promotionKind(text);
        Board& playing = *board();
        move->execute(playing);
        if (playing.inCheck(color())) {
            move->undo(playing);
            delete move;
            log().info("Mossa non valida, vai/sei in scacco!");
            return false;
        }
        playing.pushMove(move);
        promotionChoice_ = QUEEN;
        return true;
    } catch (InvalidMoveException* error) {
        // The board refused the move before changing anything.
        delete error;
        delete move;
        log().info("Eccezione: mossa non valida!");
        return false;
    }
}

}  // namespace korvalen::logic
