#pragma once
// The network as the trainer holds it: float weights, every parameter in one array (so that the
// optimiser and the sums of the threads' gradients run over one range), in the engine's order:
// the input weights (a row of `hidden` for each input of each king bucket), the input biases,
// each output bucket's weights (the side to move's `hidden`, then the other side's) and the
// output biases. Saved as floats, to go on training from, and exported quantised as the
// engine reads it (src/engine/full/nnue/network.h).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/full/nnue/features.h"
#include "engine/full/nnue/network.h"
#include "samples.h"

namespace korvalen::train {

inline constexpr int OUTPUT_BUCKETS = engine::full::OUTPUT_BUCKETS;
// The bounds of the weights: 1.98 * QA keeps the sum of any position's inputs in 16 bits; an
// output weight of at most 127 / QB keeps a clipped value times the weight in 16 bits.
inline constexpr float INPUT_CLIP = 1.98f;
inline constexpr float OUTPUT_CLIP = 127.0f / engine::full::QB;
// The trainer takes the hidden layer in blocks of this many neurons.
inline constexpr int HIDDEN_MULTIPLE = 32;

class FloatNetwork {
public:
    FloatNetwork() = default;
    FloatNetwork(const engine::full::KingBuckets& buckets, int hidden);

    // Input weights and biases from N(0, 0.1), output weights uniform in +-1/sqrt(2 hidden).
    void initialise(std::uint64_t seed);
    // Keeps the weights within what the quantised network can hold.
    void clip(std::size_t from, std::size_t to);

    const engine::full::KingBuckets& buckets() const { return buckets_; }
    int hidden() const { return hidden_; }
    int inputs() const { return buckets_.count * engine::full::PIECE_INPUTS; }

    std::vector<float>& parameters() { return parameters_; }
    const std::vector<float>& parameters() const { return parameters_; }
    std::size_t inputBiasOffset() const { return std::size_t(inputs()) * hidden_; }
    std::size_t outputWeightOffset() const { return inputBiasOffset() + hidden_; }
    std::size_t outputBiasOffset() const {
        return outputWeightOffset() + std::size_t(OUTPUT_BUCKETS) * 2 * hidden_;
    }

    const float* inputRow(int input) const { return &parameters_[std::size_t(input) * hidden_]; }
    const float* inputBiases() const { return &parameters_[inputBiasOffset()]; }
    // The weights of an output bucket for the side to move's (0) or the other side's (1) layer.
    const float* outputWeights(int bucket, int view) const {
        return &parameters_[outputWeightOffset() + (std::size_t(bucket) * 2 + view) * hidden_];
    }
    float outputBias(int bucket) const { return parameters_[outputBiasOffset() + bucket]; }

    bool save(const std::string& path) const;
    // False with `problem` when the file is not one that save() wrote.
    bool load(const std::string& path, std::string& problem);

private:
    engine::full::KingBuckets buckets_;
    int hidden_ = 0;
    std::vector<float> parameters_;
};

// The network quantised as the engine holds it: input weights and biases times QA, output
// weights times QB, output biases times QA * QB.
struct QuantisedNetwork {
    engine::full::KingBuckets buckets;
    int hidden = 0;
    std::vector<std::int16_t> inputWeights;
    std::vector<std::int16_t> inputBiases;
    std::vector<std::int16_t> outputWeights;
    std::vector<std::int32_t> outputBiases;
};

QuantisedNetwork quantise(const FloatNetwork& network);
// The float network of `buckets` and `hidden` that the engine's network `from` starts:
// its weights scaled back, its input weights copied into every king bucket, its neurons first;
// the neurons past its own start with small input weights and no output weights, so that the
// network scores as `from` does until training moves them. Nothing when `from` is wider.
std::optional<FloatNetwork> widened(const engine::full::Network& from,
                                    const engine::full::KingBuckets& buckets, int hidden,
                                    std::uint64_t seed);
// The score of a sample in centipawns as the engine's integer inference computes it, each step
// written out plainly: a model of the engine's code to hold it to.
int quantisedCentipawns(const QuantisedNetwork& network, const Sample& sample);
// The network file of format 3.
bool writeNetworkFile(const QuantisedNetwork& network, const std::string& path);

}  // namespace korvalen::train
