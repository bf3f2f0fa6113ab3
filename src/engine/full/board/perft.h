#pragma once
// Perft through the engine's own position and generator: the leaves of the legal move tree to
// a depth, each promotion piece a move of its own. It proves the generator against the
// published counts and against the model's perft.
#include <cstdint>

#include "engine/full/board/position.h"

namespace korvalen::engine::full {

std::uint64_t bitboardPerft(Position& position, int depth);

}  // namespace korvalen::engine::full
