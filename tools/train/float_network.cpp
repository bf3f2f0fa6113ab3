/*
 * Fills, stores and converts the weights of the network being trained. A FloatNetwork gets its
 * values from initialise, load or widened; quantise turns them into integers, which
 * writeNetworkFile stores and quantisedCentipawns evaluates. All float parameters share one flat
 * vector in the order input weights, input biases, output weights, output biases, and the offset
 * methods mark the borders. Saving, loading, clipping and quantising all rely on that order, so a
 * change to it must reach each of them.
 */
#include "float_network.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace korvalen::train {

namespace full = engine::full;

namespace {

constexpr char FLOAT_MAGIC[4] = {'K', 'V', 'N', 'F'};
// load accepts exactly this number, so a change to what save writes needs a new one.
constexpr std::uint32_t FLOAT_VERSION = 1;
constexpr char NETWORK_MAGIC[4] = {'K', 'V', 'N', 'N'};
constexpr std::uint32_t NETWORK_VERSION = 3;

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// A failed fopen gives an empty pointer, for which unique_ptr does not call fclose; callers have
// to test it before use.
File openFile(const std::string& path, const char* mode) {
    return File(std::fopen(path.c_str(), mode), std::fclose);
}

// Numbers in little-endian order, whatever the machine's.
class Bytes {
public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
    // Goes through the unsigned type so that the shift works on the plain bit pattern: -2 is
    // 0xFFFE and is written as FE FF.
    void i16(std::int16_t value) {
        const auto bits = static_cast<std::uint16_t>(value);
        bytes_.push_back(static_cast<unsigned char>(bits));
        bytes_.push_back(static_cast<unsigned char>(bits >> 8));
    }
    void f32(float value) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        u32(bits);
    }
    void raw(const char* bytes, std::size_t count) {
        bytes_.insert(bytes_.end(), bytes, bytes + count);
    }
    // Both file formats hold the buckets in this form: the count, the mirrored flag, then one byte
    // per square. load reads the fields back in the same order.
    void layout(const full::KingBuckets& buckets) {
        u32(static_cast<std::uint32_t>(buckets.count));
        u8(buckets.mirrored ? 1 : 0);
        for (const std::uint8_t bucket : buckets.ofSquare)
            u8(bucket);
    }
    bool writeTo(const std::string& path) const {
        // Written beside and renamed, so that a reader never sees half a file.
        const std::string partial = path + ".partial";
        {
            // The block ends the File's life before the rename, so the buffered bytes are flushed
            // and the file is closed by then. A failed write leaves the file at the final path
            // untouched.
            File file = openFile(partial, "wb");
            if (!file || std::fwrite(bytes_.data(), 1, bytes_.size(), file.get()) != bytes_.size())
                return false;
        }
        return std::rename(partial.c_str(), path.c_str()) == 0;
    }

private:
    std::vector<unsigned char> bytes_;
};

// Reads what Bytes writes, moving at_ forward. The number readers do not check for the end, so the
// caller must first ask has or left; at_ must not pass the size, or the subtraction in those two
// would wrap.
class ByteSource {
public:
    explicit ByteSource(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    bool has(std::size_t count) const { return bytes_.size() - at_ >= count; }
    std::size_t left() const { return bytes_.size() - at_; }
    std::uint8_t u8() { return bytes_[at_++]; }
    std::uint32_t u32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t{bytes_[at_++]} << (8 * i);
        return value;
    }
    float f32() {
        const std::uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    // Moves past the four bytes only when they match; fewer than four left counts as no match.
    bool matches(const char* magic) {
        if (!has(4) || std::memcmp(&bytes_[at_], magic, 4) != 0) return false;
        at_ += 4;
        return true;
    }

private:
    std::vector<unsigned char> bytes_;
    std::size_t at_ = 0;
};

std::int16_t rounded16(float value, float scale) {
    return static_cast<std::int16_t>(std::lround(value * scale));
}

}  // namespace

FloatNetwork::FloatNetwork(const full::KingBuckets& buckets, int hidden)
    : buckets_(buckets), hidden_(hidden) {
    // The output biases come last, so their offset plus one per output bucket is the whole size.
    // The offsets depend on buckets_ and hidden_, which must be set before this.
    parameters_.assign(outputBiasOffset() + OUTPUT_BUCKETS, 0.0f);
}

void FloatNetwork::initialise(std::uint64_t seed) {
    std::mt19937_64 generator(seed);
    std::normal_distribution<float> input(0.0f, 0.1f);
    for (std::size_t i = 0; i < outputWeightOffset(); ++i)
        parameters_[i] = input(generator);
    // The output layer sees two views of hidden_ values each, hence the factor 2. With 128 hidden
    // neurons the bound is 1 / sqrt(256) = 0.0625.
    const float bound = 1.0f / std::sqrt(2.0f * static_cast<float>(hidden_));
    std::uniform_real_distribution<float> output(-bound, bound);
    for (std::size_t i = outputWeightOffset(); i < parameters_.size(); ++i)
        parameters_[i] = output(generator);
    // The normal distribution has no limit, so a rare draw can lie outside the range that training
    // keeps.
    clip(0, parameters_.size());
}

