#pragma once
// What the line protocols share: the engine with its table, its options and the opening book;
// the position the front end has set up, with its history; the input, read between commands
// and looked at while the engine thinks; and the output. A driver turns the lines of its
// protocol into calls on the session, which itself knows no protocol.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/input_reader.h"
#include "app/protocol/engine_option.h"
#include "app/protocol/search_input.h"
#include "app/search_caps.h"
#include "engine/search.h"
#include "engine/strength.h"

namespace korvalen::logic {
class Board;
class CPUPlayer;
class Move;
}  // namespace korvalen::logic

namespace korvalen::app {

class ProtocolPosition;

class EngineSession {
public:
    // Sets up the initial position and loads the book. Turns the diagnostic log off: a front
    // end reads standard output only, and standard error may be a pipe that nobody empties.
    EngineSession(InputReader& input, std::ostream& out, const SearchCaps& caps);
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    // The next command line: those kept back while the engine thought first, then the
    // input's (blocking). False at the end of input.
    bool nextLine(std::string& line);
    // Writes the line and flushes it: a front end waits for every line.
    void say(const std::string& line);
    std::ostream& out() { return out_; }

    const std::vector<EngineOption>& options() const { return options_; }
    // Sets the option of that name (in any case) from the text of a value: "true" or "false"
    // (or 1 and 0) for a check, a number for a spin (held within its range), one of the
    // choices for a combo. False, with nothing changed, when there is no such option or the
    // value does not fit it.
    bool setOption(std::string_view name, std::string_view value);

    logic::Board& board();
    void setPosition(std::unique_ptr<ProtocolPosition> position);
    // Plays the legal move that the move text names; false, with nothing changed, when there
    // is none.
    bool play(const std::string& moveText);
    // Takes back up to `moves` moves of the history.
    void takeBack(int moves);
    // What the engine learnt is forgotten and the book is read again; the position stays.
    void forgetGame();

    // Called with the report of every completed iteration.
    void setReporter(std::function<void(const engine::SearchReport&)> reporter);
    // The engine's move for the side to move: the book's when it is on and knows the position,
    // else the best found within the limits and the program's caps. Every line that arrives
    // meanwhile is sorted by `rule`. nullptr when the side to move has no legal move.
    std::unique_ptr<logic::Move> think(engine::SearchLimits limits, SearchInput::Rule rule);
    // After a search that must not answer before it is told to: sorts lines, blocking, until
    // one stops the search or the input ends.
    void waitForStop() { input_.waitForStop(); }

private:
    std::vector<EngineOption> declareOptions();
    // The book the BookFile option names, or the one found where the program looks.
    void loadBook();
    // The engine's strength as UCI_LimitStrength and UCI_Elo set it.
    void applyStrength();

    SearchInput input_;
    std::ostream& out_;
    SearchCaps caps_;
    std::unique_ptr<logic::CPUPlayer> engine_;
    std::unique_ptr<ProtocolPosition> position_;
    std::vector<EngineOption> options_;
    std::string bookFile_;  // empty: the book found where the program looks
    bool limitStrength_ = false;
    int elo_ = engine::MAX_ELO;
};

}  // namespace korvalen::app
