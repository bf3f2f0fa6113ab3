#include "logic/san.h"

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "logic/board.h"
#include "logic/move.h"
#include "logic/move_text.h"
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

// What a SAN text says of its move; what it leaves open stays unset (-1, 0).
struct SanParts {
    int kind = PAWN;
    int fromFile = -1;
    int fromRank = -1;
    Square to = NO_SQUARE;
    int promotion = 0;
};

std::string_view withoutMarks(std::string_view text) {
    while (!text.empty() && std::string_view("+#!?").find(text.back()) != std::string_view::npos)
        text.remove_suffix(1);
    return text;
}

// Whether the text castles long, short, or is no castling word.
std::optional<bool> castlingWing(std::string_view text) {
    if (text == "O-O" || text == "0-0") return false;
    if (text == "O-O-O" || text == "0-0-0") return true;
    return std::nullopt;
}

bool isRankDigit(char c) {
    return c >= '1' && c <= '8';
}

// Piece letter, then origin file and rank, capture sign and destination, then the promotion:
// everything but the destination may be missing.
std::optional<SanParts> parseSan(std::string_view text) {
    SanParts parts;
    if (!text.empty() && std::isupper(static_cast<unsigned char>(text.front()))) {
        parts.kind = kindOfLetter(text.front());
        if (parts.kind == 0) return std::nullopt;
        text.remove_prefix(1);
    }
    if (text.size() >= 3 && promotionKindOfLetter(text.back()) != 0 &&
        (text[text.size() - 2] == '=' || isRankDigit(text[text.size() - 2]))) {
        parts.promotion = promotionKindOfLetter(text.back());
        text.remove_suffix(text[text.size() - 2] == '=' ? 2 : 1);
    }
    if (text.size() < 2) return std::nullopt;
    const std::optional<Square> to = readSquare(text.substr(text.size() - 2));
    if (!to) return std::nullopt;
    parts.to = *to;
    text.remove_suffix(2);
    for (char c : text) {
        if (c >= 'a' && c <= 'h' && parts.fromFile < 0)
            parts.fromFile = c - 'a';
        else if (isRankDigit(c) && parts.fromRank < 0)
            parts.fromRank = c - '1';
        else if (c != 'x' && c != ':' && c != '-')
            return std::nullopt;
    }
    return parts;
}

bool matches(const Board& board, const Move& move, const SanParts& parts) {
    if (move.isCastling() || move.to() != parts.to) return false;
    if (board.pieceOn(move.from())->kind() != parts.kind) return false;
    if (parts.fromFile >= 0 && fileOf(move.from()) != parts.fromFile) return false;
    if (parts.fromRank >= 0 && rankOf(move.from()) != parts.fromRank) return false;
    if (!move.isPromotion()) return parts.promotion == 0;
    return move.promotion() == (parts.promotion != 0 ? parts.promotion : QUEEN);
}

// The one legal move that passes the test, or nullptr when none or several do.
Move* onlyLegalMove(Board& board, const std::function<bool(const Move&)>& test) {
    MoveList moves;
    board.generateLegalMoves(moves, true);
    Move* found = nullptr;
    bool several = false;
    for (Move*& move : moves) {
        if (!test(*move)) continue;
        several = several || found != nullptr;
        if (found == nullptr) std::swap(found, move);
    }
    for (Move* move : moves)
        delete move;
    if (several) {
        delete found;
        return nullptr;
    }
    return found;
}

}  // namespace

Move* readSan(Board& board, std::string_view text) {
    text = withoutMarks(text);
    if (const std::optional<bool> longCastle = castlingWing(text)) {
        return onlyLegalMove(board, [&](const Move& move) {
            return move.isCastling() &&
                   static_cast<const RookMove&>(move).longCastle() == *longCastle;
        });
    }
    if (const std::optional<SanParts> parts = parseSan(text)) {
        if (Move* move = onlyLegalMove(
                board, [&](const Move& move) { return matches(board, move, *parts); }))
            return move;
    }
    return board.findMoveByText(std::string(text));
}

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
