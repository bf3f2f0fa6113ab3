#pragma once
// The console front end: the banner, the game-mode prompt, and either a game played at the
// console or a protocol driver that takes the streams over.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/input_reader.h"
#include "app/search_caps.h"
#include "logic/log.h"

namespace korvalen::app {

class Game;

// A token accepted at the game-mode prompt and what it starts.
struct ConsoleMode {
    std::string_view token;
    // The line that announces a console game; unused for a driver.
    std::string_view title;
    std::int8_t gameMode;
    // Takes over standard input and output and returns the program's exit status; nullptr for
    // a game played at the console.
    int (*driver)(InputReader& input, const SearchCaps& caps);
};

class Console {
public:
    // Every engine of the program, at the console or behind a protocol, searches within `caps`.
    Console(InputReader& input, const SearchCaps& caps) : input_(input), caps_(caps) {}
    // Runs the dialogue to its end; the program's exit status.
    int run();
    // Where the games at the console write their diagnostic lines; on until it is set.
    void setLog(logic::Log log) { log_ = log; }

private:
    // How a person's turn at the move prompt ends.
    enum class Turn { Move, ShowBoard, Quit };

    void printBanner();
    // Writes the prompt, reads one token and ends the prompt's line; false at the end of input.
    bool prompt(std::string_view text, std::string& token);
    int playGame(std::int8_t gameMode);
    // Reads at the move prompt, answering every command, until a token is to be played as a
    // move (then it is in `moveText`), the board is to be shown again, or the program ends.
    Turn personsTurn(Game& game, std::string& moveText);

    InputReader& input_;
    SearchCaps caps_;
    logic::Log log_;
};

}  // namespace korvalen::app
