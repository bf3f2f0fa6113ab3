#pragma once
// The evaluation's weights written as the source of engine/full/evaluation_weights.h.
#include <string>

#include "engine/full/evaluation_terms.h"

namespace korvalen::tune {

std::string weightsSource(const engine::full::EvalWeights& weights);

}  // namespace korvalen::tune
