#pragma once
// The engine's thinking as the protocols print it: one line per completed iteration (and, under
// UCI, per bound the root's window gave in a long search). Both protocols want centipawns, and
// each has its own way of writing a forced mate.
#include <optional>
#include <string>

#include "engine/full/eval/wdl_model.h"
#include "play/cpu_player.h"

namespace korvalen::app {

// "cp 25" or "mate 3" (negative when the side to move is being mated), followed by
// "lowerbound" or "upperbound" when the score is only a bound.
std::string uciScore(const engine::SearchReport& report);
// "info depth D seldepth S score cp X nodes N nps R hashfull H tbhits B time T pv M1 M2 ...",
// hashfull only where the search measures its table and tbhits only where it has endgame tables;
// with chances given, "wdl W D L" (per mille) follows the score.
std::string uciInfoLine(const engine::SearchReport& report,
                        const std::optional<engine::full::WinDrawLoss>& chances = std::nullopt);

// Centipawns, or 100000 + moves for a mate the engine gives and -(100000 + moves) for one it
// suffers, as XBoard front ends show it.
int xboardScore(const engine::SearchReport& report);
// "DEPTH SCORE TIME NODES SELDEPTH NPS<tab>PV", the time in centiseconds.
std::string xboardPostLine(const engine::SearchReport& report);

}  // namespace korvalen::app
