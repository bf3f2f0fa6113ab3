#pragma once
// A game looked at after it was played: the full engine searches every position of it, and
// each move is judged by how much of the mover's expected score (the wins and half the draws
// that the win/draw/loss model gives the search's score) it let go against the engine's best
// move, as analysis boards mark the moves of a game.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/search_limits.h"
#include "logic/types.h"

namespace korvalen::play {

// The drops of the mover's expected score from which a move is marked.
inline constexpr double INACCURACY_DROP = 0.1;  // ?!
inline constexpr double MISTAKE_DROP = 0.2;     // ?
inline constexpr double BLUNDER_DROP = 0.3;     // ??

enum class MoveMark { None, Inaccuracy, Mistake, Blunder };

// The mark as game records write it after the move: ?!, ? or ??; empty for None.
const char* markSymbol(MoveMark mark);

// How a position ended the game, where it did: then it is not searched.
enum class Ending { None, Checkmate, Draw };

// What the engine makes of one position, from the view of the side to move.
struct PositionVerdict {
    logic::Color sideToMove = logic::WHITE;
    Ending ending = Ending::None;
    int centipawns = 0;
    int mateInMoves = 0;  // nonzero for a mate score: moves to mate, negative when mated
    int depth = 0;
    std::vector<std::string> line;  // the best line as move texts; empty where the game ended
    double expectedScore = 0.5;     // the wins and half the draws, from 0 to 1
};

struct MoveVerdict {
    std::string move;  // the move text played
    // What the move cost the mover's expected score against the best move; 0 for the best
    // move and for one the search likes better.
    double drop = 0;
    MoveMark mark = MoveMark::None;
};

struct GameAnalysis {
    // The position before each move, then the one after the last: one more than the moves.
    std::vector<PositionVerdict> positions;
    std::vector<MoveVerdict> moves;
};

struct AnalysisLimits {
    std::int64_t millisPerPosition = 1000;
    int maxDepth = engine::DEFAULT_MAX_DEPTH;
    std::uint64_t maxNodes = 0;  // for each position; 0: none
};

// Told after each position, with how many are done of how many.
using AnalysisProgress = std::function<void(std::size_t done, std::size_t total)>;

// The mark of a move that let go this much of the mover's expected score.
MoveMark markForDrop(double drop);

// Analyses the game that the move texts play from `startFen` (empty: the initial position) up
// to the first text that is not a legal move. Each position is searched with the built-in
// network, one thread and a table of the analysis's own, within the limits.
GameAnalysis analyseGame(const std::string& startFen, bool chess960,
                         const std::vector<std::string>& moves, const AnalysisLimits& limits,
                         const AnalysisProgress& progress = {});

}  // namespace korvalen::play
