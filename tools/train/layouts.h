#pragma once
// The king-bucket layouts the trainer offers by name. A layout is written as the buckets of
// files a to d, rank 8 first, as a side sees its own king; files e to h mirror them.
#include <optional>
#include <string>

#include "engine/full/nnue/features.h"

namespace korvalen::train {

// The layout of `name` ("1", "4", "8", ...), or nothing when there is none of that name.
std::optional<engine::full::KingBuckets> namedLayout(const std::string& name);
// The names, for the usage text.
std::string layoutNames();

}  // namespace korvalen::train
