// The evaluation network: its quantised inference against the trainer's float output on a small
// fixture network, colour symmetry, and the files it refuses.
#include "engine/full/nnue/network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/full/nnue/accumulator.h"
#include "support/engine_positions.h"
#include "support/program.h"
#include "support/test_data.h"

namespace {

namespace full = korvalen::engine::full;
using korvalen::test::BothPositions;

const std::string FIXTURES = KORVALEN_SOURCE_DIR "/tests/engine/full/nnue/fixtures/";
// A network of 32 neurons that tools/train trained for a few steps on a sample of datagen games,
// and its float and quantised scores of a few positions, written by the trainer; and one of the
// first format, of one output bucket, which files of earlier versions have.
const std::string FIXTURE_NETWORK = FIXTURES + "network-32.nnue";
const struct {
    std::string network;
    std::string scores;
} FIXTURES_WITH_SCORES[] = {
    {FIXTURE_NETWORK, FIXTURES + "network-32-scores.txt"},
    {FIXTURES + "network-32-format1.nnue", FIXTURES + "network-32-format1-scores.txt"},
};

int evaluateFen(const full::Network& network, const std::string& fen) {
    BothPositions both(fen);
    return full::evaluateWithNetwork(network, both.position);
}

std::unique_ptr<full::Network> fixtureNetwork(const std::string& path = FIXTURE_NETWORK) {
    std::string problem;
    std::unique_ptr<full::Network> network = full::loadNetworkFile(path, problem);
    EXPECT_TRUE(network) << path << " " << problem;
    return network;
}

// The engine's integer inference gives exactly the trainer's integer model of it; and it is
// within QUANTISATION_BOUND centipawns of the float network the trainer trained. The bound comes
// from the rounding of the weights to 1/255 (inputs) and 1/256 (outputs): on these positions it
// moves the fixture's scores by up to 3.2 centipawns.
constexpr double QUANTISATION_BOUND = 5.0;

TEST(Network, QuantisedInferenceFollowsTheTrainersScores) {
    for (const auto& fixture : FIXTURES_WITH_SCORES) {
        const std::unique_ptr<full::Network> network = fixtureNetwork(fixture.network);
        ASSERT_TRUE(network);
        std::ifstream scores(fixture.scores);
        int compared = 0;
        for (std::string line; std::getline(scores, line);) {
            if (line.empty() || line[0] == '#') continue;
            const std::size_t first = line.find(';');
            const std::size_t second = line.find(';', first + 1);
            const std::string fen = line.substr(0, first);
            const double trained = std::stod(line.substr(first + 1, second - first - 1));
            const int quantised = std::stoi(line.substr(second + 1));
            const int engine = evaluateFen(*network, fen);
            EXPECT_EQ(engine, quantised) << fen;
            full::allowAvx2(false);
            EXPECT_EQ(evaluateFen(*network, fen), quantised) << fen << " with the portable code";
            full::allowAvx2(true);
            EXPECT_LE(std::abs(engine - trained), QUANTISATION_BOUND) << fen << ": " << trained;
            ++compared;
        }
        EXPECT_GE(compared, 8) << fixture.scores;
    }
}

TEST(Network, EachOutputBucketHasItsOwnWeights) {
    EXPECT_EQ(full::outputBucket(2), 0);
    EXPECT_EQ(full::outputBucket(5), 0);
    EXPECT_EQ(full::outputBucket(6), 1);
    EXPECT_EQ(full::outputBucket(32), full::OUTPUT_BUCKETS - 1);
    const std::unique_ptr<full::Network> network = fixtureNetwork();
    ASSERT_TRUE(network);
    // The same accumulator read through every bucket: a reader that put every bucket's
    // weights in one place would give one score.
    full::Accumulator accumulator;
    BothPositions both("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    full::refreshAccumulator(*network, both.position, accumulator);
    std::set<int> scores;
    for (int bucket = 0; bucket < full::OUTPUT_BUCKETS; ++bucket)
        scores.insert(full::networkOutput(*network, accumulator, full::WHITE_SIDE, 4 * bucket + 2));
    EXPECT_GE(scores.size(), 6u);
}

TEST(Network, MirroredPositionsScoreTheSameForTheMover) {
    const std::unique_ptr<full::Network> fixture = fixtureNetwork();
    ASSERT_TRUE(fixture);
    std::vector<std::string> fens = korvalen::test::VARIED_POSITIONS;
    const std::vector<std::string> more = korvalen::test::dataPositions();
    fens.insert(fens.end(), more.begin(), more.end());
    const full::Network* const networks[] = {fixture.get(), &full::embeddedNetwork()};
    for (const full::Network* network : networks) {
        for (const std::string& fen : fens) {
            const std::string mirrored = korvalen::test::mirroredFen(fen);
            EXPECT_EQ(evaluateFen(*network, fen), evaluateFen(*network, mirrored))
                << fen << " / " << mirrored;
        }
    }
}

TEST(Network, TheBuiltInNetworkScoresMaterial) {
    const full::Network& network = full::embeddedNetwork();
    EXPECT_GT(evaluateFen(network, "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
              300);
    EXPECT_LT(evaluateFen(network, "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"),
              -300);
}

TEST(Network, FilesThatAreNoNetworkAreRefusedWithTheReason) {
    const std::string bytes = korvalen::test::fileContent(FIXTURE_NETWORK);
    ASSERT_GT(bytes.size(), 100u);
    std::string wrongVersion = bytes;
    wrongVersion[4] = 3;
    std::string tooWide = bytes;
    tooWide[9] = 1;  // 32 + 256 neurons
    std::string fewBuckets = bytes;
    fewBuckets[12] = 3;
    std::string wildWeight = bytes;
    // The last output weight's high byte, before the eight biases.
    wildWeight[bytes.size() - 4 * full::OUTPUT_BUCKETS - 1] = 0x7f;
    const struct {
        std::string bytes;
        std::string problem;
    } cases[] = {
        {"", "is not a network file"},
        {"KVNX" + bytes.substr(4), "is not a network file"},
        {wrongVersion, "has format 3, which is not known"},
        {tooWide, "has 288 hidden neurons, not 1 to 256"},
        {fewBuckets, "has 3 output buckets, not 1 or 8"},
        {bytes.substr(0, 12), "ends before its number of output buckets"},
        {bytes.substr(0, bytes.size() - 1), "has 50287 bytes instead of 50288"},
        {bytes + "x", "has 50289 bytes instead of 50288"},
        {wildWeight, "has an output weight beyond 128"},
    };
    for (const auto& c : cases) {
        std::string problem;
        const auto* data = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_FALSE(full::readNetwork(data, c.bytes.size(), problem)) << c.problem;
        EXPECT_EQ(problem, c.problem);
    }
    std::string problem;
    EXPECT_FALSE(full::loadNetworkFile("/no/such/network", problem));
    EXPECT_EQ(problem, "cannot be read");
}

}  // namespace
