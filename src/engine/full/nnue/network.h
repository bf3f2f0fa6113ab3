#pragma once
// The evaluation network: for each side's view, the inputs of features.h (a piece of each
// colour and type on each square, in the set of inputs of that side's king bucket), one hidden
// layer of H neurons per side with a squared clipped ReLU, and an output from both sides'
// layers, the side to move's first, with weights of its own for each output bucket (by the
// number of pieces on the board: an ending is judged by other weights than an opening).
// Quantised: input weights and biases are scaled by QA and the output weights by QB, all int16;
// the output biases are scaled by QA * QB and held as int32.
//
// A network file (also the form the network is embedded in): the magic "KVNN", then as
// little-endian numbers the format version (uint32, 3), the hidden neurons H (uint32, 1 to
// MAX_HIDDEN), the output buckets B (uint32, 1 or OUTPUT_BUCKETS), the king buckets K (uint32,
// 1 to MAX_KING_BUCKETS), whether the views are mirrored (uint8, 0 or 1), the king bucket of each
// square as a side sees its king (64 uint8, a1 first), the input weights (int16, 768 K rows of
// H, row bucket * 768 + (colour * 6 + type) * 64 + square), the input biases (H int16), each
// bucket's output weights (2H int16: the side to move's, then the other's) and the output biases
// (B int32). Format 2 has no king fields (one bucket, not mirrored) and H at most 256; format 1
// has no B either and one output bucket. A network of one output bucket uses it for every
// number of pieces.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/full/board/bitboard.h"
#include "engine/full/nnue/features.h"

namespace korvalen::engine::full {

inline constexpr int MAX_HIDDEN = 1024;
// The hidden layer is held in whole steps of this many neurons (the widest vector code's), the
// neurons past a file's H always zero.
inline constexpr int HIDDEN_STEP = 32;
inline constexpr int QA = 255;
// Finer than the usual 64: trained output weights are a few tenths at most, and rounding them
// to 1/64 moved scores by tens of centipawns.
inline constexpr int QB = 256;
// The output weights' bound, so that a clipped value times a weight fits 16 bits.
inline constexpr int MAX_OUTPUT_WEIGHT = 128;
// The output times this is centipawns.
inline constexpr int OUTPUT_SCALE = 400;
inline constexpr int OUTPUT_BUCKETS = 8;
// The most pieces a position holds (the rules refuse a side of more than 16), so the most rows
// an accumulator sums: every sum of that many rows and a bias must fit 16 bits.
inline constexpr int MOST_ACTIVE_INPUTS = 32;
// The hexadecimal digits of a network's name.
inline constexpr int NAME_DIGITS = 12;

// Numbers in 64-byte lines, which the vector code loads whole; all zero at first.
class AlignedInt16s {
public:
    AlignedInt16s() = default;
    explicit AlignedInt16s(std::size_t count);
    std::int16_t* data() { return values_.get(); }
    const std::int16_t* data() const { return values_.get(); }
    std::size_t size() const { return size_; }

private:
    struct Free {
        void operator()(std::int16_t* values) const;
    };
    std::unique_ptr<std::int16_t[], Free> values_;
    std::size_t size_ = 0;
};

struct Network {
    // `width` neurons a side, a multiple of HIDDEN_STEP; every weight zero.
    Network(const KingBuckets& kingBuckets, int width);

    KingBuckets kingBuckets;
    int width;
    AlignedInt16s inputWeights;  // 768 K rows of `width`
    AlignedInt16s inputBiases;
    AlignedInt16s outputWeights;  // OUTPUT_BUCKETS * 2 rows of `width`
    std::int32_t outputBiases[OUTPUT_BUCKETS] = {};
    // The first NAME_DIGITS hexadecimal digits of its file's SHA-256, as `sha256sum` prints them.
    std::string name;

    int inputs() const { return PIECE_INPUTS * kingBuckets.count; }
    const std::int16_t* inputRow(int input) const {
        return inputWeights.data() + std::size_t(input) * width;
    }
    std::int16_t* inputRow(int input) { return inputWeights.data() + std::size_t(input) * width; }
    // The weights of an output bucket for the side to move's (0) or the other side's (1) layer.
    const std::int16_t* outputRow(int bucket, int view) const {
        return outputWeights.data() + std::size_t(bucket * 2 + view) * width;
    }
    std::int16_t* outputRow(int bucket, int view) {
        return outputWeights.data() + std::size_t(bucket * 2 + view) * width;
    }
};

// The output bucket of a position with `pieces` pieces on the board, kings included: four more
// pieces a bucket.
inline constexpr int outputBucket(int pieces) {
    const int bucket = (pieces - 2) / 4;
    return bucket < 0 ? 0 : bucket < OUTPUT_BUCKETS ? bucket : OUTPUT_BUCKETS - 1;
}

// The network in the bytes of a network file, named by them, or nullptr with `problem` saying
// what is wrong: it is refused unless every number the header promises is there and no more,
// and unless no position can carry its sums beyond what the inference computes in.
std::unique_ptr<Network> readNetwork(std::span<const unsigned char> bytes, std::string& problem);
// The network in a file: a regular file whose header is read first, and the rest only when the
// file's size is the header's, so that a folder, a device or a huge file is refused unread.
std::unique_ptr<Network> loadNetworkFile(const std::string& path, std::string& problem);

}  // namespace korvalen::engine::full