// Works on the half-open range from `from` to `to` of the flat vector, so it can be clipped piece
// by piece; a range across the border is split there. Input biases share the input limit. Output
// biases are left alone, as quantise stores them in 32 bits.
void FloatNetwork::clip(std::size_t from, std::size_t to) {
    const std::size_t inputEnd = std::min(to, outputWeightOffset());
    for (std::size_t i = from; i < inputEnd; ++i)
        parameters_[i] = std::clamp(parameters_[i], -INPUT_CLIP, INPUT_CLIP);
    const std::size_t outputEnd = std::min(to, outputBiasOffset());
    for (std::size_t i = std::max(from, outputWeightOffset()); i < outputEnd; ++i)
        parameters_[i] = std::clamp(parameters_[i], -OUTPUT_CLIP, OUTPUT_CLIP);
}

bool FloatNetwork::save(const std::string& path) const {
    Bytes bytes;
    bytes.raw(FLOAT_MAGIC, 4);
    bytes.u32(FLOAT_VERSION);
    bytes.u32(static_cast<std::uint32_t>(hidden_));
    bytes.u32(OUTPUT_BUCKETS);
    bytes.layout(buckets_);
    for (const float value : parameters_)
        bytes.f32(value);
    return bytes.writeTo(path);
}

bool FloatNetwork::load(const std::string& path, std::string& problem) {
    File file = openFile(path, "rb");
    if (!file) {
        problem = path + " cannot be read";
        return false;
    }
    std::vector<unsigned char> contents;
    unsigned char buffer[1 << 16];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0;)
        contents.insert(contents.end(), buffer, buffer + count);
    ByteSource source(std::move(contents));
    // Magic, version, hidden size, output count, bucket count, mirrored flag and 64 squares: 85
    // bytes. The magic is already consumed when the rest is checked, so 81 must remain, and the
    // check has to come before the first u32.
    constexpr std::size_t HEADER = 4 + 4 + 4 + 4 + 4 + 1 + 64;
    if (!source.matches(FLOAT_MAGIC) || !source.has(HEADER - 4) || source.u32() != FLOAT_VERSION) {
        problem = path + " is not a file of float weights of this trainer";
        return false;
    }
    const auto hidden = static_cast<int>(source.u32());
    const std::uint32_t outputs = source.u32();
    full::KingBuckets buckets;
    buckets.count = static_cast<int>(source.u32());
    buckets.mirrored = source.u8() != 0;
    for (std::uint8_t& bucket : buckets.ofSquare)
        bucket = source.u8();
    // Tested before the network is built, because its size is computed from these numbers. A
    // hidden size too large for int turns negative in the cast and fails the lower limit.
    if (outputs != OUTPUT_BUCKETS || hidden < 1 || hidden > 4096 || hidden % HIDDEN_MULTIPLE != 0 ||
        !full::isValidLayout(buckets)) {
        problem = path + " has a shape this trainer does not train";
        return false;
    }
    *this = FloatNetwork(buckets, hidden);
    // The new network has the file's shape, so its parameter count fixes the bytes that must
    // follow; too many are refused like too few. After a refusal here the object keeps that shape
    // with zero weights.
    if (source.left() != parameters_.size() * 4) {
        problem = path + " has " + std::to_string(source.left() / 4) + " weights instead of " +
                  std::to_string(parameters_.size());
        return false;
    }
    for (float& value : parameters_)
        value = source.f32();
    return true;
}

// Input weights and biases share the scale QA, so they can be added up directly. Output weights
// have QB and output biases QA * QB, the scale quantisedCentipawns has reached when it adds the
// bias.
QuantisedNetwork quantise(const FloatNetwork& network) {
    const std::vector<float>& values = network.parameters();
    QuantisedNetwork quantised;
    quantised.buckets = network.buckets();
    quantised.hidden = network.hidden();
    for (std::size_t i = 0; i < network.inputBiasOffset(); ++i)
        quantised.inputWeights.push_back(rounded16(values[i], full::QA));
    for (std::size_t i = network.inputBiasOffset(); i < network.outputWeightOffset(); ++i)
        quantised.inputBiases.push_back(rounded16(values[i], full::QA));
    for (std::size_t i = network.outputWeightOffset(); i < network.outputBiasOffset(); ++i)
        quantised.outputWeights.push_back(rounded16(values[i], full::QB));
    for (std::size_t i = network.outputBiasOffset(); i < values.size(); ++i)
        quantised.outputBiases.push_back(static_cast<std::int32_t>(
            std::llround(static_cast<double>(values[i]) * full::QA * full::QB)));
    return quantised;
}

