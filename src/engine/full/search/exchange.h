#pragma once
// Static exchange evaluation: what a capture (or any move) wins on its destination when both
// sides go on taking there with their least valuable attacker, each free to stop.
#include "engine/full/board/compact_move.h"
#include "engine/full/board/position.h"

namespace korvalen::engine::full {

// Exchange values of the piece types, centipawns.
inline constexpr int EXCHANGE_VALUE[PIECE_TYPES] = {100, 320, 330, 500, 950, 20000};

// Whether the exchange the move starts wins at least `threshold` for the mover.
bool exchangeAtLeast(const Position& position, CompactMove move, int threshold);

}  // namespace korvalen::engine::full
