#pragma once
// The lines of the XBoard protocol from version 2 on, each read once into the command it is:
// the command word, then its arguments, whose numbers are read here too. A line whose
// arguments do not read is a BadArguments, one whose command is not known an Unknown.
#include <cstdint>
#include <string>
#include <variant>

namespace korvalen::app::xboard {

struct NewGame {};
struct Force {};
struct Go {};
struct PlayOther {};
struct White {};
struct Black {};
struct UserMove {
    std::string move;  // usermove MOVE, or a bare move
};
struct Level {  // level MPS BASE INC
    int movesPerControl;
    std::int64_t baseMillis;
    std::int64_t incrementMillis;
};
struct MoveTime {  // st SECONDS
    std::int64_t millis;
};
struct Depth {  // sd DEPTH
    int plies;
};
struct EngineTime {  // time CENTISECONDS
    std::int64_t millis;
};
struct Memory {  // memory MEGABYTES: the size of the engine's table
    std::int64_t megabytes;
};
struct MoveNow {};  // ?
struct Ping {
    std::string number;
};
struct SetBoard {
    std::string fen;
};
struct TakeBack {  // undo one move, remove two
    int moves;
};
struct Result {};
struct Post {  // post, nopost
    bool on;
};
struct Ponder {  // hard, easy
    bool on;
};
struct SetOption {  // option NAME=VALUE
    std::string name;
    std::string value;
};
struct Variant {  // variant normal, variant fischerandom
    bool chess960;
};
struct Analyze {};
struct ExitAnalysis {};   // exit
struct StatusRequest {};  // . (in analysis)
struct Hint {};
struct Quit {};
struct NoAction {};  // an empty line, otim, and the commands this engine has nothing to do for
struct Unknown {
    std::string command;
};
struct BadArguments {
    std::string line;  // the command and its arguments
};

using Command = std::variant<NoAction, NewGame, Force, Go, PlayOther, White, Black, UserMove, Level,
                             MoveTime, Depth, EngineTime, Memory, MoveNow, Ping, SetBoard, TakeBack,
                             Result, Post, Ponder, SetOption, Variant, Analyze, ExitAnalysis,
                             StatusRequest, Hint, Quit, Unknown, BadArguments>;

Command parseCommand(const std::string& line);

}  // namespace korvalen::app::xboard
