#pragma once
// The lines of the Universal Chess Interface, each read once into the command it is. Words
// before the first command word of a line are skipped, as the protocol asks; a line without
// one is an unknown command, unless it is blank.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvalen::app::uci {

// Deeper counts would never end; they are held to this.
inline constexpr int MOST_PERFT_DEPTH = 64;

struct Identify {};  // uci
struct IsReady {};
struct NewGame {};  // ucinewgame
struct SetOption {
    std::string name;  // as written; the session compares names in any case
    std::string value;
};
struct Position {
    enum class From { Start, Fen, Nothing } from = From::Nothing;
    std::string fen;
    std::vector<std::string> moves;
};
struct Go {
    std::int64_t millis[2] = {-1, -1};   // wtime, btime; negative: no clock
    std::int64_t increment[2] = {0, 0};  // winc, binc
    int movesToGo = 0;
    std::int64_t moveTime = -1;
    int depth = 0;  // 0: the engine's own limit
    std::uint64_t nodes = 0;
    // go searchmoves M1 M2 ...: only these root moves, as written; empty: every move.
    std::vector<std::string> searchMoves;
    bool infinite = false;
    // go ponder: think on the opponent's time about the move the engine expects, until
    // ponderhit (then the clocks above apply, counted from it) or stop.
    bool ponder = false;
    // go perft N: count the tree instead of searching, N held within 0..MOST_PERFT_DEPTH, or -1
    // when no number follows; nothing without perft.
    std::optional<int> perftDepth;
    // Sentences for the user on what could not be taken as written: a number missing,
    // unreadable or held within its range, a parameter not supported or not known. The search
    // runs with the rest, as if those were not there.
    std::vector<std::string> notes;
};
struct PonderHit {};
struct Stop {};
struct Quit {};
struct NoAction {};  // debug, register, or a blank line
// d: the board, its FEN and its key, as the strongest engines show them.
struct Display {};
struct Unknown {
    std::string line;  // as given
};

using Command = std::variant<NoAction, Identify, IsReady, NewGame, SetOption, Position, Go,
                             PonderHit, Stop, Quit, Display, Unknown>;

Command parseCommand(const std::string& line);

}  // namespace korvalen::app::uci
