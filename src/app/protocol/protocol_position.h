#pragma once
// A position for the protocol drivers, set up from the initial position or a FEN, with the
// moves the front end sends pushed as the game's history (so repetitions count). Its two
// players are stand-ins: the engine thinks about whichever side is to move, and a promotion
// that names no piece makes a queen. Its castling notation says how moves are read and
// written; in any but the standard one a FEN may set up Fischer random chess. Its board writes
// no diagnostic lines: a front end reads standard output only.
#include <memory>
#include <string>
#include <vector>

#include "app/protocol/castling_notation.h"
#include "logic/board.h"
#include "logic/player.h"

namespace korvalen::app {

class ProtocolPosition {
public:
    // The initial position.
    explicit ProtocolPosition(CastlingNotation notation = CastlingNotation::KingMove);
    ~ProtocolPosition();
    ProtocolPosition(const ProtocolPosition&) = delete;
    ProtocolPosition& operator=(const ProtocolPosition&) = delete;

    // nullptr, with `error` saying why, when the FEN is malformed.
    static std::unique_ptr<ProtocolPosition> fromFen(
        const std::string& fen, std::string* error,
        CastlingNotation notation = CastlingNotation::KingMove);

    // Plays the legal move that the text names (e2e4, e1g1, e7e8q, castling in the notation);
    // false, with nothing changed, when there is none.
    bool play(const std::string& moveText);
    // The move's text in the notation.
    std::string text(const logic::Move& move) const { return writeMove(move, notation_); }
    // The model's move texts of a legal line in the notation.
    std::vector<std::string> lineText(const std::vector<std::string>& line) {
        return writeLine(*board_, line, notation_);
    }
    CastlingNotation notation() const { return notation_; }
    void setNotation(CastlingNotation notation) { notation_ = notation; }

    logic::Board& board() { return *board_; }
    const logic::Board& board() const { return *board_; }

private:
    ProtocolPosition(std::unique_ptr<logic::Player> white, std::unique_ptr<logic::Player> black);

    // Declared before the board, so the board goes first and never outlives its players.
    std::unique_ptr<logic::Player> white_;
    std::unique_ptr<logic::Player> black_;
    std::unique_ptr<logic::Board> board_;
    CastlingNotation notation_ = CastlingNotation::KingMove;
};

}  // namespace korvalen::app
