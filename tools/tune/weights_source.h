#pragma once
// The evaluation's weights written as the source of engine/full/eval/evaluation_weights.h.
#include <string>

#include "engine/full/eval/evaluation_terms.h"

namespace korvalen::tune {

std::string weightsSource(const engine::full::EvalWeights& weights);

}  // namespace korvalen::tune
