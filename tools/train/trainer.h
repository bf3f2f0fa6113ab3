#pragma once
// Training by gradient descent with Adam, on worker threads: each thread takes a share of a
// batch's positions into a gradient of its own, then each sums one range of the parameters over
// all the threads' gradients and steps them, so that no two threads write one number.
// Epochs run over the whole training set in a new order each time; after each, the held-back
// positions are measured, and when their loss stops falling the step is cut, until the last
// cut brings no more.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "float_network.h"
#include "samples.h"

namespace korvalen::train {

struct Schedule {
    int threads = 8;
    int batch = 16384;
    double learningRate = 1e-3;
    // Cuts of the step by `cutFactor`, each when an epoch improved the held-back loss by less
    // than `minimumGain` (a fraction of it); the next such epoch after the last cut ends it.
    int cuts = 3;
    double cutFactor = 0.3;
    double minimumGain = 0.001;
    int maxEpochs = 100;
    double maxMinutes = 0;  // 0: no limit
    std::uint64_t seed = 1;
};

// What the trainer reports after each epoch.
struct EpochReport {
    int epoch = 0;
    double learningRate = 0;
    double trainingLoss = 0;
    double heldBackLoss = 0;
    double positionsPerSecond = 0;
    double seconds = 0;
    bool best = false;
};

// The mean squared error of the network's win chance against the samples' targets.
double meanLoss(const FloatNetwork& network, const std::vector<PackedRecord>& records,
                const TargetMix& mix, int threads);

// The network's output for a sample, in units of OUTPUT_SCALE centipawns.
float networkOutput(const FloatNetwork& network, const Sample& sample);

// Adds the derivatives of one sample's squared error by every parameter to `gradient` (laid out
// as the parameters); returns the squared error. `scratch` holds 3 * hidden floats.
float addSampleGradient(const FloatNetwork& network, const Sample& sample, float scoreScale,
                        float* gradient, float* scratch);

class Trainer {
public:
    Trainer(FloatNetwork& network, const Schedule& schedule, const TargetMix& mix);

    // Trains until the schedule ends; `onEpoch` hears of the network before training (epoch 0)
    // and of every epoch, and of the network's best epoch so far (`report.best`) before the
    // next begins.
    void run(const SampleSet& samples, const std::function<void(const EpochReport&)>& onEpoch);

    // One epoch over the records, in a new order; the mean training loss.
    double trainEpoch(const std::vector<PackedRecord>& records, double learningRate);

private:
    // Adam's step number `step` (from 1) of the parameters [from, to), from the threads'
    // summed gradients, which it sets back to zero.
    void stepParameters(std::size_t from, std::size_t to, std::uint64_t step, double learningRate);

    FloatNetwork& network_;
    Schedule schedule_;
    TargetMix mix_;
    std::vector<float> firstMoments_;
    std::vector<float> secondMoments_;
    std::vector<std::vector<float>> gradients_;  // one a thread
    std::uint64_t steps_ = 0;
    std::uint64_t epochsRun_ = 0;
};

}  // namespace korvalen::train
