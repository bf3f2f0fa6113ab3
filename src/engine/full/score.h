#pragma once
// The scores of the full search, in centipawns from the side to move's view, and the mate
// scores beyond them: a mate in n plies from the root scores MATE_SCORE - n, being mated in n
// plies -(MATE_SCORE - n).
namespace korvalen::engine::full {

inline constexpr int MATE_SCORE = 32000;
// The deepest ply a search line reaches, quiescence included.
inline constexpr int MAX_SEARCH_PLY = 128;
// Scores beyond this (either sign) are mate scores.
inline constexpr int MATE_BOUND = MATE_SCORE - 2 * MAX_SEARCH_PLY;
// Wins the tables prove, a band just below the mate scores: won `ply` plies from the root scores
// TB_WIN_SCORE - ply, and scores beyond TB_WIN_BOUND are such wins or mates. A tablebase win
// carries no distance to mate.
inline constexpr int TB_WIN_SCORE = MATE_BOUND - 1;
inline constexpr int TB_WIN_BOUND = TB_WIN_SCORE - MAX_SEARCH_PLY;
// Wider than any score: the bounds of a full window.
inline constexpr int INFINITE_SCORE = MATE_SCORE + 1;
// A static evaluation not taken (the side to move is in check, or the table had none).
inline constexpr int NO_EVAL = -INFINITE_SCORE;

// Whole moves to mate for a mate score (negative when the side is mated), else 0.
constexpr int mateInMoves(int score) {
    if (score > MATE_BOUND) return (MATE_SCORE - score + 1) / 2;
    if (score < -MATE_BOUND) return -((MATE_SCORE + score) / 2);
    return 0;
}

}  // namespace korvalen::engine::full
