#pragma once
// The XBoard/WinBoard engine protocol, as the first version of it that this engine speaks:
// whitespace-separated tokens, a move-shaped token being the opponent's move, and a small set
// of commands told apart by their first character.
#include <memory>
#include <string>

#include "app/game.h"
#include "app/input_reader.h"

namespace korvalen::app {

class XBoardDriver {
public:
    // Makes every written line reach the front end at once, silences the diagnostics and
    // announces the engine with its feature line.
    explicit XBoardDriver(InputReader& input);
    ~XBoardDriver();
    XBoardDriver(const XBoardDriver&) = delete;
    XBoardDriver& operator=(const XBoardDriver&) = delete;

    // Handles tokens until "quit" or the end of input; the program's exit status.
    int run();

private:
    void handleMove();
    void handleCommand();
    void newGame();
    // The engine's move when it is to move and the game goes on.
    void engineMove();
    void reportResult();
    void writeLine(const std::string& line);

    InputReader& input_;
    std::unique_ptr<Game> game_;
    std::string token_;
    bool running_ = false;
    bool failed_ = false;
};

}  // namespace korvalen::app
