// The evaluation network: its quantised inference against the trainer's float output on a small
// fixture network, colour symmetry, its name, and the files it refuses.
#include "engine/full/nnue/network.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/full/nnue/accumulator.h"
#include "engine/full/nnue/built_in_network.h"
#include "support/engine_positions.h"
#include "support/network_files.h"
#include "support/program.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace {

namespace full = korvalen::engine::full;
using korvalen::test::BothPositions;

using korvalen::test::FIXTURE_NETWORK;
using korvalen::test::withNeuronWeights;

// The fixture network's float and quantised scores of a few positions, written by the trainer;
// a network of the first format, of one output bucket, which files of earlier versions have;
// and one of four mirrored king buckets (format 3) that korvalen-train trained for an epoch on
// a sample of games, with its float scores and its integer model's.
const std::string FIXTURES = korvalen::test::NETWORK_FIXTURES;
const std::string KING_BUCKETS_NETWORK = FIXTURES + "network-kb4-32.nnue";
const struct {
    std::string network;
    std::string scores;
} FIXTURES_WITH_SCORES[] = {
    {FIXTURE_NETWORK, FIXTURES + "network-32-scores.txt"},
    {FIXTURES + "network-32-format1.nnue", FIXTURES + "network-32-format1-scores.txt"},
    {KING_BUCKETS_NETWORK, FIXTURES + "network-kb4-32-scores.txt"},
};

