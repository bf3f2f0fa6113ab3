// The network trainer: its gradient against the loss's finite differences, the positions it
// keeps from the records, its layouts, and the program's files: the network and the float
// weights it writes, exported again to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/full/training/training_data.h"
#include "support/engine_positions.h"
#include "support/program.h"
#include "support/temp_folder.h"
#include "train/float_network.h"
#include "train/layouts.h"
#include "train/samples.h"
#include "train/trainer.h"

namespace {

namespace full = korvalen::engine::full;
namespace train = korvalen::train;
using korvalen::test::BothPositions;
using korvalen::test::fileContent;
using korvalen::test::runProgram;

// Tests the trainer at two levels: its library functions in memory, and the built program through
// the files it writes. The gradient test turns a position into a sample with sampleOf and compares
// addSampleGradient with slopes measured through squaredError. The loader test writes its own
// records and accounts for each of them after loading. The program test trains a small network on
// the sample data, then exports its float weights and compares bytes.
const std::string SAMPLE = KORVALEN_SOURCE_DIR "/tests/data/selfplay-sample.bin";
// Shared by squaredError and the addSampleGradient call; with different scales the two would
// describe different losses and the comparison would fail.
constexpr float SCORE_SCALE = 200.0f;

// sampleInputs fills in the inputs from the record, and the target is set by hand, so a test can
// choose how far the prediction is from it.
train::Sample sampleOf(const std::string& fen, const full::KingBuckets& buckets, float target) {
    BothPositions both(fen);
    train::Sample sample;
    train::sampleInputs(full::recordOf(both.position), buckets, sample);
    sample.target = target;
    return sample;
}

// The scaled output passes through a sigmoid, so an output of 0 predicts 0.5; against a target of
// 0.95 the error is 0.45 squared, 0.2025.
float squaredError(const train::FloatNetwork& network, const train::Sample& sample) {
    const float output = train::networkOutput(network, sample) * full::OUTPUT_SCALE;
    const float predicted = 1.0f / (1.0f + std::exp(-output / SCORE_SCALE));
    return (predicted - sample.target) * (predicted - sample.target);
}

// In each group of parameters the one of the largest derivative is held to the central
// difference of the loss: a slip in a chain rule factor, a view or a bucket shows there.
TEST(Train, GradientFollowsTheLossFiniteDifferences) {
    train::FloatNetwork network(*train::namedLayout("4"), 64);
    network.initialise(3);
    const train::Sample sample =
        sampleOf("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
                 network.buckets(), 0.95f);
    // Starts at zero, so that an entry the sample does not reach can be checked as exactly zero at
    // the end.
    std::vector<float> gradient(network.parameters().size(), 0.0f);
    std::vector<float> scratch(3 * network.hidden());
    train::addSampleGradient(network, sample, SCORE_SCALE, gradient.data(), scratch.data());

    const std::size_t hidden = network.hidden();
    const std::size_t bucket = sample.outputBucket;
    // The weights of one input lie together, hidden values long, from the start of the parameters:
    // with 64 hidden values, input 10 owns 640 to 703.
    auto rowOf = [&](int view, int index) { return sample.inputs[view][index] * hidden; };
    // Ranges are half open, from included and to excluded. Each output bucket has two runs of
    // hidden weights, the side to move's first: with 64 hidden values, bucket 3 has 384 to 447 and
    // then 448 to 511, counted from the output weight offset.
    const struct {
        const char* name;
        std::size_t from;
        std::size_t to;
    } groups[] = {
        {"an input of the side to move", rowOf(0, 5), rowOf(0, 5) + hidden},
        {"an input of the other side", rowOf(1, 9), rowOf(1, 9) + hidden},
        {"the input biases", network.inputBiasOffset(), network.outputWeightOffset()},
        {"the side to move's output weights", network.outputWeightOffset() + bucket * 2 * hidden,
         network.outputWeightOffset() + (bucket * 2 + 1) * hidden},
        {"the other side's output weights",
         network.outputWeightOffset() + (bucket * 2 + 1) * hidden,
         network.outputWeightOffset() + (bucket * 2 + 2) * hidden},
        {"the output bias", network.outputBiasOffset() + bucket,
         network.outputBiasOffset() + bucket + 1},
    };
    for (const auto& group : groups) {
        // Compared by size without sign, since a strongly negative derivative is as good a probe
        // as a positive one.
        const auto largest =
            std::max_element(gradient.begin() + group.from, gradient.begin() + group.to,
                             [](float a, float b) { return std::abs(a) < std::abs(b); });
        const std::size_t index = largest - gradient.begin();
        // A near-zero derivative would drown in float rounding and make the relative tolerance
        // below meaningless; it would also mean the group got no real gradient.
        ASSERT_GT(std::abs(*largest), 1e-4f) << group.name;
        float& parameter = network.parameters()[index];
        // Put back from this copy rather than by adding the step again, which could round
        // differently and disturb the groups that follow.
        const float kept = parameter;
        constexpr float STEP = 1e-3f;
        parameter = kept + STEP;
        const float above = squaredError(network, sample);
        parameter = kept - STEP;
        const float below = squaredError(network, sample);
        parameter = kept;
        // The loss is measured on both sides of the kept value, so the error shrinks with the
        // square of the step; a parameter of 0.5 is tried at 0.501 and 0.499 and the change
        // divided by 0.002.
        const float difference = (above - below) / (2 * STEP);
        EXPECT_NEAR(difference, *largest, 0.03f * std::abs(*largest)) << group.name;
    }
    // A parameter the sample does not touch has no gradient: another output bucket's.
    const std::size_t otherBucket = (bucket + 1) % train::OUTPUT_BUCKETS;
    // The remainder wraps the last bucket round to 0, so the index stays within the output biases.
    EXPECT_EQ(gradient[network.outputBiasOffset() + otherBucket], 0.0f);
}

// Each name must give the bucket count it spells and a layout that passes isValidLayout. An
// unknown name gives an empty optional, which is why the result is asserted before it is read.
TEST(Train, LayoutsAreMirroredAndUseEveryBucket) {
    const struct {
        const char* name;
        int buckets;
    } cases[] = {{"1", 1}, {"4", 4}, {"8", 8}, {"16", 16}};
    for (const auto& layout : cases) {
        const std::optional<full::KingBuckets> buckets = train::namedLayout(layout.name);
        ASSERT_TRUE(buckets) << layout.name;
        EXPECT_EQ(buckets->count, layout.buckets) << layout.name;
        EXPECT_TRUE(buckets->mirrored) << layout.name;
        EXPECT_TRUE(full::isValidLayout(*buckets)) << layout.name;
    }
    EXPECT_FALSE(train::namedLayout("5"));
}

// A file of records: one written twice, one in check, one of each side, loaded with the
// held-back share; nothing is lost but the repeat and the marked one, and no position is on
// both sides.
TEST(Train, LoaderKeepsEachQuietPositionOnce) {
    const korvalen::test::TempFolder folder;
    const std::string path = folder / "records.bin";
    std::vector<std::string> fens = korvalen::test::VARIED_POSITIONS;
    {
        // The inner block destroys the writer before loadSamples opens the file.
        full::TrainingWriter writer(path, false);
        ASSERT_TRUE(writer.isOpen());
        for (const std::string& fen : fens) {
            BothPositions both(fen);
            full::TrainingRecord record = full::recordOf(both.position);
            // One score for the whole first pass, so that the repeat, which carries -90, can be
            // told apart after loading.
            record.score = 31;
            ASSERT_TRUE(writer.write(record));
        }
        BothPositions again(fens[1]);
        full::TrainingRecord repeated = full::recordOf(again.position);
        repeated.score = -90;  // another game's score of the same position
        ASSERT_TRUE(writer.write(repeated));
        BothPositions check("4k3/8/8/8/8/8/8/4K2r w - - 0 1");
        full::TrainingRecord inCheck = full::recordOf(check.position);
        // The white king on e1 is attacked along the rank from h1. The flag is set by hand here,
        // and this is the one record counted as unquiet.
        inCheck.flags = full::FLAG_IN_CHECK;
        ASSERT_TRUE(writer.write(inCheck));
    }
    train::SampleSet samples;
    train::LoadReport report;
    std::string problem;
    ASSERT_TRUE(train::loadSamples({folder.path()}, {2, 1}, 0, samples, report, problem))
        << problem;
    // Counts records before filtering: of the N + 2 read, one is unquiet and one a duplicate,
    // which leaves N for the two parts together.
    EXPECT_EQ(report.read, fens.size() + 2);
    EXPECT_EQ(report.unquiet, 1u);
    EXPECT_EQ(report.duplicates, 1u);
    EXPECT_EQ(samples.training.size() + samples.heldBack.size(), fens.size());
    // One set serves both parts, so a position that was in training and held back alike would fail
    // its second insert.
    std::set<std::uint64_t> keys;
    for (const auto* part : {&samples.training, &samples.heldBack}) {
        for (const full::PackedRecord& record : *part) {
            EXPECT_TRUE(keys.insert(train::positionKey(record)).second);
            full::TrainingRecord unpacked;
            ASSERT_TRUE(full::unpackRecord(record, unpacked));
            EXPECT_EQ(unpacked.score, 31) << "the first record of a position is kept";
        }
    }
}

TEST(Train, ProgramWritesANetworkAndFloatsThatExportToTheSameBytes) {
    const korvalen::test::TempFolder folder;
    const std::string network = folder / "net.nnue";
    // A small network and three epochs keep the run short; three threads also exercise the divided
    // work.
    const korvalen::test::ProgramResult trained = runProgram(
        KORVALEN_TRAIN_BINARY, "",
        {"train", SAMPLE, "--out", network, "--hidden", "32", "--buckets", "8", "--threads", "3",
         "--batch", "32", "--epochs", "3", "--held-back", "10", "--held-back-run", "1"});
    ASSERT_EQ(trained.exitCode, 0) << trained.err;
    // The third epoch is the last one asked for, so its line shows that training ran to the end.
    EXPECT_NE(trained.out.find("epoch 3: "), std::string::npos) << trained.out;
    EXPECT_NE(trained.out.find("(best)"), std::string::npos) << trained.out;
    const std::string exported = folder / "again.nnue";
    // The trainer leaves the float weights beside the network, under the same name with .floats
    // added.
    const korvalen::test::ProgramResult exporting =
        runProgram(KORVALEN_TRAIN_BINARY, "", {"export", network + ".floats", "--out", exported});
    ASSERT_EQ(exporting.exitCode, 0) << exporting.err;
    const std::string bytes = fileContent(network);
    EXPECT_EQ(bytes.substr(0, 4), "KVNN");
    // Byte equality shows that the float file holds what the export needs to rebuild the network
    // as training wrote it.
    EXPECT_EQ(fileContent(exported), bytes);

    // The finished network is given in place of the float weights. The output path can be reused
    // because its bytes were compared above.
    const korvalen::test::ProgramResult refused =
        runProgram(KORVALEN_TRAIN_BINARY, "", {"export", network, "--out", exported});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.err.find("is not a file of float weights"), std::string::npos) << refused.err;
}

}  // namespace
