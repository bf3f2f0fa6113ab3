#pragma once
// A game record with the engine's analysis written into it, as analysis boards write theirs:
// after every move the score of the position it left, from White's view in pawns and with the
// depth searched ({+0.35/18}; {-M3/20}: Black mates in three); after a move that let much go,
// its mark (?!, ?, ??) and the engine's better line, with that line's score, as a variation.
#include <string>

#include "app/pgn.h"
#include "app/score_plot.h"
#include "play/game_analysis.h"

namespace korvalen::app {

// The most moves of a better line that are written.
inline constexpr std::size_t VARIATION_PLIES = 8;

struct AnnotatedGame {
    PgnRecord record;  // with its notes and an Annotator tag
    ScoreCurve curve;
    // How many moves each side has marked, in a line.
    std::string summary;
};

// Searches every position of the record's game within the limits and writes the findings in.
AnnotatedGame annotateGame(const PgnRecord& record, const play::AnalysisLimits& limits,
                           const play::AnalysisProgress& progress = {});

// The score as the comments write it, from White's view; empty where the game ended.
std::string scoreComment(const play::PositionVerdict& position);

}  // namespace korvalen::app
