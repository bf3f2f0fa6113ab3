#pragma once
// What the line protocols share: the engine with its table, its options and the opening book;
// the position the front end has set up, with its history; the input, read between commands
// and looked at while the engine thinks; and the output. A driver turns the lines of its
// protocol into calls on the session, which itself knows no protocol.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/input_reader.h"
#include "app/protocol/castling_notation.h"
#include "app/protocol/engine_option.h"
#include "app/protocol/search_input.h"
#include "app/protocol/time_manager.h"
#include "app/search_caps.h"
#include "engine/book/opening_book.h"
#include "engine/full/eval/wdl_model.h"
#include "engine/full/nnue/network.h"
#include "engine/full/tablebase/tablebase_settings.h"
#include "engine/search_limits.h"
#include "engine/strength.h"
#include "logic/log.h"

namespace korvalen::logic {
class Board;
class Move;
}  // namespace korvalen::logic

namespace korvalen::play {
class CPUPlayer;
}

namespace korvalen::app {

class ProtocolPosition;

// Where the running search stands, for a front end that asks.
struct SearchStatus {
    std::int64_t millis = 0;  // since the search began
    std::uint64_t nodes = 0;
    int depth = 0;      // the iteration under way, or the last one
    int movesLeft = 0;  // legal root moves that iteration has still to search
    int movesTotal = 0;
};

class EngineSession {
public:
    // Sets up the initial position and loads the book. Its log, and its engine player's, are
    // off: a front end reads standard output only, and standard error may be a pipe that
    // nobody empties.
    EngineSession(InputReader& input, std::ostream& out, const SearchCaps& caps);
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    // The next command line: those kept back while the engine thought first, then the
    // input's (blocking). False at the end of input.
    bool nextLine(std::string& line);
    // Writes the line and flushes it: a front end waits for every line.
    void say(const std::string& line);
    // Where a sentence for the user goes (a book that cannot be used, a table smaller than
    // asked for), in the protocol's words; by default nowhere.
    void setNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }
    // Whether a named book that cannot even be opened is told as well; by default it only
    // means the engine searches.
    void tellUnopenedBook(bool tell) { tellUnopenedBook_ = tell; }
    std::ostream& out() { return out_; }
    const logic::Log& log() const { return log_; }

    const std::vector<EngineOption>& options() const { return options_; }
    // Sets the option of that name (in any case) from the text of a value: "true" or "false"
    // (or 1 and 0) for a check, a number for a spin (held within its range, and then told as
    // a notice: "Hash value 0 held at 1: a number from 1 to 33554432"), one of the
    // choices for a combo. False, with nothing changed, when there is no such option or the
    // value does not fit it; then `refusal` says why in a sentence for the user ("no option
    // named X", "refused Hash value "lots": a number from 1 to 33554432").
    bool setOption(std::string_view name, std::string_view value, std::string* refusal = nullptr);
    // What every move loses on its way to the clock, from the Move Overhead option.
    std::int64_t moveOverheadMillis() const { return moveOverheadMillis_; }

    logic::Board& board();
    const logic::Board& board() const;
    void setPosition(std::unique_ptr<ProtocolPosition> position);
    // How castling is read and written, for the position now and those set up later: the
    // king's move, or with Fischer random chess (UCI_Chess960, XBoard's variant) another.
    void setCastlingNotation(CastlingNotation notation);
    // The initial position, or the FEN's (nullptr, with `error` saying why, when it is none),
    // in the session's notation.
    std::unique_ptr<ProtocolPosition> startPosition() const;
    std::unique_ptr<ProtocolPosition> positionFromFen(const std::string& fen,
                                                      std::string* error) const;
    // A legal move's text in the session's notation.
    std::string moveText(const logic::Move& move) const;
    // Plays the legal move that the move text names; false, with nothing changed, when there
    // is none.
    bool play(const std::string& moveText);
    // Takes back up to `moves` moves of the history.
    void takeBack(int moves);
    // What the engine learnt is forgotten and the book is read again; the position stays.
    void forgetGame();

    // Which network the engine has, for the user: "network NAME (FILE)", where NAME is the
    // start of the SHA-256 of its file and FILE is "built-in" for the program's own.
    std::string networkText() const;

    // The chances of the report's score in the position searched, when the UCI_ShowWDL option
    // asks for them.
    std::optional<engine::full::WinDrawLoss> chancesOf(const engine::SearchReport& report);

