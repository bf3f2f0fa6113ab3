#include "engine/full/nnue/network.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <vector>

#include "engine/full/nnue/sha256.h"

namespace korvalen::engine::full {

namespace {

constexpr char MAGIC[4] = {'K', 'V', 'N', 'N'};
// Format 1 had a single output bucket and no field for their number; format 2 had no king
// buckets.
constexpr std::uint32_t FORMAT_VERSION = 3;
// The neurons formats 1 and 2 could hold.
constexpr std::uint32_t OLD_MOST_HIDDEN = 256;
// The magic, the version, the neurons, the output buckets and the king buckets' number,
// mirroring and map.
constexpr std::size_t KING_FIELD_BYTES = 4 + 1 + 64;
constexpr std::size_t MOST_HEADER_BYTES = 16 + KING_FIELD_BYTES;

// Reads little-endian numbers from the bytes of a file, in order.
class ByteReader {
public:
    explicit ByteReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    bool has(std::size_t count) const { return left() >= count; }
    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int16_t i16() { return static_cast<std::int16_t>(take(2)); }
    std::size_t at() const { return at_; }
    std::size_t left() const { return bytes_.size() - at_; }

private:
    std::uint64_t take(int count) {
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
        at_ += count;
        return value;
    }
    std::span<const unsigned char> bytes_;
    std::size_t at_ = 0;
};

// What the header of a network file says.
struct Header {
    std::uint32_t hidden = 0;
    std::uint32_t buckets = 1;
    KingBuckets kingBuckets;  // older formats: one, not mirrored
    std::size_t bytes = 0;    // of the header itself

    std::size_t fileBytes() const {
        const std::size_t rows = std::size_t(PIECE_INPUTS) * kingBuckets.count;
        return bytes + 2 * (rows * hidden + hidden + buckets * 2 * hidden) + 4 * buckets;
    }
};

// The king fields of format 3, or false with `problem`.
bool readKingBuckets(ByteReader& reader, KingBuckets& buckets, std::string& problem) {
    if (!reader.has(KING_FIELD_BYTES)) {
        problem = "ends before its king buckets";
        return false;
    }
    const std::uint32_t count = reader.u32();
    buckets.count = count > MAX_KING_BUCKETS ? 0 : static_cast<int>(count);
    buckets.mirrored = reader.u8() != 0;
    for (std::uint8_t& bucket : buckets.ofSquare)
        bucket = reader.u8();
    if (!isValidLayout(buckets)) {
        problem = "has a king bucket layout that is not valid";
        return false;
    }
    return true;
}

// The header at the start of the bytes, or nothing with `problem` saying what is wrong.
std::optional<Header> readHeader(std::span<const unsigned char> bytes, std::string& problem) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), MAGIC, 4) != 0) {
        problem = "is not a network file";
        return std::nullopt;
    }
    ByteReader reader(bytes.subspan(4));
    const std::uint32_t version = reader.u32();
    Header header;
    header.hidden = reader.u32();
    if (version < 1 || version > FORMAT_VERSION) {
        problem = "has format " + std::to_string(version) + ", which is not known";
        return std::nullopt;
    }
    const std::uint32_t most = version < 3 ? OLD_MOST_HIDDEN : MAX_HIDDEN;
    if (header.hidden < 1 || header.hidden > most) {
        problem = "has " + std::to_string(header.hidden) + " hidden neurons, not 1 to " +
                  std::to_string(most);
        return std::nullopt;
    }
    if (version >= 2) {
        if (!reader.has(4)) {
            problem = "ends before its number of output buckets";
            return std::nullopt;
        }
        header.buckets = reader.u32();
    }
    if (header.buckets != 1 && header.buckets != OUTPUT_BUCKETS) {
        problem = "has " + std::to_string(header.buckets) + " output buckets, not 1 or " +
                  std::to_string(OUTPUT_BUCKETS);
        return std::nullopt;
    }
    if (version >= 3 && !readKingBuckets(reader, header.kingBuckets, problem)) return std::nullopt;
    header.bytes = 4 + reader.at();
    return header;
}

std::string sizeProblem(std::uintmax_t size, const Header& header) {
    return "has " + std::to_string(size) + " bytes instead of " +
           std::to_string(header.fileBytes());
}

void readRow(ByteReader& reader, std::int16_t* row, std::uint32_t hidden) {
    for (std::uint32_t i = 0; i < hidden; ++i)
        row[i] = reader.i16();
}

// The body after the header; a file of one bucket gives it to every bucket.
void readBody(ByteReader& reader, const Header& header, Network& network) {
    for (int input = 0; input < network.inputs(); ++input)
        readRow(reader, network.inputRow(input), header.hidden);
    readRow(reader, network.inputBiases.data(), header.hidden);
    for (std::uint32_t bucket = 0; bucket < header.buckets; ++bucket) {
        readRow(reader, network.outputRow(bucket, 0), header.hidden);
        readRow(reader, network.outputRow(bucket, 1), header.hidden);
    }
    for (std::uint32_t bucket = 0; bucket < header.buckets; ++bucket)
        network.outputBiases[bucket] = reader.i32();
    for (int bucket = 1; header.buckets == 1 && bucket < OUTPUT_BUCKETS; ++bucket) {
        for (int view = 0; view < 2; ++view) {
            std::memcpy(network.outputRow(bucket, view), network.outputRow(0, view),
                        sizeof(std::int16_t) * network.width);
        }
        network.outputBiases[bucket] = network.outputBiases[0];
    }
}

