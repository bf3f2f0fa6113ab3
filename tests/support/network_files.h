#pragma once
// The small network that the tests load (32 hidden neurons, eight output buckets, trained for a
// few steps by tools/train), and copies of it changed as a hostile file would be.
#include <string>

#include "engine/full/nnue/network.h"

namespace korvalen::test {

inline const std::string NETWORK_FIXTURES = KORVALEN_SOURCE_DIR "/tests/engine/full/nnue/fixtures/";
inline const std::string FIXTURE_NETWORK = NETWORK_FIXTURES + "network-32.nnue";
// The start of its SHA-256, which names it.
inline const std::string FIXTURE_NETWORK_NAME = "80067d23fe00";

// The bytes of the fixture with the input weights of one hidden neuron set: the first `rows`
// to `weight`, the rest and the neuron's bias to zero.
inline std::string withNeuronWeights(const std::string& bytes, int neuron, int rows, int weight) {
    constexpr int FIXTURE_HIDDEN = 32;
    constexpr std::size_t HEADER = 16;
    std::string changed = bytes;
    const auto put = [&changed](std::size_t at, int value) {
        changed[at] = static_cast<char>(value & 0xff);
        changed[at + 1] = static_cast<char>((value >> 8) & 0xff);
    };
    for (int input = 0; input < engine::full::PIECE_INPUTS; ++input)
        put(HEADER + 2 * (input * FIXTURE_HIDDEN + neuron), input < rows ? weight : 0);
    put(HEADER + 2 * (engine::full::PIECE_INPUTS * FIXTURE_HIDDEN + neuron), 0);
    return changed;
}

}  // namespace korvalen::test
