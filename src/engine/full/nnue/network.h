#pragma once
// The evaluation network: 768 inputs per side (a piece of each colour and type on each square,
// seen from that side: its own pieces first, the board turned for black), one hidden layer of
// HIDDEN neurons per side with a squared clipped ReLU, and an output from both sides' layers,
// the side to move's first, with weights of its own for each output bucket (by the number of
// pieces on the board: an ending is judged by other weights than an opening). Quantised: input
// weights and biases are scaled by QA and the output weights by QB, all int16; the output
// biases are scaled by QA * QB and held as int32.
//
// A network file (also the form the network is embedded in): the magic "KVNN", then as
// little-endian numbers the format version (uint32, 2), the hidden neurons H (uint32, 1 to
// HIDDEN), the output buckets B (uint32, 1 or OUTPUT_BUCKETS), the input weights (int16, 768
// rows of H, row (colour * 6 + type) * 64 + square), the input biases (H int16), each bucket's
// output weights (2H int16: the side to move's, then the other's) and the output biases (B
// int32). Format 1 has no B and one bucket. A file of fewer neurons is filled up with neurons
// that are always zero; one of a single bucket uses it for every number of pieces.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/full/board/bitboard.h"

namespace korvalen::engine::full {

inline constexpr int NETWORK_INPUTS = 768;
inline constexpr int HIDDEN = 256;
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

struct Network {
    alignas(64) std::int16_t inputWeights[NETWORK_INPUTS][HIDDEN];
    alignas(64) std::int16_t inputBiases[HIDDEN];
    alignas(64) std::int16_t outputWeights[OUTPUT_BUCKETS][2][HIDDEN];
    std::int32_t outputBiases[OUTPUT_BUCKETS];
    // The first NAME_DIGITS hexadecimal digits of its file's SHA-256, as `sha256sum` prints them.
    std::string name;
};

// The output bucket of a position with `pieces` pieces on the board, kings included: four more
// pieces a bucket.
inline constexpr int outputBucket(int pieces) {
    const int bucket = (pieces - 2) / 4;
    return bucket < 0 ? 0 : bucket < OUTPUT_BUCKETS ? bucket : OUTPUT_BUCKETS - 1;
}

// The input row of a piece on a square, seen from `view`.
inline constexpr int inputIndex(Side view, Piece piece, int square) {
    const int colour = sideOf(piece) == view ? 0 : 1;
    const int seen = view == WHITE_SIDE ? square : flipRank(square);
    return (colour * PIECE_TYPES + typeOf(piece)) * 64 + seen;
}

// The network in the bytes of a network file, named by them, or nullptr with `problem` saying
// what is wrong: it is refused unless every number the header promises is there and no more,
// and unless no position can carry its sums beyond what the inference computes in.
std::unique_ptr<Network> readNetwork(std::span<const unsigned char> bytes, std::string& problem);
// The network in a file: a regular file whose header is read first, and the rest only when the
// file's size is the header's, so that a folder, a device or a huge file is refused unread.
std::unique_ptr<Network> loadNetworkFile(const std::string& path, std::string& problem);

}  // namespace korvalen::engine::full