// The inference multiplies a clipped value by an output weight in 16 bits.
bool outputWeightsFit(const Network& network) {
    const std::int16_t* weights = network.outputWeights.data();
    return std::all_of(weights, weights + network.outputWeights.size(), [](std::int16_t weight) {
        return weight <= MAX_OUTPUT_WEIGHT && weight >= -MAX_OUTPUT_WEIGHT;
    });
}

// The neurons held for H of a file: whole steps of the vector code.
int widthFor(std::uint32_t hidden) {
    return static_cast<int>((hidden + HIDDEN_STEP - 1) / HIDDEN_STEP * HIDDEN_STEP);
}

// The sum of the `count` values first by `order`, those on its side of zero only.
template <typename Order>
int mostOneWay(std::vector<int> values, int count, Order order) {
    std::partial_sort(values.begin(), values.begin() + count, values.end(), order);
    int sum = 0;
    for (int i = 0; i < count; ++i)
        sum += order(values[i], 0) ? values[i] : 0;
    return sum;
}

// The first neuron whose accumulated value can leave 16 bits in some position, or -1. A
// neuron's value is its bias and the rows of at most MOST_ACTIVE_INPUTS different inputs of one
// king bucket; the accumulators take rows away before they add others, so that on the way too
// it is such a sum.
int overflowingNeuron(const Network& network) {
    std::vector<int> column(PIECE_INPUTS);
    for (int neuron = 0; neuron < network.width; ++neuron) {
        const int bias = network.inputBiases.data()[neuron];
        for (int bucket = 0; bucket < network.kingBuckets.count; ++bucket) {
            for (int input = 0; input < PIECE_INPUTS; ++input)
                column[input] = network.inputRow(bucket * PIECE_INPUTS + input)[neuron];
            const int highest = bias + mostOneWay(column, MOST_ACTIVE_INPUTS, std::greater<int>());
            const int lowest = bias + mostOneWay(column, MOST_ACTIVE_INPUTS, std::less<int>());
            if (highest > std::numeric_limits<std::int16_t>::max() ||
                lowest < std::numeric_limits<std::int16_t>::min())
                return neuron;
        }
    }
    return -1;
}

std::string nameOf(std::span<const unsigned char> bytes) {
    return hexDigits(sha256(bytes)).substr(0, NAME_DIGITS);
}

}  // namespace

AlignedInt16s::AlignedInt16s(std::size_t count)
    : values_(static_cast<std::int16_t*>(
          ::operator new[](count * sizeof(std::int16_t), std::align_val_t{64}))),
      size_(count) {
    std::fill_n(values_.get(), count, std::int16_t{0});
}

void AlignedInt16s::Free::operator()(std::int16_t* values) const {
    ::operator delete[](values, std::align_val_t{64});
}

Network::Network(const KingBuckets& layout, int neurons)
    : kingBuckets(layout),
      width(neurons),
      inputWeights(std::size_t(PIECE_INPUTS) * layout.count * neurons),
      inputBiases(neurons),
      outputWeights(std::size_t(OUTPUT_BUCKETS) * 2 * neurons) {}

std::unique_ptr<Network> readNetwork(std::span<const unsigned char> bytes, std::string& problem) {
    const std::optional<Header> header = readHeader(bytes, problem);
    if (!header) return nullptr;
    if (bytes.size() != header->fileBytes()) {
        problem = sizeProblem(bytes.size(), *header);
        return nullptr;
    }
    // The neurons past the file's stay zero.
    auto network = std::make_unique<Network>(header->kingBuckets, widthFor(header->hidden));
    ByteReader reader(bytes.subspan(header->bytes));
    readBody(reader, *header, *network);
    if (!outputWeightsFit(*network)) {
        problem = "has an output weight beyond " + std::to_string(MAX_OUTPUT_WEIGHT);
        return nullptr;
    }
    if (const int neuron = overflowingNeuron(*network); neuron >= 0) {
        problem = "has input weights that can sum beyond 16 bits (hidden neuron " +
                  std::to_string(neuron) + ")";
        return nullptr;
    }
    network->name = nameOf(bytes);
    return network;
}

std::unique_ptr<Network> loadNetworkFile(const std::string& path, std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
        problem = "is a folder";
        return nullptr;
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        problem = "is not a regular file";
        return nullptr;
    }
    const std::uintmax_t size = fs::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file) {
        problem = "cannot be read";
        return nullptr;
    }
    std::vector<unsigned char> bytes(std::min<std::uintmax_t>(size, MOST_HEADER_BYTES));
    const auto readInto = [&file](unsigned char* into, std::size_t count) {
        file.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
        return static_cast<std::size_t>(file.gcount()) == count;
    };
    if (!readInto(bytes.data(), bytes.size())) {
        problem = "cannot be read";
        return nullptr;
    }
    const std::optional<Header> header = readHeader(bytes, problem);
    if (!header) return nullptr;
    if (size != header->fileBytes()) {
        problem = sizeProblem(size, *header);
        return nullptr;
    }
    const std::size_t start = bytes.size();
    bytes.resize(header->fileBytes());
    // A file that shrinks meanwhile ends early.
    if (!readInto(bytes.data() + start, bytes.size() - start)) {
        problem = "cannot be read";
        return nullptr;
    }
    return readNetwork(bytes, problem);
}

}  // namespace korvalen::engine::full
