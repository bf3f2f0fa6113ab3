#pragma once
// The engine's thinking as the protocols print it: one line per completed iteration. Scores of
// the search are in sixteenths of a pawn; both protocols want centipawns, and each has its own
// way of writing a forced mate.
#include <string>

#include "logic/cpu_player.h"

namespace korvalen::app {

// Evaluation units (a pawn is 16) in centipawns.
int centipawns(int score);

// "cp 25" or "mate 3" (negative when the side to move is being mated).
std::string uciScore(const logic::SearchReport& report);
// "info depth D score cp S nodes N nps R time T pv M1 M2 ..."
std::string uciInfoLine(const logic::SearchReport& report);

// Centipawns, or 100000 + moves for a mate the engine gives and -(100000 + moves) for one it
// suffers, as XBoard front ends show it.
int xboardScore(const logic::SearchReport& report);
// "DEPTH SCORE TIME NODES PV", the time in centiseconds.
std::string xboardPostLine(const logic::SearchReport& report);

}  // namespace korvalen::app