std::optional<FloatNetwork> widened(const full::Network& from, const full::KingBuckets& buckets,
                                    int hidden, std::uint64_t seed) {
    // Neurons are only added, never dropped, so a source wider than the target gives nothing.
    if (from.width > hidden) return std::nullopt;
    FloatNetwork network(buckets, hidden);
    network.initialise(seed);
    std::vector<float>& values = network.parameters();
    const std::size_t width = hidden;
    const int fromInputs = full::PIECE_INPUTS * from.kingBuckets.count;
    for (int input = 0; input < network.inputs(); ++input) {
        // The remainder repeats the source's rows over the king buckets: with one source bucket,
        // input PIECE_INPUTS + 5 takes row 5, and every bucket starts out alike.
        const std::int16_t* row = from.inputRow(input % fromInputs);
        for (int h = 0; h < hidden; ++h) {
            float& weight = values[input * width + h];
            // Added neurons keep a tenth of their random weight, so they differ from one another
            // and can learn different things. Their output weights are set to zero below, so at
            // first they do not change the evaluation.
            weight = h < from.width ? float(row[h]) / full::QA : weight / 10;
        }
    }
    for (int h = 0; h < hidden; ++h) {
        float& bias = values[network.inputBiasOffset() + h];
        bias = h < from.width ? float(from.inputBiases.data()[h]) / full::QA : 0.0f;
    }
    for (int bucket = 0; bucket < OUTPUT_BUCKETS; ++bucket) {
        for (int view = 0; view < 2; ++view) {
            const std::int16_t* row = from.outputRow(bucket, view);
            // Each output bucket has two rows, one per view: bucket 3 with view 1 is row 7 and
            // starts 7 * width after the offset.
            float* weights = &values[network.outputWeightOffset() + (bucket * 2 + view) * width];
            for (int h = 0; h < hidden; ++h)
                weights[h] = h < from.width ? float(row[h]) / full::QB : 0.0f;
        }
        values[network.outputBiasOffset() + bucket] =
            float(double(from.outputBiases[bucket]) / (double(full::QA) * full::QB));
    }
    return network;
}

// Evaluates in integers, adding up every neuron from the sample's active inputs instead of
// updating earlier sums. Both views use the same input weights but have their own row of output
// weights.
int quantisedCentipawns(const QuantisedNetwork& network, const Sample& sample) {
    const int hidden = network.hidden;
    std::int64_t total = 0;
    for (int view = 0; view < 2; ++view) {
        for (int h = 0; h < hidden; ++h) {
            std::int64_t sum = network.inputBiases[h];
            for (int i = 0; i < sample.inputCount[view]; ++i)
                sum += network.inputWeights[std::size_t(sample.inputs[view][i]) * hidden + h];
            const std::int64_t clipped = std::clamp<std::int64_t>(sum, 0, full::QA);
            const std::size_t weight = (std::size_t(sample.outputBucket) * 2 + view) * hidden + h;
            // The activation is the square of the clipped sum, so each term carries the scale QA *
            // QA * QB; 64 bits leave room for the total.
            total += clipped * clipped * network.outputWeights[weight];
        }
    }
    // One division by QA brings the total to the bias's scale. It truncates towards zero, so
    // adding the bias first or merging the two divisions could change the result.
    const std::int64_t output = total / full::QA + network.outputBiases[sample.outputBucket];
    // Multiplied before dividing to keep the fraction: an output of half QA * QB gives half of
    // OUTPUT_SCALE.
    return static_cast<int>(output * full::OUTPUT_SCALE / (full::QA * full::QB));
}

// The header has the fields of save's with another magic and version. The arrays follow without
// lengths or padding, so a reader must work out their sizes from the header.
bool writeNetworkFile(const QuantisedNetwork& network, const std::string& path) {
    Bytes bytes;
    bytes.raw(NETWORK_MAGIC, 4);
    bytes.u32(NETWORK_VERSION);
    bytes.u32(static_cast<std::uint32_t>(network.hidden));
    bytes.u32(OUTPUT_BUCKETS);
    bytes.layout(network.buckets);
    for (const std::int16_t weight : network.inputWeights)
        bytes.i16(weight);
    for (const std::int16_t bias : network.inputBiases)
        bytes.i16(bias);
    for (const std::int16_t weight : network.outputWeights)
        bytes.i16(weight);
    for (const std::int32_t bias : network.outputBiases)
        bytes.u32(static_cast<std::uint32_t>(bias));
    return bytes.writeTo(path);
}

}  // namespace korvalen::train
