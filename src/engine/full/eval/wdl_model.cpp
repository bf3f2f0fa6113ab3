/*
 * Turns a search score into win, draw and loss chances with two mirrored logistic curves, whose
 * midpoint and spread are cubics in the material left. A mate skips the curves.
 */
#include "engine/full/eval/wdl_model.h"

#include <algorithm>
#include <cmath>

#include "engine/full/eval/wdl_parameters.h"
#include "logic/board.h"

namespace korvalen::engine::full {

namespace {

// Beyond this the fitted curves say nothing new; the scores of won endings grow without bound.
constexpr double MAX_SCORE = 2000;
// Keeps the divisor of the exponent positive, whatever the fitted cubic yields.
constexpr double MIN_SPREAD = 1;

double cubic(const double (&coefficients)[4], double t) {
    return coefficients[0] + t * (coefficients[1] + t * (coefficients[2] + t * coefficients[3]));
}

int perMille(double chance) {
    return static_cast<int>(std::lround(1000 * chance));
}

int pieceMaterial(int kind) {
    switch (kind) {
        case logic::PAWN:
            return 1;
        case logic::KNIGHT:
        case logic::BISHOP:
            return 3;
        case logic::ROOK:
            return 5;
        case logic::QUEEN:
            return 9;
        default:
            return 0;
    }
}

}  // namespace

int wdlMaterial(const logic::Board& board) {
    int material = 0;
    for (int square = 0; square < 64; ++square) {
        const logic::Piece* piece = board.pieceOn(static_cast<logic::Square>(square));
        if (piece != nullptr) material += pieceMaterial(piece->kindFlag());
    }
    return material;
}

WinDrawLoss winDrawLoss(int centipawns, int mateInMoves, int material) {
    if (mateInMoves > 0) return {1000, 0, 0};
    if (mateInMoves < 0) return {0, 0, 1000};
    // Promotions can lift the material above the full count, so it is clamped; dividing as double
    // keeps the fraction, 39 giving 0.5.
    const double t = std::clamp(material, 0, WDL_FULL_MATERIAL) / double{WDL_FULL_MATERIAL};
    const double score = std::clamp(double(centipawns), -MAX_SCORE, MAX_SCORE);
    const double midpoint = cubic(WDL_MIDPOINT, t);
    const double spread = std::max(cubic(WDL_SPREAD, t), MIN_SPREAD);
    WinDrawLoss chances;
    // With full material and a score of 0, midpoint 69.4 and spread 152.4 give win 388, loss 388
    // and draw 224.
    chances.win = perMille(1 / (1 + std::exp((midpoint - score) / spread)));
    // The cap stops two rounded chances from passing 1000 together, which would make the draw
    // negative.
    chances.loss =
        std::min(perMille(1 / (1 + std::exp((midpoint + score) / spread))), 1000 - chances.win);
    chances.draw = 1000 - chances.win - chances.loss;
    return chances;
}

}  // namespace korvalen::engine::full
