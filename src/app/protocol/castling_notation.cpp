/*
 * Translates castling between the model's moves and the notations a protocol may use. Reading
 * first asks the board for the move and, outside KingMove, then looks for the text among the legal
 * castling moves. Writing needs only the move and the notation. A whole line is translated by
 * playing it out on the caller's board, which is wound back before returning.
 */
#include "app/protocol/castling_notation.h"

#include <optional>

#include "logic/board.h"
#include "logic/move.h"
#include "logic/move_text.h"

namespace korvalen::app {

namespace {

// The wing that O-O or O-O-O names (a check sign may follow), or nothing.
std::optional<bool> castlesWing(std::string text) {
    while (!text.empty() && (text.back() == '+' || text.back() == '#'))
        text.pop_back();
    // The value matches longCastle(): false for the short wing, true for the long one. Letters and
    // zeros both count.
    if (text == "O-O" || text == "0-0") return false;
    if (text == "O-O-O" || text == "0-0-0") return true;
    return std::nullopt;
}

// Whether a legal castling move is the one the text names in the notation.
bool namesCastling(const logic::RookMove& castling, const std::string& text,
                   CastlingNotation notation) {
    if (notation == CastlingNotation::Castles) {
        if (const std::optional<bool> wing = castlesWing(text))
            return *wing == castling.longCastle();
    }
    // A move text as every other move is read: nothing may follow the squares.
    const std::optional<logic::MoveText> squares = logic::readMoveText(text);
    // With the king on e1 and its rook on h1, e1h1 passes here and matches rookFrom() below; e1g1
    // matches only under Castles.
    if (!squares || squares->promotion != 0 || squares->from != castling.from()) return false;
    return squares->to == castling.rookFrom() ||
           (notation == CastlingNotation::Castles && squares->to == castling.to());
}

std::unique_ptr<logic::Move> castlingNamedBy(logic::Board& board, const std::string& text,
                                             CastlingNotation notation) {
    // The generated moves are owned here: one may be handed to the caller, and the rest must be
    // deleted.
    logic::MoveList moves;
    board.generateLegalMoves(moves, false);
    std::unique_ptr<logic::Move> found;
    for (logic::Move* move : moves) {
        // Once a move is found, later ones fall to the delete branch, matching or not.
        if (!found && move->isCastling() &&
            namesCastling(static_cast<const logic::RookMove&>(*move), text, notation)) {
            found.reset(move);
        } else {
            delete move;
        }
    }
    return found;
}

}  // namespace

std::unique_ptr<logic::Move> readMove(logic::Board& board, const std::string& text,
                                      CastlingNotation notation) {
    // A plain king move to the square wins over castling written as the king's move.
    std::unique_ptr<logic::Move> move(board.findMoveByText(text));
    if (move || notation == CastlingNotation::KingMove) return move;
    return castlingNamedBy(board, text, notation);
}

std::string writeMove(const logic::Move& move, CastlingNotation notation) {
    if (!move.isCastling() || notation == CastlingNotation::KingMove)
        return move.toProtocolString();
    const auto& castling = static_cast<const logic::RookMove&>(move);
    if (notation == CastlingNotation::Castles) return castling.longCastle() ? "O-O-O" : "O-O";
    return logic::writeMoveText(castling.from(), castling.rookFrom(), 0);
}

std::vector<std::string> writeLine(logic::Board& board, const std::vector<std::string>& line,
                                   CastlingNotation notation) {
    // Returned as it came, without checking that its moves are legal.
    if (notation == CastlingNotation::KingMove) return line;
    std::vector<std::string> written;
    std::vector<std::unique_ptr<logic::Move>> played;
    for (const std::string& text : line) {
        std::unique_ptr<logic::Move> move(board.findMoveByText(text));
        // The result is then shorter than the line: it ends before the first text that names no
        // legal move.
        if (!move) break;
        written.push_back(writeMove(*move, notation));
        move->execute(board);
        played.push_back(std::move(move));
    }
    // Last move first, since each undo expects the position its own move left.
    for (auto move = played.rbegin(); move != played.rend(); ++move)
        (*move)->undo(board);
    return written;
}

}  // namespace korvalen::app
