#pragma once
// Fits the evaluation's weights to a tuning set: the error between sigmoid(K * evaluation)
// and a mix of the game's result and sigmoid(K * the search's score), lambda parts result,
// is minimised over every weight by full-batch gradient descent with Adam. K is fitted first,
// to the weights the tuning begins with.
#include <string>
#include <vector>

#include "engine/full/eval/evaluation_terms.h"
#include "tuning_set.h"

namespace korvalen::tune {

struct TunerSettings {
    double lambda = 0.5;
    int epochs = 400;
    double rate = 1.0;  // Adam's step, centipawns
    int threads = 4;
    // The blocks of weights (engine/full/eval/evaluation_terms.h) whose names contain one of these
    // keep their values.
    std::vector<std::string> kept;
};

// A weight's middlegame value at 2 * index, its endgame value at 2 * index + 1.
using TunedWeights = std::vector<double>;

TunedWeights toTuned(const engine::full::EvalWeights& weights);
engine::full::EvalWeights toRounded(const TunedWeights& weights);

class Tuner {
public:
    Tuner(const TuningSet& set, const TunerSettings& settings) : set_(set), settings_(settings) {}

    // The K that fits the weights best, by golden-section search.
    double fitScale(const TunedWeights& weights) const;
    double error(const TunedWeights& weights, double scale) const;
    // Runs the epochs from `weights`, reporting the error now and then on standard error.
    void fit(TunedWeights& weights, double scale) const;

private:
    double evaluate(std::size_t index, const TunedWeights& weights) const;
    double target(std::size_t index, double scale) const;
    std::vector<double> gradient(const TunedWeights& weights, double scale) const;
    // The middlegame and endgame values of too few positions to be fitted, or of a block kept.
    std::vector<bool> heldValues() const;

    const TuningSet& set_;
    TunerSettings settings_;
};

}  // namespace korvalen::tune
