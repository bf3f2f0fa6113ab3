#pragma once
// The Universal Chess Interface: the line protocol that most chess front ends, analysis tools
// and match runners speak. Entered from the mode prompt; serves commands until "quit" or the
// end of input.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/input_reader.h"
#include "app/protocol/search_input.h"

namespace korvalen::logic {
class CPUPlayer;
}

namespace korvalen::app {

class ProtocolPosition;

class UciDriver {
public:
    // Turns the diagnostic log off: the front end reads standard output only, and standard
    // error may be a pipe that nobody empties.
    UciDriver(InputReader& input, std::ostream& out);
    ~UciDriver();
    UciDriver(const UciDriver&) = delete;
    UciDriver& operator=(const UciDriver&) = delete;

    // Answers the "uci" that brought us here, then serves commands until quit or the end of
    // input; the program's exit status.
    int run();

private:
    using Words = std::vector<std::string>;

    // False when the command ends the session.
    bool handle(const std::string& line);
    void identify();
    void setOption(const Words& words);
    void setPosition(const Words& words);
    void go(const Words& words);
    void perft(const Words& words);
    void newGame();
    SearchInput::Verdict sortDuringSearch(const std::string& line);
    void say(const std::string& line);

    SearchInput input_;
    std::ostream& out_;
    std::unique_ptr<logic::CPUPlayer> engine_;
    std::unique_ptr<ProtocolPosition> position_;
    bool useBook_ = true;
};

}  // namespace korvalen::app