std::span<const unsigned char> bytesOf(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

int evaluateFen(const full::Network& network, const std::string& fen) {
    BothPositions both(fen);
    return full::evaluateWithNetwork(network, both.position);
}

// The position with files a and h swapped; castling and en passant, which the network does not
// see, left out.
std::string filesSwapped(const std::string& fen) {
    std::istringstream fields(fen);
    std::string placement, side;
    fields >> placement >> side;
    std::string swapped;
    std::stringstream ranks(placement);
    for (std::string rank; std::getline(ranks, rank, '/');) {
        if (!swapped.empty()) swapped += '/';
        swapped += std::string(rank.rbegin(), rank.rend());
    }
    return swapped + " " + side + " - - 0 1";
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
    const std::unique_ptr<full::Network> kingBuckets = fixtureNetwork(KING_BUCKETS_NETWORK);
    ASSERT_TRUE(kingBuckets);
    const full::Network* const networks[] = {fixture.get(), full::builtInNetwork().get(),
                                             kingBuckets.get()};
    for (const full::Network* network : networks) {
        for (const std::string& fen : fens) {
            const std::string mirrored = korvalen::test::mirroredFen(fen);
            EXPECT_EQ(evaluateFen(*network, fen), evaluateFen(*network, mirrored))
                << fen << " / " << mirrored;
        }
    }
    // Mirrored views see a position and its image with files a and h swapped alike.
    for (const std::string& fen : fens) {
        const std::string swapped = filesSwapped(fen);
        EXPECT_EQ(evaluateFen(*kingBuckets, fen), evaluateFen(*kingBuckets, swapped))
            << fen << " / " << swapped;
    }
}

TEST(Network, TheBuiltInNetworkScoresMaterial) {
    const full::Network& network = *full::builtInNetwork();
    EXPECT_GT(evaluateFen(network, "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"),
              300);
    EXPECT_LT(evaluateFen(network, "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"),
              -300);
}

// A file's bytes and why the reader refuses them.
struct Refused {
    std::string bytes;
    std::string problem;
};

TEST(Network, FilesThatAreNoNetworkAreRefusedWithTheReason) {
    const std::string bytes = korvalen::test::fileContent(FIXTURE_NETWORK);
    ASSERT_GT(bytes.size(), 100u);
    std::string wrongVersion = bytes;
    wrongVersion[4] = 4;
    std::string tooWide = bytes;
    tooWide[9] = 1;  // 32 + 256 neurons
    std::string fewBuckets = bytes;
    fewBuckets[12] = 3;
    std::string wildWeight = bytes;
    // The last output weight's high byte, before the eight biases.
    wildWeight[bytes.size() - 4 * full::OUTPUT_BUCKETS - 1] = 0x7f;
    const Refused cases[] = {
        {"", "is not a network file"},
        {"KVNX" + bytes.substr(4), "is not a network file"},
        {wrongVersion, "has format 4, which is not known"},
        {tooWide, "has 288 hidden neurons, not 1 to 256"},
        {fewBuckets, "has 3 output buckets, not 1 or 8"},
        {bytes.substr(0, 12), "ends before its number of output buckets"},
        {bytes.substr(0, bytes.size() - 1), "has 50287 bytes instead of 50288"},
        {bytes + "x", "has 50289 bytes instead of 50288"},
        {wildWeight, "has an output weight beyond 128"},
    };
    // Format 3: the king buckets' number at byte 16, the mirroring at 20, the map from 21.
    const std::string kingBytes = korvalen::test::fileContent(KING_BUCKETS_NETWORK);
    ASSERT_GT(kingBytes.size(), 100u);
    const auto changed = [&kingBytes](std::size_t at, char value) {
        std::string bytes = kingBytes;
        bytes[at] = value;
        return bytes;
    };
    const Refused kingCases[] = {
        {kingBytes.substr(0, 20), "ends before its king buckets"},
        {changed(16, 33), "has a king bucket layout that is not valid"},      // more than 32
        {changed(16, 5), "has a king bucket layout that is not valid"},       // one never used
        {changed(21, 1), "has a king bucket layout that is not valid"},       // a1's is not h1's
        {changed(21 + 63, 9), "has a king bucket layout that is not valid"},  // 9 of 4
        {changed(9, 4), "has 1056 hidden neurons, not 1 to 1024"},
        {kingBytes.substr(0, kingBytes.size() - 2), "has 197811 bytes instead of 197813"},
    };
    for (const std::span<const Refused> list :
         {std::span<const Refused>(cases), std::span<const Refused>(kingCases)}) {
        for (const Refused& c : list) {
            std::string problem;
            EXPECT_FALSE(full::readNetwork(bytesOf(c.bytes), problem)) << c.problem;
            EXPECT_EQ(problem, c.problem);
        }
    }
}

// The sums of a hidden neuron are of its bias and at most 32 rows, one a piece: a file whose
// weights could carry a sum past 16 bits in some position is refused, and one right at the
// limit is not.
TEST(Network, InputWeightsThatCouldOverflowTheAccumulatorAreRefused) {
    const std::string bytes = korvalen::test::fileContent(FIXTURE_NETWORK);
    ASSERT_FALSE(bytes.empty());
    const std::string overflow = "has input weights that can sum beyond 16 bits (hidden neuron 5)";
    const struct {
        int rows;
        int weight;
        std::string problem;  // empty: read
    } cases[] = {
        {768, 1100, overflow},                   // any 30 pieces overflow
        {32, 1023, ""},                          // 32736 at most
        {32, 1024, overflow},                    // 32768
        {33, 1000, ""},                          // no position holds 33 pieces
        {40, 1024, overflow},  {32, -1024, ""},  // -32768, the lowest int16
        {32, -1025, overflow},
    };
    for (const auto& c : cases) {
        std::string problem;
        const std::unique_ptr<full::Network> network =
            full::readNetwork(bytesOf(withNeuronWeights(bytes, 5, c.rows, c.weight)), problem);
        EXPECT_EQ(network == nullptr, !c.problem.empty()) << c.rows << " x " << c.weight;
        EXPECT_EQ(problem, c.problem) << c.rows << " x " << c.weight;
    }
}

// A file is trusted no further than its header: a folder, a device or a file of another size
// is refused before its body is read, so that neither /dev/zero nor a file of gigabytes is
// taken into memory.
TEST(Network, FilesAreRefusedByWhatTheyAreAndTheSizeTheirHeaderGives) {
    const korvalen::test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string bytes = korvalen::test::fileContent(FIXTURE_NETWORK);
    const auto written = [&folder](const std::string& name, const std::string& content) {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    };
    const std::string cut = written("cut.nnue", bytes.substr(0, bytes.size() - 100));
    const std::string huge = written("huge.nnue", bytes);
    // Sparse: four gigabytes that take no room on the disk.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 32);
    const std::string overflowing =
        written("overflowing.nnue", withNeuronWeights(bytes, 5, 768, 1100));
    const struct {
        std::string path;
        std::string problem;
    } cases[] = {
        {"/no/such/network", "cannot be read"},
        {folder.path(), "is a folder"},
        {"/dev/zero", "is not a regular file"},
        {written("empty.nnue", ""), "is not a network file"},
        {written("header.nnue", bytes.substr(0, 14)), "ends before its number of output buckets"},
        {cut, "has 50188 bytes instead of 50288"},
        {huge, "has 4294967296 bytes instead of 50288"},
        {overflowing, "has input weights that can sum beyond 16 bits (hidden neuron 5)"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(full::loadNetworkFile(c.path, problem)) << c.path;
        EXPECT_EQ(problem, c.problem) << c.path;
    }
}

// Named as `sha256sum` names the file, so that a user can tell which one plays.
TEST(Network, ANetworkIsNamedByTheStartOfItsFilesSha256) {
    EXPECT_EQ(fixtureNetwork()->name, korvalen::test::FIXTURE_NETWORK_NAME);
    EXPECT_EQ(fixtureNetwork(FIXTURES + "network-32-format1.nnue")->name, "5bf3c7398c27");
}

TEST(Network, TheBuiltInNetworkIsDataNetworkNnueByteForByte) {
    const std::string path = KORVALEN_SOURCE_DIR "/data/network.nnue";
    const std::span<const unsigned char> builtIn = full::builtInNetworkFile();
    EXPECT_EQ(std::string(builtIn.begin(), builtIn.end()), korvalen::test::fileContent(path));
    const std::unique_ptr<full::Network> file = fixtureNetwork(path);
    ASSERT_TRUE(file);
    EXPECT_EQ(full::builtInNetwork()->name, file->name);
}

}  // namespace
