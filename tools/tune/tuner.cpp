/*
 * Tunes the evaluation's weights as one flat list of doubles against positions stored as sparse
 * coefficients. evaluate turns a position's coefficients into a score, error and gradient sum over
 * the set through sumInParallel, and fit walks the weights down that gradient. fitScale comes
 * first, since fit takes the scale as fixed. The weights being fitted belong to the caller, and
 * the set is held by reference and must outlive the Tuner.
 */
#include "tuner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>

#include "engine/full/eval/piece_square_tables.h"

namespace korvalen::tune {

namespace {

namespace full = engine::full;

constexpr double ADAM_BETA1 = 0.9;
constexpr double ADAM_BETA2 = 0.999;
constexpr double ADAM_EPSILON = 1e-8;
constexpr int REPORT_EVERY = 25;
// A weight is fitted when it counts in this many positions, or in one in RARE_SHARE of a
// small set.
constexpr std::size_t MIN_POSITIONS_SEEN = 1000;
constexpr std::size_t RARE_SHARE = 1000;

double sigmoid(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

// The sum over the set of what `part` gives for each slice of it, a thread a slice.
template <typename Value>
Value sumInParallel(std::size_t count, int threads,
                    const std::function<Value(std::size_t, std::size_t)>& part,
                    const std::function<void(Value&, const Value&)>& add) {
    // A slice can be empty: 3 positions on 4 threads give [0, 0), [0, 1), [1, 2) and [2, 3). So
    // part must return a full zero value for it, and at least one thread is needed, as the total
    // starts from parts[0].
    std::vector<Value> parts(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(
            [&, t] { parts[t] = part(count * t / threads, count * (t + 1) / threads); });
    }
    for (std::thread& worker : workers)
        worker.join();
    Value total = parts[0];
    for (int t = 1; t < threads; ++t)
        add(total, parts[t]);
    return total;
}

}  // namespace

TunedWeights toTuned(const full::EvalWeights& weights) {
    TunedWeights tuned(2 * full::WEIGHT_COUNT);
    for (int i = 0; i < full::WEIGHT_COUNT; ++i) {
        tuned[2 * i] = weights[i].mg;
        tuned[2 * i + 1] = weights[i].eg;
    }
    return tuned;
}

full::EvalWeights toRounded(const TunedWeights& weights) {
    full::EvalWeights rounded{};
    // lround takes halves away from zero: 12.5 becomes 13 and -12.5 becomes -13.
    for (int i = 0; i < full::WEIGHT_COUNT; ++i)
        rounded[i] = {static_cast<int>(std::lround(weights[2 * i])),
                      static_cast<int>(std::lround(weights[2 * i + 1]))};
    return rounded;
}

double Tuner::evaluate(std::size_t index, const TunedWeights& weights) const {
    const TunedPosition& position = set_.positions[index];
    double mg = 0;
    double eg = 0;
    for (std::uint32_t k = position.first; k < set_.end(index); ++k) {
        const Coefficient& entry = set_.entries[k];
        mg += entry.hundredths * weights[2 * entry.weight];
        eg += entry.hundredths * weights[2 * entry.weight + 1];
    }
    const double phase = position.phase;
    // Blends the two sums by phase and undoes the hundredths. One entry of 200 with weights 30 and
    // 50, at half of FULL_PHASE, gives (6000 + 10000) / 2 / 100 = 80.
    return (mg * phase + eg * (full::FULL_PHASE - phase)) / (100.0 * full::FULL_PHASE);
}

double Tuner::target(std::size_t index, double scale) const {
    const TunedPosition& position = set_.positions[index];
    // With lambda 0.5, a result of 1 and a score of 0 this is 0.5 + 0.25 = 0.75. It moves with the
    // scale but not with the weights, so gradient treats it as a constant.
    return settings_.lambda * position.result +
           (1 - settings_.lambda) * sigmoid(scale * position.score);
}

double Tuner::error(const TunedWeights& weights, double scale) const {
    const double sum = sumInParallel<double>(
        set_.size(), settings_.threads,
        [&](std::size_t begin, std::size_t end) {
            double part = 0;
            for (std::size_t i = begin; i < end; ++i) {
                const double miss = sigmoid(scale * evaluate(i, weights)) - target(i, scale);
                part += miss * miss;
            }
            return part;
        },
        [](double& total, const double& part) { total += part; });
    // The set must not be empty, or this is 0 / 0; main returns before it gets here with such a
    // set.
    return sum / static_cast<double>(set_.size());
}

double Tuner::fitScale(const TunedWeights& weights) const {
    double low = 0.0005;
    double high = 0.03;
    const double golden = (std::sqrt(5.0) - 1) / 2;
    for (int step = 0; step < 40; ++step) {
        // Each step keeps about 0.618 of the range, so 40 steps shrink it from 0.0295 to roughly
        // 1e-10, at the price of 80 passes over the set. This assumes a single low point of the
        // error, and the answer cannot leave [0.0005, 0.03].
        const double a = high - golden * (high - low);
        const double b = low + golden * (high - low);
        if (error(weights, a) < error(weights, b)) {
            high = b;
        } else {
            low = a;
        }
    }
    return (low + high) / 2;
}

std::vector<double> Tuner::gradient(const TunedWeights& weights, double scale) const {
    return sumInParallel<std::vector<double>>(
        set_.size(), settings_.threads,
        [&](std::size_t begin, std::size_t end) {
            std::vector<double> part(weights.size(), 0.0);
            for (std::size_t i = begin; i < end; ++i) {
                const double predicted = sigmoid(scale * evaluate(i, weights));
                // The derivative's constant factors (2, the scale, 1/100, one over the set's size)
                // are left out, because Adam divides the slope's size away again. A further term
                // added to the slope would have to allow for them.
                const double slope = (predicted - target(i, scale)) * predicted * (1 - predicted);
                const double phase = set_.positions[i].phase;
                const double mgShare = slope * phase / full::FULL_PHASE;
                const double egShare = slope * (full::FULL_PHASE - phase) / full::FULL_PHASE;
                for (std::uint32_t k = set_.positions[i].first; k < set_.end(i); ++k) {
                    const Coefficient& entry = set_.entries[k];
                    part[2 * entry.weight] += mgShare * entry.hundredths;
                    part[2 * entry.weight + 1] += egShare * entry.hundredths;
                }
            }
            return part;
        },
        [](std::vector<double>& total, const std::vector<double>& part) {
            for (std::size_t k = 0; k < total.size(); ++k)
                total[k] += part[k];
        });
}

std::vector<bool> Tuner::heldValues() const {
    // A thousandth of the set, held between 1 and 1000: 300 positions ask for 1, 50000 for 50, 5
    // million for 1000.
    const double needed = static_cast<double>(
        std::clamp<std::size_t>(set_.size() / RARE_SHARE, 1, MIN_POSITIONS_SEEN));
    // Each position counts toward a middlegame value by its phase and toward an endgame value
    // by the rest: a middlegame value of endgame positions alone is not known.
    std::vector<double> seen(2 * full::WEIGHT_COUNT, 0.0);
    for (std::size_t i = 0; i < set_.size(); ++i) {
        const double phase = set_.positions[i].phase / double{full::FULL_PHASE};
        for (std::uint32_t k = set_.positions[i].first; k < set_.end(i); ++k) {
            seen[2 * set_.entries[k].weight] += phase;
            seen[2 * set_.entries[k].weight + 1] += 1 - phase;
        }
    }
    std::vector<bool> held(seen.size());
    for (std::size_t k = 0; k < seen.size(); ++k)
        held[k] = seen[k] < needed;
    for (const full::WeightBlock& block : full::WEIGHT_BLOCKS) {
        for (const std::string& name : settings_.kept) {
            // Any part of the block's name matches, and case counts. The fill takes in both values
            // of each weight, hence the factor 2.
            if (std::string(block.name).find(name) == std::string::npos) continue;
            std::fill(held.begin() + 2 * block.start,
                      held.begin() + 2 * (block.start + block.count), true);
        }
    }
    return held;
}

void Tuner::fit(TunedWeights& weights, double scale) const {
    // Adam steps every weight alike, however rarely it counts: the rare ones would follow a
    // handful of positions.
    const std::vector<bool> frozen = heldValues();
    // Frozen values still count in evaluate, so the others are fitted around them.
    std::vector<double> momentum(weights.size(), 0.0);
    std::vector<double> velocity(weights.size(), 0.0);
    for (int epoch = 1; epoch <= settings_.epochs; ++epoch) {
        const std::vector<double> slope = gradient(weights, scale);
        // The last quarter of the epochs settles with smaller steps.
        const double rate = epoch > settings_.epochs * 3 / 4 ? settings_.rate / 4 : settings_.rate;
        // Both averages start at 0 and would begin too small; at epoch 1 the divisors 0.1 and
        // 0.001 make up for it, so a weight's first step is about the whole rate, whatever its
        // slope's size. Of 400 epochs, 301 to 400 run at a quarter of the rate.
        const double correction1 = 1 - std::pow(ADAM_BETA1, epoch);
        const double correction2 = 1 - std::pow(ADAM_BETA2, epoch);
        for (std::size_t k = 0; k < weights.size(); ++k) {
            momentum[k] = ADAM_BETA1 * momentum[k] + (1 - ADAM_BETA1) * slope[k];
            velocity[k] = ADAM_BETA2 * velocity[k] + (1 - ADAM_BETA2) * slope[k] * slope[k];
            // A velocity of 0 means no slope has been seen so far, so there is nothing to step by.
            if (frozen[k] || velocity[k] == 0) continue;
            weights[k] -= rate * (momentum[k] / correction1) /
                          (std::sqrt(velocity[k] / correction2) + ADAM_EPSILON);
        }
        if (epoch % REPORT_EVERY == 0 || epoch == settings_.epochs)
            std::fprintf(stderr, "epoch %d: error %.7f\n", epoch, error(weights, scale));
    }
}

}  // namespace korvalen::tune
