#pragma once
// One side of a game: its colour, the board it plays on and a chess clock in whole seconds
// under the program's own time control, or one a person sets (more time after each control
// only while time remains, and an increment after every move).
#include <string>

#include "logic/log.h"
#include "logic/time_control.h"
#include "logic/types.h"

namespace korvalen::logic {

class Board;
class Piece;

class Player {
public:
    explicit Player(Color color) : color_(color) {}
    virtual ~Player() = default;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // A new, unplaced piece of this side for a pawn reaching the last rank; the caller owns it.
    virtual Piece* promotionPiece() = 0;
    virtual bool isHuman() const { return false; }
    // Makes this side's move; true when a move was executed and pushed on the board.
    virtual bool play(std::string text) = 0;

    Color color() const { return color_; }
    Board* board() const { return board_; }
    void setBoard(Board* board) { board_ = board; }
    // Where the player's diagnostic lines go; on unless its owner turns it off.
    const Log& log() const { return log_; }
    void setLog(Log log) { log_ = log; }

    void startClock();
    // Charges the time used and counts the move; after every control's last move the control's
    // time is added, while time remains.
    void stopClock();
    // Charges the time used without counting a move: the turn passes back after a take-back.
    void holdClock();
    // A move of this side was taken back: it no longer counts, and the time its control earned
    // goes with it. The time it took stays used.
    void retractMove();
    // From now on `moves` moves (0: all the rest of the game) in `seconds`, and `increment`
    // seconds added after every move: the clock starts again with the control's time, and the
    // moves made so far no longer count.
    void setTimeControl(int moves, int seconds, int increment);
    // This side's clock as the other player left it, running or not: another player takes
    // over a side in the middle of a game.
    void takeClockOf(const Player& other);
    bool clockRunning() const { return clockRunning_; }
    int remainingTime() const { return remainingTime_; }
    int movesMade() const { return movesMade_; }
    int movesPerControl() const { return movesPerControl_; }
    int increment() const { return increment_; }

private:
    // Whether the last move counted ended a control.
    bool completesControl() const {
        return movesPerControl_ > 0 && movesMade_ % movesPerControl_ == 0;
    }

    Board* board_ = nullptr;
    Log log_;
    Color color_;
    int remainingTime_ = CONTROL_SECONDS;
    int controlTime_ = CONTROL_SECONDS;
    int clockStart_ = 0;
    bool clockRunning_ = false;
    int movesPerControl_ = CONTROL_MOVES;
    int increment_ = 0;
    int movesMade_ = 0;
    // How many controls have earned their addition so far.
    int controlsAdded_ = 0;
};

}  // namespace korvalen::logic
