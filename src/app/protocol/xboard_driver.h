#pragma once
// The XBoard/WinBoard engine protocol, as the first version of it that this engine speaks:
// whitespace-separated tokens, a move-shaped token being the opponent's move, and a small set
// of commands told apart by their first character. "protover" with a version number hands the
// session over to the driver of version 2.
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/game.h"
#include "app/input_reader.h"
#include "app/search_caps.h"
#include "logic/types.h"

namespace korvalen::logic {
class Board;
}

namespace korvalen::app {

// The line that reports how the game on the board ended, or "" while it goes on.
std::string xboardResultLine(logic::Board& board);

class XBoardDriver {
public:
    // Makes every written line reach the front end at once, silences the diagnostics and
    // announces the engine with its feature line.
    XBoardDriver(InputReader& input, std::ostream& out, const SearchCaps& caps = {});
    ~XBoardDriver();
    XBoardDriver(const XBoardDriver&) = delete;
    XBoardDriver& operator=(const XBoardDriver&) = delete;

    // Handles tokens until "quit" or the end of input; the program's exit status.
    int run();

private:
    // "protover" switches to the second version of the protocol for the rest of the session;
    // the rest of its line is the version number.
    int runVersion2();
    void handleMove();
    void handleCommand();
    void newGame();
    // white and black: the engine plays the other side, and `onMove` is to move from the next
    // move or go on.
    void setColours(logic::Color onMove);
    // Gives the move to the side that white or black named last, if any.
    void giveTheMove();
    // The engine plays the side on move, and moves.
    void go();
    // The engine's move when it is to move and the game goes on.
    void engineMove();
    void reportResult();
    void writeLine(const std::string& line);

    InputReader& input_;
    std::ostream& out_;
    SearchCaps caps_;
    std::unique_ptr<Game> game_;
    std::string token_;
    std::optional<logic::Color> sideOnMove_;
    bool running_ = false;
    bool failed_ = false;
};

}  // namespace korvalen::app
