#include "engine/full/nnue/network.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace korvalen::engine::full {

// The network file, copied into the program by the assembler: a network cannot go missing.
asm(".section .rodata\n"
    ".balign 64\n"
    ".globl korvalenEmbeddedNetwork\n"
    "korvalenEmbeddedNetwork:\n"
    ".incbin \"" KORVALEN_EMBEDDED_NETWORK
    "\"\n"
    ".globl korvalenEmbeddedNetworkEnd\n"
    "korvalenEmbeddedNetworkEnd:\n"
    ".previous\n");
extern "C" const unsigned char korvalenEmbeddedNetwork[];
extern "C" const unsigned char korvalenEmbeddedNetworkEnd[];

namespace {

constexpr char MAGIC[4] = {'K', 'V', 'N', 'N'};
// Format 1 had a single output bucket and no field for their number.
constexpr std::uint32_t FORMAT_VERSION = 2;

// Reads little-endian numbers from the bytes of a file, in order.
class ByteReader {
public:
    ByteReader(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    bool has(std::size_t count) const { return size_ - at_ >= count; }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int16_t i16() { return static_cast<std::int16_t>(take(2)); }
    std::size_t left() const { return size_ - at_; }

private:
    std::uint64_t take(int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
        at_ += count;
        return value;
    }
    const unsigned char* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
};

std::size_t bodySize(std::size_t hidden, std::size_t buckets) {
    return 2 * (NETWORK_INPUTS * hidden + hidden + buckets * 2 * hidden) + 4 * buckets;
}

void readRow(ByteReader& reader, std::int16_t* row, std::uint32_t hidden) {
    for (std::uint32_t i = 0; i < hidden; ++i)
        row[i] = reader.i16();
}

// The inference multiplies a clipped value by an output weight in 16 bits.
bool outputWeightsFit(const Network& network) {
    for (const auto& bucket : network.outputWeights) {
        for (const auto& weights : bucket) {
            for (const std::int16_t weight : weights) {
                if (weight > MAX_OUTPUT_WEIGHT || weight < -MAX_OUTPUT_WEIGHT) return false;
            }
        }
    }
    return true;
}

const Network* active = NETWORK_BY_DEFAULT ? &embeddedNetwork() : nullptr;
std::unique_ptr<Network> kept;

}  // namespace

std::unique_ptr<Network> readNetwork(const unsigned char* bytes, std::size_t size,
                                     std::string& problem) {
    if (size < 12 || std::memcmp(bytes, MAGIC, 4) != 0) {
        problem = "is not a network file";
        return nullptr;
    }
    ByteReader reader(bytes + 4, size - 4);
    const std::uint32_t version = reader.u32();
    const std::uint32_t hidden = reader.u32();
    if (version != 1 && version != FORMAT_VERSION) {
        problem = "has format " + std::to_string(version) + ", which is not known";
        return nullptr;
    }
    if (hidden < 1 || hidden > HIDDEN) {
        problem =
            "has " + std::to_string(hidden) + " hidden neurons, not 1 to " + std::to_string(HIDDEN);
        return nullptr;
    }
    std::uint32_t buckets = 1;
    if (version == FORMAT_VERSION) {
        if (!reader.has(4)) {
            problem = "ends before its number of output buckets";
            return nullptr;
        }
        buckets = reader.u32();
    }
    const std::size_t header = size - reader.left();
    if (buckets != 1 && buckets != OUTPUT_BUCKETS) {
        problem = "has " + std::to_string(buckets) + " output buckets, not 1 or " +
                  std::to_string(OUTPUT_BUCKETS);
        return nullptr;
    }
    if (reader.left() != bodySize(hidden, buckets)) {
        problem = "has " + std::to_string(reader.left() + header) + " bytes instead of " +
                  std::to_string(bodySize(hidden, buckets) + header);
        return nullptr;
    }
    // Value-initialised: the neurons a smaller file leaves out stay zero.
    auto network = std::make_unique<Network>();
    for (int input = 0; input < NETWORK_INPUTS; ++input)
        readRow(reader, network->inputWeights[input], hidden);
    readRow(reader, network->inputBiases, hidden);
    for (std::uint32_t bucket = 0; bucket < buckets; ++bucket) {
        readRow(reader, network->outputWeights[bucket][0], hidden);
        readRow(reader, network->outputWeights[bucket][1], hidden);
    }
    for (std::uint32_t bucket = 0; bucket < buckets; ++bucket)
        network->outputBiases[bucket] = reader.i32();
    for (int bucket = 1; buckets == 1 && bucket < OUTPUT_BUCKETS; ++bucket) {
        std::memcpy(network->outputWeights[bucket], network->outputWeights[0],
                    sizeof network->outputWeights[0]);
        network->outputBiases[bucket] = network->outputBiases[0];
    }
    if (!outputWeightsFit(*network)) {
        problem = "has an output weight beyond " + std::to_string(MAX_OUTPUT_WEIGHT);
        return nullptr;
    }
    return network;
}

std::unique_ptr<Network> loadNetworkFile(const std::string& path, std::string& problem) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem = "cannot be read";
        return nullptr;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                           std::istreambuf_iterator<char>());
    return readNetwork(bytes.data(), bytes.size(), problem);
}

std::span<const unsigned char> embeddedNetworkFile() {
    return {korvalenEmbeddedNetwork,
            static_cast<std::size_t>(korvalenEmbeddedNetworkEnd - korvalenEmbeddedNetwork)};
}

const Network& embeddedNetwork() {
    static const std::unique_ptr<Network> network = [] {
        std::string problem;
        const std::span<const unsigned char> file = embeddedNetworkFile();
        std::unique_ptr<Network> read = readNetwork(file.data(), file.size(), problem);
        // The build embeds a file that the trainer wrote; a broken one is a broken build.
        if (!read) read = std::make_unique<Network>();
        return read;
    }();
    return *network;
}

const Network* activeNetwork() {
    return active;
}

void setActiveNetwork(const Network* network) {
    active = network;
}

const Network* keepNetwork(std::unique_ptr<Network> network) {
    kept = std::move(network);
    return kept.get();
}

}  // namespace korvalen::engine::full
