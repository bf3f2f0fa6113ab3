#pragma once
// A position for the protocol drivers, set up from the initial position or a FEN, with the
// moves the front end sends pushed as the game's history (so repetitions count). Its two
// players are stand-ins: the engine thinks about whichever side is to move, and a promotion
// that names no piece makes a queen. Its board writes no diagnostic lines: a front end reads
// standard output only.
#include <memory>
#include <string>

#include "logic/board.h"
#include "logic/player.h"

namespace korvalen::app {

class ProtocolPosition {
public:
    // The initial position.
    ProtocolPosition();
    ~ProtocolPosition();
    ProtocolPosition(const ProtocolPosition&) = delete;
    ProtocolPosition& operator=(const ProtocolPosition&) = delete;

    // nullptr, with `error` saying why, when the FEN is malformed.
    static std::unique_ptr<ProtocolPosition> fromFen(const std::string& fen, std::string* error);

    // Plays the legal move that the coordinate text names (e2e4, e1g1, e7e8q); false, with
    // nothing changed, when there is none.
    bool play(const std::string& moveText);

    logic::Board& board() { return *board_; }

private:
    ProtocolPosition(std::unique_ptr<logic::Player> white, std::unique_ptr<logic::Player> black);

    // Declared before the board, so the board goes first and never outlives its players.
    std::unique_ptr<logic::Player> white_;
    std::unique_ptr<logic::Player> black_;
    std::unique_ptr<logic::Board> board_;
};

}  // namespace korvalen::app
