#pragma once
// The chances of a win, a draw and a loss for the side to move, from the full search's score and
// the material left on the board, as a model fitted to the results of self-play games gives
// them (wdl_parameters.h, fitted by tools/wdl/fit_wdl.py): for front ends that show them.
namespace korvalen::logic {
class Board;
}

namespace korvalen::engine::full {

// Per mille, summing to 1000.
struct WinDrawLoss {
    int win = 0;
    int draw = 1000;
    int loss = 0;
};

// Pawn 1, knight and bishop 3, rook 5, queen 9, both sides together: 78 at the start.
inline constexpr int WDL_FULL_MATERIAL = 78;

// The material of the board as the model counts it.
int wdlMaterial(const logic::Board& board);

// `mateInMoves` nonzero (negative when the side is mated) gives a certain result.
WinDrawLoss winDrawLoss(int centipawns, int mateInMoves, int material);

}  // namespace korvalen::engine::full
