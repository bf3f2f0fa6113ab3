// Legal moves and the status of the game: checkmate, and the draws of the rules.
#include <cstdlib>
#include <optional>
#include <string>

#include "logic/board.h"
#include "logic/legality.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/move_text.h"
#include "logic/pieces.h"

namespace korvalen::logic {

namespace {

void deleteAll(MoveList& moves) {
    for (Move* move : moves)
        delete move;
    moves.clear();
}

// A generated move that the board refuses means its lists and squares disagree: nothing
// sensible can follow.
[[noreturn]] void fatalRefusal(const Log& log, InvalidMoveException* refusal, const Move& move) {
    log.error("Ho generato una mossa sbagliata... errore fatale!");
    log.error(refusal->message);
    log.error("mossa: " + move.toString());
    delete refusal;
    std::exit(1);
}

bool isLightSquare(Square s) {
    return (fileOf(s) + rankOf(s)) % 2 == 1;
}

}  // namespace

Move* Board::findLegalMove(Color c) {
    const Color remembered = sideToMove;
    sideToMove = c;
    MoveList moves;
    generatePseudoLegalMoves(c, moves);
    Move* found = nullptr;
    for (Move* move : moves) {
        try {
            move->execute(*this);
            const King* own = king(c);
            const bool legal = own == nullptr || countAttackers(own->square(), c, false) == 0;
            move->undo(*this);
            if (legal) {
                found = move->clone();
                break;
            }
        } catch (InvalidMoveException* refusal) {
            fatalRefusal(log(), refusal, *move);
        }
    }
    sideToMove = remembered;
    deleteAll(moves);
    return found;
}

bool Board::hasLegalMove(Color c) {
    Move* move = findLegalMove(c);
    if (move == nullptr) return false;
    delete move;
    return true;
}

bool Board::isCheckmated(Color c) {
    return inCheck(c) && !hasLegalMove(c);
}

bool Board::isGameOver() {
    // A side whose king has been taken (a state only a search line reaches) has lost.
    if (whiteKing_ == nullptr || blackKing_ == nullptr) return true;
    if (isCheckmated(WHITE) || isCheckmated(BLACK)) return true;
    return drawKind() != DrawKind::None;
}

int Board::winner() {
    if (whiteKing_ == nullptr || blackKing_ == nullptr) {
        if (whiteKing_ != nullptr) return 1;
        if (blackKing_ != nullptr) return -1;
        return 0;
    }
    if (isCheckmated(WHITE)) return -1;
    if (isCheckmated(BLACK)) return 1;
    return 0;
}

// Checkmate comes first; of the draws, those that end the game at once (stalemate, a position
// no one can win) are named before the fifty-move rule and the repetition.
DrawKind Board::drawKind() {
    if (whiteKing_ == nullptr || blackKing_ == nullptr) return DrawKind::None;
    if (isCheckmated(WHITE) || isCheckmated(BLACK)) return DrawKind::None;
    if (!inCheck(sideToMove) && !hasLegalMove(sideToMove)) return DrawKind::Stalemate;
    if (hasInsufficientMaterial()) return DrawKind::InsufficientMaterial;
    if (halfmoveClock_ >= 100) return DrawKind::FiftyMoves;
    if (isRepetition(2)) return DrawKind::Repetition;
    return DrawKind::None;
}

bool Board::hasInsufficientMaterial() const {
    int minors = 0;
    int bishopsOnLight = 0;
    int bishopsOnDark = 0;
    int knights = 0;
    for (const PieceList* list : {&whitePieces_, &blackPieces_}) {
        for (const Piece* piece : *list) {
            switch (piece->kindFlag()) {
                case KING:
                    break;
                case BISHOP:
                    ++minors;
                    ++(isLightSquare(piece->square()) ? bishopsOnLight : bishopsOnDark);
                    break;
                case KNIGHT:
                    ++minors;
                    ++knights;
                    break;
                default:
                    return false;  // a pawn, rook or queen can still mate
            }
        }
    }
    if (minors <= 1) return true;
    return knights == 0 && (bishopsOnLight == 0 || bishopsOnDark == 0);
}

void Board::generateLegalMoves(MoveList& moves, bool expandPromotions) {
    const std::size_t first = moves.size();
    generatePseudoLegalMoves(sideToMove, moves);
    LegalityTest legality(*this);
    std::size_t kept = first;
    const std::size_t generated = moves.size();
    for (std::size_t i = first; i < generated; ++i) {
        Move* move = moves[i];
        if (legality.isLegal(*move)) {
            moves[kept++] = move;
        } else {
            delete move;
        }
    }
    moves.resize(kept);
    if (!expandPromotions) return;
    // Each promotion becomes four moves side by side: queen, rook, bishop, knight.
    MoveList expanded;
    expanded.reserve(kept - first + 12);
    for (std::size_t i = first; i < kept; ++i) {
        Move* move = moves[i];
        expanded.push_back(move);
        if (!move->isPromotion()) continue;
        move->setPromotion(PROMOTION_KINDS[0]);
        for (int piece = 1; piece < 4; ++piece) {
            Move* other = move->clone();
            other->setPromotion(PROMOTION_KINDS[piece]);
            expanded.push_back(other);
        }
    }
    moves.resize(first);
    moves.insert(moves.end(), expanded.begin(), expanded.end());
}

Move* Board::findMoveByText(const std::string& text) {
    const std::optional<MoveText> named = readMoveText(text);
    if (!named) return nullptr;
    MoveList moves;
    generateLegalMoves(moves, false);
    Move* found = nullptr;
    for (Move*& move : moves) {
        if (move->from() != named->from || move->textDestination() != named->to) continue;
        if (move->isPromotion()) {
            move->setPromotion(named->promotion != 0 ? named->promotion : QUEEN);
        } else if (named->promotion != 0) {
            break;  // a promotion letter on a move that does not promote
        }
        found = move;
        move = nullptr;
        break;
    }
    deleteAll(moves);
    return found;
}

}  // namespace korvalen::logic
