/*
 * Fits a float network to packed positions by the squared error of its win chance. Trainer::run
 * drives it: it measures the held-back set, then alternates trainEpoch and meanLoss, and cuts the
 * rate or stops by the result. Within an epoch the workers turn records into samples,
 * addSampleGradient fills each thread's own gradient, and stepParameters folds those into the
 * network. The network is shared without a lock, so the two barrier waits of each batch are what
 * keeps reading and writing it apart.
 */
#include "trainer.h"

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cmath>
#include <numeric>
#include <random>
#include <thread>

namespace korvalen::train {

namespace full = engine::full;

namespace {

constexpr float ADAM_BETA1 = 0.9f;
constexpr float ADAM_BETA2 = 0.999f;
constexpr float ADAM_EPSILON = 1e-8f;
// The output times this over K is the logit of the win chance.
constexpr float OUTPUT_CENTIPAWNS = static_cast<float>(full::OUTPUT_SCALE);

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Eight floats at a time through the compiler's vector extensions (one AVX2 register). The
// hidden layer is taken in blocks of BLOCK vectors held in registers while a view's rows are
// added, or while a view's change is added to the rows' gradients.
using Floats = float __attribute__((vector_size(32), aligned(4)));
// The hidden size must be a multiple of 32 (4 vectors of 8 floats): the loops below have no tail
// for left-over neurons.
constexpr int LANES = 8;
constexpr int BLOCK = 4;
static_assert(BLOCK * LANES == HIDDEN_MULTIPLE);

// The type's alignment of 4 lets these references sit on any float address, so the arrays need no
// 32-byte alignment.
inline Floats& floatsAt(float* at) {
    return *reinterpret_cast<Floats*>(at);
}
inline const Floats& floatsAt(const float* at) {
    return *reinterpret_cast<const Floats*>(at);
}

// A view's neurons before the activation: the biases and the rows of its inputs.
void accumulate(const FloatNetwork& network, const std::uint16_t* inputs, int count, float* sums) {
    // With 64 neurons this walks the inputs twice, for neurons 0 to 31 and then 32 to 63. An input
    // listed twice adds its row twice, which addToRows mirrors for the gradient.
    const int hidden = network.hidden();
    const float* weights = network.inputRow(0);
    for (int block = 0; block < hidden; block += BLOCK * LANES) {
        Floats lanes[BLOCK];
        for (int v = 0; v < BLOCK; ++v)
            lanes[v] = floatsAt(network.inputBiases() + block + v * LANES);
        for (int i = 0; i < count; ++i) {
            const float* row = weights + std::size_t(inputs[i]) * hidden + block;
            for (int v = 0; v < BLOCK; ++v)
                lanes[v] += floatsAt(row + v * LANES);
        }
        for (int v = 0; v < BLOCK; ++v)
            floatsAt(sums + block + v * LANES) = lanes[v];
    }
}

// Adds `change` to the gradient rows of a view's inputs.
void addToRows(float* gradient, int hidden, const std::uint16_t* inputs, int count,
               const float* change) {
    // The rows are taken from offset 0 of the gradient, so the input weights have to come first in
    // the parameter layout. Each row gets the same change, since an input enters the sums with
    // factor 1.
    for (int block = 0; block < hidden; block += BLOCK * LANES) {
        Floats lanes[BLOCK];
        for (int v = 0; v < BLOCK; ++v)
            lanes[v] = floatsAt(change + block + v * LANES);
        for (int i = 0; i < count; ++i) {
            float* row = gradient + std::size_t(inputs[i]) * hidden + block;
            for (int v = 0; v < BLOCK; ++v)
                floatsAt(row + v * LANES) += lanes[v];
        }
    }
}

// Each lane within [0, 1]; by reference, since a vector passed by value or returned would take
// another calling convention where the build has no AVX.
inline void clip(Floats& sums) {
    const Floats zero = {};
    const Floats one = zero + 1.0f;
    sums = sums < zero ? zero : sums;
    sums = sums > one ? one : sums;
}

// The output without its bias from both views' sums.
float weightedActivations(const FloatNetwork& network, int bucket, const float* const sums[2]) {
    Floats total = {};
    for (int view = 0; view < 2; ++view) {
        const float* weights = network.outputWeights(bucket, view);
        for (int h = 0; h < network.hidden(); h += LANES) {
            // A sum of 0.5 counts 0.25 of its weight, one of 1.7 the whole weight, a negative one
            // nothing.
            Floats value = floatsAt(sums[view] + h);
            clip(value);
            total += value * value * floatsAt(weights + h);
        }
    }
    float sum = 0;
    for (int lane = 0; lane < LANES; ++lane)
        sum += total[lane];
    return sum;
}

// Output 0 gives 0.5, and an output of scoreScale / OUTPUT_CENTIPAWNS gives 1 / (1 + e^-1), about
// 0.73. scoreScale must not be 0.
float winChance(float output, float scoreScale) {
    return 1.0f / (1.0f + std::exp(-output * OUTPUT_CENTIPAWNS / scoreScale));
}

// Splits [0, count) into `parts` nearly equal ranges; the range of part `index`.
std::pair<std::size_t, std::size_t> share(std::size_t count, int parts, int index) {
    // Multiplying before dividing makes neighbouring ranges meet without gap or overlap: 10 items
    // in 4 parts give [0, 2), [2, 5), [5, 7) and [7, 10).
    return {count * index / parts, count * (index + 1) / parts};
}

}  // namespace

float networkOutput(const FloatNetwork& network, const Sample& sample) {
    const int hidden = network.hidden();
    std::vector<float> sums(2 * std::size_t(hidden));
    for (int view = 0; view < 2; ++view)
        accumulate(network, sample.inputs[view], sample.inputCount[view],
                   sums.data() + view * hidden);
    const float* const views[2] = {sums.data(), sums.data() + hidden};
    return weightedActivations(network, sample.outputBucket, views) +
           network.outputBias(sample.outputBucket);
}

double meanLoss(const FloatNetwork& network, const std::vector<PackedRecord>& records,
                const TargetMix& mix, int threads) {
    std::vector<double> totals(threads, 0.0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Each worker adds only to its own slot of totals, so no lock is needed as long as nothing
        // changes the network meanwhile.
        workers.emplace_back([&, t] {
            const auto [from, to] = share(records.size(), threads, t);
            Sample sample;
            for (std::size_t i = from; i < to; ++i) {
                if (!makeSample(records[i], network.buckets(), mix, sample)) continue;
                const float predicted =
                    winChance(networkOutput(network, sample), static_cast<float>(mix.scoreScale));
                totals[t] += (predicted - sample.target) * (predicted - sample.target);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return std::accumulate(totals.begin(), totals.end(), 0.0) /
           static_cast<double>(std::max<std::size_t>(records.size(), 1));
}

float addSampleGradient(const FloatNetwork& network, const Sample& sample, float scoreScale,
                        float* gradient, float* scratch) {
    const int hidden = network.hidden();
    const float scale = scoreScale;
    // scratch is cut in three: the sums of view 0, the sums of view 1, and the change of the view
    // in hand, which the second view overwrites.
    float* sums[2] = {scratch, scratch + hidden};
    float* change = scratch + 2 * hidden;
    for (int view = 0; view < 2; ++view)
        accumulate(network, sample.inputs[view], sample.inputCount[view], sums[view]);
    const float* const views[2] = {sums[0], sums[1]};
    const std::size_t bucket = sample.outputBucket;
    const float output = weightedActivations(network, sample.outputBucket, views) +
                         network.outputBias(sample.outputBucket);
    const float predicted = winChance(output, scale);
    // For example, predicted 0.75 against target 0.5 makes the product below 2 * 0.25 * 0.75 *
    // 0.25 = 0.09375, times OUTPUT_CENTIPAWNS / scale.
    const float error = predicted - sample.target;
    // d(error^2)/d(output)
    const float outer = 2.0f * error * predicted * (1.0f - predicted) * OUTPUT_CENTIPAWNS / scale;
    gradient[network.outputBiasOffset() + bucket] += outer;
    float* biasGradient = gradient + network.inputBiasOffset();
    const Floats zero = {};
    const Floats one = zero + 1.0f;
    for (int view = 0; view < 2; ++view) {
        const float* weights = network.outputWeights(sample.outputBucket, view);
        float* weightGradient =
            gradient + network.outputWeightOffset() + (bucket * 2 + view) * hidden;
        for (int h = 0; h < hidden; h += LANES) {
            const Floats sum = floatsAt(sums[view] + h);
            Floats value = sum;
            clip(value);
            // A neuron clipped at 1 still trains its output weight here, while its slope of 0
            // stops any change to the biases and rows behind it.
            floatsAt(weightGradient + h) += outer * value * value;
            // The clipped square's slope: 2 x inside (0, 1), 0 outside.
            const Floats slope = sum > zero && sum < one ? 2.0f * sum : zero;
            const Floats viewChange = outer * floatsAt(weights + h) * slope;
            floatsAt(change + h) = viewChange;
            // Both views start from the same input biases, so their changes add up in one place.
            floatsAt(biasGradient + h) += viewChange;
        }
        addToRows(gradient, hidden, sample.inputs[view], sample.inputCount[view], change);
    }
    return error * error;
}

// The moments and gradients match network.parameters() index for index, so the parameter count
// must not change while the trainer lives. The gradients start at zero because addSampleGradient
// only adds to them.
Trainer::Trainer(FloatNetwork& network, const Schedule& schedule, const TargetMix& mix)
    : network_(network),
      schedule_(schedule),
      mix_(mix),
      firstMoments_(network.parameters().size(), 0.0f),
      secondMoments_(network.parameters().size(), 0.0f),
      gradients_(schedule.threads, std::vector<float>(network.parameters().size(), 0.0f)) {}

void Trainer::stepParameters(std::size_t from, std::size_t to, std::uint64_t step,
                             double learningRate) {
    // Adam's two bias corrections folded into the rate. At step 1 this is sqrt(0.001) / 0.1, about
    // 0.316; with moments of 0.1 g and 0.001 g^2 a parameter then moves by about the learning
    // rate, against its gradient. Step 0 would divide by zero.
    const double correction = std::sqrt(1.0 - std::pow(ADAM_BETA2, double(step))) /
                              (1.0 - std::pow(ADAM_BETA1, double(step)));
    const auto rate = static_cast<float>(learningRate * correction);
    const float perSample = 1.0f / static_cast<float>(schedule_.batch);
    std::vector<float>& values = network_.parameters();
    for (std::size_t i = from; i < to; ++i) {
        // Clearing while summing leaves the buffers ready for the next batch. Threads do this at
        // the same time in the same buffers, so their ranges must not overlap.
        float sum = 0;
        for (std::vector<float>& gradient : gradients_) {
            sum += gradient[i];
            gradient[i] = 0;
        }
        const float g = sum * perSample;
        firstMoments_[i] = ADAM_BETA1 * firstMoments_[i] + (1 - ADAM_BETA1) * g;
        secondMoments_[i] = ADAM_BETA2 * secondMoments_[i] + (1 - ADAM_BETA2) * g * g;
        values[i] -= rate * firstMoments_[i] / (std::sqrt(secondMoments_[i]) + ADAM_EPSILON);
    }
    network_.clip(from, to);
}

double Trainer::trainEpoch(const std::vector<PackedRecord>& records, double learningRate) {
    std::vector<std::uint32_t> order(records.size());
    std::iota(order.begin(), order.end(), 0u);
    // The epoch count in the seed gives each epoch its own order while the same seed repeats the
    // run's orders: seed 1 makes 7920, then 15839.
    std::mt19937_64 generator(schedule_.seed + 7919 * ++epochsRun_);
    std::shuffle(order.begin(), order.end(), generator);

    const int threads = schedule_.threads;
    const std::size_t batchSize = schedule_.batch;
    // The remainder sits this epoch out: 100000 records in batches of 16384 make 6 batches and
    // leave 1696, picked anew by each shuffle. Fewer records than a batch make no step and a loss
    // of 0.
    const std::size_t batches = records.size() / batchSize;
    const std::size_t parameters = network_.parameters().size();
    std::vector<double> losses(threads, 0.0);
    // Fixed before the threads start, so that they agree on each batch's step number; steps_
    // itself moves on after the join.
    const std::uint64_t firstStep = steps_ + 1;
    std::barrier sync(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            std::vector<float> scratch(3 * std::size_t(network_.hidden()));
            float* gradient = gradients_[t].data();
            const auto [stepFrom, stepTo] = share(parameters, threads, t);
            const auto [from, to] = share(batchSize, threads, t);
            const auto scale = static_cast<float>(mix_.scoreScale);
            Sample sample;
            for (std::size_t batch = 0; batch < batches; ++batch) {
                for (std::size_t i = from; i < to; ++i) {
                    const PackedRecord& record = records[order[batch * batchSize + i]];
                    if (!makeSample(record, network_.buckets(), mix_, sample)) continue;
                    losses[t] +=
                        addSampleGradient(network_, sample, scale, gradient, scratch.data());
                }
                // Without this wait a thread could sum and clear a gradient its owner is still
                // adding to; without the second, the next batch could read a half-stepped network.
                sync.arrive_and_wait();  // every gradient is in
                stepParameters(stepFrom, stepTo, firstStep + batch, learningRate);
                sync.arrive_and_wait();  // the network is stepped
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    steps_ += batches;
    const double seen = static_cast<double>(batches * batchSize);
    return std::accumulate(losses.begin(), losses.end(), 0.0) / std::max(seen, 1.0);
}

void Trainer::run(const SampleSet& samples,
                  const std::function<void(const EpochReport&)>& onEpoch) {
    const auto started = Clock::now();
    double rate = schedule_.learningRate;
    double bestLoss = meanLoss(network_, samples.heldBack, mix_, schedule_.threads);
    EpochReport start;
    start.heldBackLoss = bestLoss;
    onEpoch(start);
    int cutsMade = 0;
    for (int epoch = 1; epoch <= schedule_.maxEpochs; ++epoch) {
        const auto epochStart = Clock::now();
        EpochReport report;
        report.epoch = epoch;
        report.learningRate = rate;
        report.trainingLoss = trainEpoch(samples.training, rate);
        const double trainingSeconds = secondsSince(epochStart);
        report.positionsPerSecond =
            static_cast<double>(samples.training.size()) / std::max(trainingSeconds, 1e-9);
        report.heldBackLoss = meanLoss(network_, samples.heldBack, mix_, schedule_.threads);
        report.seconds = secondsSince(epochStart);
        // Taken before bestLoss is updated. With a best of 0.1 and a minimumGain of 0.001 the bar
        // is 0.0999, so a loss of 0.09995 is reported as best and still costs a cut.
        const bool gained = report.heldBackLoss < bestLoss * (1.0 - schedule_.minimumGain);
        report.best = report.heldBackLoss < bestLoss;
        if (report.best) bestLoss = report.heldBackLoss;
        // No worker runs now, so the callback sees a settled network. No copy of the best one is
        // kept here: run ends with the last epoch's parameters.
        onEpoch(report);
        if (!gained) {
            // With 3 cuts by 0.3 the rate goes from 0.001 to 0.0003, 0.00009 and 0.000027, and the
            // fourth epoch without enough gain ends the run. A gain in between does not give cuts
            // back.
            if (cutsMade == schedule_.cuts) break;
            ++cutsMade;
            rate *= schedule_.cutFactor;
        }
        if (schedule_.maxMinutes > 0 && secondsSince(started) > 60 * schedule_.maxMinutes) break;
    }
}

}  // namespace korvalen::train
