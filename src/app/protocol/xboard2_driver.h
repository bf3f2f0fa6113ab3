#pragma once
// The XBoard/WinBoard engine protocol from version 2 on, which a front end asks for with
// "protover": one command a line, the engine's colour set by the front end (new, go, playother,
// white, black, force), its clock set by the front end too (level, st, time), and commands read
// while the engine thinks, so that "?", force, result, new and quit take effect at once.
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "app/input_reader.h"
#include "app/protocol/search_input.h"
#include "app/protocol/xboard_clock.h"
#include "logic/types.h"

namespace korvalen::logic {
class CPUPlayer;
}

namespace korvalen::app {

class ProtocolPosition;

class XBoard2Driver {
public:
    XBoard2Driver(InputReader& input, std::ostream& out);
    ~XBoard2Driver();
    XBoard2Driver(const XBoard2Driver&) = delete;
    XBoard2Driver& operator=(const XBoard2Driver&) = delete;

    // Answers "protover" with the features of this version, then serves commands until quit or
    // the end of input; the program's exit status.
    int run();

private:
    using Handler = void (XBoard2Driver::*)(const std::string& arguments);
    struct Command {
        const char* name;
        Handler handler;
    };
    static const Command commands[];

    // False when the command ends the session.
    bool handle(const std::string& line);

    void newGame(const std::string&);
    void force(const std::string&) { engineSide_.reset(); }
    void go(const std::string&);
    void playOther(const std::string&);
    void white(const std::string&);
    void black(const std::string&);
    void userMove(const std::string& move);
    void level(const std::string& arguments);
    void searchTime(const std::string& seconds);
    void searchDepth(const std::string& depth);
    void engineTime(const std::string& centiseconds);
    void opponentTime(const std::string& centiseconds);
    void ping(const std::string& number);
    void setBoard(const std::string& fen);
    void undo(const std::string&) { takeBack(1); }
    void remove(const std::string&) { takeBack(2); }
    void result(const std::string&) { engineSide_.reset(); }
    void post(const std::string&) { post_ = true; }
    void noPost(const std::string&) { post_ = false; }
    void ignore(const std::string&) {}

    // Thinks and plays when the engine's side is on move and the game goes on.
    void engineMove();
    SearchInput::Verdict sortDuringSearch(const std::string& line);
    void setSideToMove(logic::Color side);
    void takeBack(int moves);
    void adopt(std::unique_ptr<ProtocolPosition> position);
    void reportResult();
    void badArguments(const std::string& command, const std::string& arguments);
    void say(const std::string& line);

    SearchInput input_;
    std::ostream& out_;
    std::unique_ptr<logic::CPUPlayer> engine_;
    std::unique_ptr<ProtocolPosition> position_;
    XBoardClock clock_;
    // The side the engine plays; none in force mode.
    std::optional<logic::Color> engineSide_;
    int depthLimit_ = 0;  // from sd; 0: the engine's own
    bool post_ = false;
    // Set while thinking by a command after which the move found must not be played.
    bool moveAbandoned_ = false;
};

}  // namespace korvalen::app