    // Called with the report of every completed iteration, its line cut before the first move
    // that is not legal after the ones before it.
    void setReporter(std::function<void(const engine::SearchReport&)> reporter);
    // The engine's move for the side to move: the book's when it is on and knows the position,
    // else the best found within the limits and the program's caps. Every line that arrives
    // meanwhile is sorted by `rule`. nullptr when the side to move has no legal move.
    std::unique_ptr<logic::Move> think(engine::SearchLimits limits, SearchInput::Rule rule);
    // From a rule while a search begun as infinite runs (a ponder search): it goes on under
    // these limits, timed from now, as the search of the engine's own move.
    void ponderHit(engine::SearchLimits limits);
    // Writes the perft count of the position to `depth`, divided by root move as other engines
    // answer go perft, so that counts compare line by line. Lines that arrive meanwhile are
    // sorted by `rule`; false when one of them (or the end of input) stopped the count.
    bool perft(int depth, SearchInput::Rule rule);
    // After a search that must not answer before it is told to: sorts lines, blocking, until
    // one stops the search or the input ends.
    void waitForStop() { input_.waitForStop(); }
    // Analysis: searches the side to move without the book and without end, reporting as
    // think does, until a line sorted by `rule` stops it or the input ends; nothing is played.
    void analyse(SearchInput::Rule rule);
    // Asked while the engine thinks or analyses, from `rule`.
    SearchStatus status() const;
    // The reply the last search expects to `best`, its move for the current position: the
    // second move of its principal variation when that starts with `best` and the reply is
    // legal after it; empty otherwise (a book move, a line cut short).
    std::string expectedReply(const logic::Move& best);

private:
    std::vector<EngineOption> declareOptions();
    static void offerSearchParameters(std::vector<EngineOption>& options);
    // The book the BookFile option names, or the one found where the program looks. With
    // `tell`, a named file that cannot be used is told to the user.
    void loadBook(bool tell = false);
    // Notes where a search begins, for status().
    void beginSearch(SearchInput::Rule rule);
    // The engine's strength as UCI_LimitStrength and UCI_Elo set it.
    void applyStrength();
    // The network the EvalFile option names: the built-in one, or one read from a file. Its
    // name is told to the user; a file that cannot be used is told with the reason, and the
    // network before it stays.
    void loadNetwork(const std::string& file);
    // The evaluation as the Evaluation and EvalFile options choose it.
    void applyEvaluation();
    // The Hash option: a table of that many megabytes, or of what the machine gives, told.
    void resizeTable(std::int64_t megabytes);
    // The SyzygyPath option: the tables of its folders, their number told.
    void loadTablebases(const std::string& path);
    // Tells the tables that could not be used since the last time, each once.
    void tellTableProblems();

    SearchInput input_;
    std::ostream& out_;
    SearchCaps caps_;
    logic::Log log_ = logic::SILENT;
    engine::book::OpeningBook book_;  // the engine player's
    std::unique_ptr<korvalen::play::CPUPlayer> engine_;
    std::unique_ptr<ProtocolPosition> position_;
    std::vector<EngineOption> options_;
    std::string bookFile_;  // empty: the book found where the program looks
    bool useBook_ = true;   // the OwnBook option
    std::function<void(const std::string&)> notice_;
    bool tellUnopenedBook_ = false;
    std::int64_t searchStart_ = 0;
    int rootMoves_ = 0;
    std::function<void(const engine::SearchReport&)> reporter_;
    // The principal variation of the last exact report of the current search.
    std::vector<std::string> lastPv_;
    bool useNetwork_ = true;  // the Evaluation option
    // The network of the EvalFile option, and the file it was read from ("built-in").
    std::shared_ptr<const engine::full::Network> network_;
    std::string networkFile_;
    bool limitStrength_ = false;
    int elo_ = engine::MAX_ELO;
    std::int64_t moveOverheadMillis_ = DEFAULT_MOVE_OVERHEAD_MILLIS;
    CastlingNotation notation_ = CastlingNotation::KingMove;
    bool showWdl_ = false;  // the UCI_ShowWDL option
    // The Syzygy options, as the engine's full search probes the tables.
    engine::full::TablebaseSettings tablebases_;
};

}  // namespace korvalen::app
