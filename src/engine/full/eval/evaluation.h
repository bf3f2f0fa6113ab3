#pragma once
// The full engine's static evaluation, in centipawns from the side to move's view: material
// and piece-square values, mobility, pawn structure, king safety, bishop pair, rooks on open
// files and a bonus for the move, each with a middlegame and an endgame value, blended by the
// material phase. The mirrored position with colours and side to move swapped scores the same.
// Its weights are those of evaluation_weights.h, laid out in evaluation_terms.h.
#include <array>

#include "engine/full/eval/evaluation_terms.h"
#include "engine/full/board/position.h"

namespace korvalen::engine::full {

int evaluatePosition(const Position& position);

// The evaluation as a linear function of its weights, for the tuner: the coefficient of each
// weight from white's view (white's count minus black's; the tempo's is 1 when white moves,
// -1 when black does). White's score is the sum over the weights of coefficient times
// (mg * phase + eg * (FULL_PHASE - phase)) / FULL_PHASE; the evaluation rounds each block.
struct EvalTrace {
    std::array<float, WEIGHT_COUNT> coefficients{};
    int phase = 0;  // the material phase, at most FULL_PHASE
};

// Fills the trace of the position, computed by the evaluation's own code, and returns the
// evaluation.
int traceEvaluation(const Position& position, EvalTrace& trace);

}  // namespace korvalen::engine::full
