// korvalen-train: trains the full engine's evaluation network from the records of
// korvalen-datagen, with king buckets, on worker threads.
//
//   korvalen-train train DATA... --out NET.nnue [--hidden N] [--buckets LAYOUT] [--threads N]
//                  [--batch N] [--lr X] [--cuts N] [--cut-factor X] [--min-gain X]
//                  [--epochs N] [--minutes X] [--result-weight X] [--score-scale K]
//                  [--held-back N] [--held-back-run N] [--limit N] [--start NET.floats]
//                  [--widen NET.nnue] [--seed N]
//   korvalen-train export NET.floats --out NET.nnue
//   korvalen-train fixture DATA... --out NET.nnue --scores FILE [options of train]
//
// DATA are record files or folders of *.bin files. `train` writes, after each epoch that
// improved the held-back loss, the network file NET.nnue (as the engine reads it) and its float
// weights NET.nnue.floats beside it, to go on training from (--start) or to export again.
// `fixture` trains a small network for one epoch and writes, for a few positions, the float
// network's score and the integer model's score ("FEN;float;integer" lines), which the engine's
// tests hold its inference to.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/full/board/position.h"
#include "engine/full/nnue/network.h"
#include "float_network.h"
#include "layouts.h"
#include "logic/board.h"
#include "logic/number_text.h"
#include "samples.h"
#include "trainer.h"

namespace {

namespace full = korvalen::engine::full;
using namespace korvalen::train;

// The command line once parsed. It does not stay constant after parseOptions(): readSamples() puts
// the fitted K into `mix`, and fixture() sets the number of epochs, so the functions that change
// it take it by reference.
struct Options {
    std::string command;
    std::vector<std::string> data;
    std::string out;
    std::string scores;
    std::string start;
    std::string widen;
    std::string layout = "4";
    int hidden = 512;
    HoldBack holdBack;
    // Zero means no limit, as loadSamples() reads it.
    std::uint64_t limit = 0;
    Schedule schedule;
    TargetMix mix;
    // Cleared by --score-scale, so that a K given by hand is not replaced by the fitted one.
    bool fitScale = true;
};

// Goes to stdout when help was asked for and to stderr after a bad command line. The two arguments
// at the end fill the %d and the %s of the text in that order, so a new placeholder needs its
// argument in the same place.
void usage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: korvalen-train train DATA... --out NET.nnue [--hidden N] [--buckets LAYOUT]\n"
        "         [--threads N] [--batch N] [--lr X] [--cuts N] [--cut-factor X] [--min-gain X]\n"
        "         [--epochs N] [--minutes X] [--result-weight X] [--score-scale K]\n"
        "         [--held-back N] [--held-back-run N] [--limit N] [--start NET.floats]\n"
        "         [--widen NET.nnue] [--seed N]\n"
        "       korvalen-train export NET.floats --out NET.nnue\n"
        "       korvalen-train fixture DATA... --out NET.nnue --scores FILE [options of train]\n"
        "\n"
        "DATA: record files of korvalen-datagen, or folders of *.bin files.\n"
        "--out NET.nnue    the network file to write; train writes its float weights beside\n"
        "                  it (NET.nnue.floats), which export reads\n"
        "--scores FILE     fixture: the float and the integer network's scores of a few\n"
        "                  positions, for the engine's tests\n"
        "--hidden N        neurons a side, a multiple of %d (default 512)\n"
        "--buckets LAYOUT  king buckets: %s (default 4)\n"
        "--threads N       worker threads (default 8); --batch N positions a step (16384)\n"
        "--lr X            Adam's step (0.001), cut by --cut-factor (0.3) when an epoch gains\n"
        "                  less than --min-gain (0.001) of the held-back loss; --cuts N (3) cuts,\n"
        "                  the next such epoch ends training; at most --epochs N (100) epochs\n"
        "                  or --minutes X\n"
        "--result-weight X the game result's share of the target (0.4), the rest the score's\n"
        "--score-scale K   K of sigmoid(score / K); by default fitted to the results\n"
        "--held-back N     one run of records in N measures the network (100), runs of\n"
        "                  --held-back-run N records as the files hold them (4096: a game's\n"
        "                  positions mostly on one side); --limit N: at most N positions\n"
        "--start FILE      float weights to go on from (their shape wins over --hidden/--buckets)\n"
        "--widen NET.nnue  start from an engine network: its weights in every king bucket of\n"
        "                  the layout, neurons past its own without output weights\n"
        "--seed N          the seed of the first weights and of each epoch's order (1)\n",
        HIDDEN_MULTIPLE, layoutNames().c_str());
}

// Reads a whole argument as a number of the field's own type, which picks the branch at compile
// time. Negative numbers are refused for both kinds. `value` may already be overwritten when a
// floating-point text is refused, so callers must drop the options on false.
template <typename Number>
bool parseValue(const char* text, Number& value) {
    if constexpr (std::is_floating_point_v<Number>) {
        char* end = nullptr;
        value = static_cast<Number>(std::strtod(text, &end));
        // `end != text` refuses an empty text, `*end` refuses a tail as in "0.3x", and the
        // comparison also refuses NaN, which compares false with everything.
        return end != text && *end == '\0' && value >= 0;
    } else {
        // The upper bound is that of a 32-bit int, so the cast below fits an int field such as
        // `hidden`. The 64-bit `limit` gets the same bound: no more than 2147483647 can be asked
        // for.
        const std::optional<std::int64_t> number =
            korvalen::logic::readNumber(text, {0, std::numeric_limits<std::int32_t>::max()});
        if (!number) return false;
        value = static_cast<Number>(*number);
        return true;
    }
}

// Gives nothing for any mistake, without saying which; main() answers with the usage text. Data
// paths and options may be mixed in any order after the command, and an option given twice keeps
// its last value.
std::optional<Options> parseOptions(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    Options options;
    options.command = argv[1];
    if (options.command != "train" && options.command != "export" && options.command != "fixture")
        return std::nullopt;
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        // With a start position of 0, rfind only tests the beginning of the text. An argument with
        // a single dash, such as "-x", therefore counts as a data path.
        if (name.rfind("--", 0) != 0) {
            options.data.push_back(name);
            continue;
        }
        // Each option takes exactly one value, so one that stands last has none and is refused.
        // The value is consumed unseen: in "--out --seed", "--seed" becomes the output path.
        if (i + 1 >= argc) return std::nullopt;
        const char* value = argv[++i];
        // The text options leave this true; only a number that does not parse or an unknown name
        // clears it.
        bool ok = true;
        if (name == "--out")
            options.out = value;
        else if (name == "--scores")
            options.scores = value;
        else if (name == "--start")
            options.start = value;
        else if (name == "--widen")
            options.widen = value;
        else if (name == "--buckets")
            options.layout = value;
        else if (name == "--hidden")
            ok = parseValue(value, options.hidden);
        else if (name == "--threads")
            ok = parseValue(value, options.schedule.threads);
        else if (name == "--batch")
            ok = parseValue(value, options.schedule.batch);
        else if (name == "--lr")
            ok = parseValue(value, options.schedule.learningRate);
        else if (name == "--cuts")
            ok = parseValue(value, options.schedule.cuts);
        else if (name == "--cut-factor")
            ok = parseValue(value, options.schedule.cutFactor);
        else if (name == "--min-gain")
            ok = parseValue(value, options.schedule.minimumGain);
        else if (name == "--epochs")
            ok = parseValue(value, options.schedule.maxEpochs);
        else if (name == "--minutes")
            ok = parseValue(value, options.schedule.maxMinutes);
        else if (name == "--seed")
            ok = parseValue(value, options.schedule.seed);
        else if (name == "--result-weight")
            ok = parseValue(value, options.mix.resultWeight);
        else if (name == "--held-back")
            ok = parseValue(value, options.holdBack.every);
        else if (name == "--held-back-run")
            ok = parseValue(value, options.holdBack.run);
        else if (name == "--limit")
            ok = parseValue(value, options.limit);
        else if (name == "--score-scale") {
            // parseValue() lets 0 through, but K is a divisor in the win chance, so it is refused
            // here.
            ok = parseValue(value, options.mix.scoreScale) && options.mix.scoreScale > 0;
            options.fitScale = false;
        } else {
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    const Schedule& schedule = options.schedule;
    // Checked after the loop because these rules join several options that may come in any order.
    // They hold for export too, whose one input is also in `data`. A batch must have at least one
    // position for each thread, and `hidden` must fill whole blocks: 512 is 16 blocks of 32 and
    // passes, while 500 leaves 20 over and is refused.
    if (options.out.empty() || options.data.empty() || schedule.threads < 1 ||
        schedule.batch < schedule.threads || options.hidden < HIDDEN_MULTIPLE ||
        options.hidden > 4096 || options.hidden % HIDDEN_MULTIPLE != 0 ||
        (options.command == "fixture" && options.scores.empty()))
        return std::nullopt;
    return options;
}

// Quantises into a temporary, so the float weights stay as they are and training can go on from
// them after an export.
bool exportNetwork(const FloatNetwork& network, const std::string& out) {
    if (!writeNetworkFile(quantise(network), out)) {
        std::fprintf(stderr, "cannot write %s\n", out.c_str());
        return false;
    }
    return true;
}

// Chooses the first weights: --start comes before --widen, and without either they are random.
// With --start the layout name is not even looked up, since the file brings its own buckets and
// width. Each failure prints its reason here, so the caller only has to stop.
std::optional<FloatNetwork> startingNetwork(const Options& options) {
    if (!options.start.empty()) {
        FloatNetwork network;
        std::string problem;
        if (!network.load(options.start, problem)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return std::nullopt;
        }
        return network;
    }
    const std::optional<full::KingBuckets> buckets = namedLayout(options.layout);
    if (!buckets) {
        std::fprintf(stderr, "no layout %s (there are %s)\n", options.layout.c_str(),
                     layoutNames().c_str());
        return std::nullopt;
    }
    if (!options.widen.empty()) {
        std::string problem;
        const std::unique_ptr<full::Network> from = full::loadNetworkFile(options.widen, problem);
        std::optional<FloatNetwork> network;
        // The seed matters here too: it draws the small input weights of the neurons that the
        // engine's network does not have.
        if (from) network = widened(*from, *buckets, options.hidden, options.schedule.seed);
        if (!network) {
            // The network is empty for one of two reasons, and `from` tells them apart: when it is
            // null the file did not load and `problem` says why, otherwise widened() refused
            // because the file's network has more neurons than asked for.
            std::fprintf(stderr, "%s %s\n", options.widen.c_str(),
                         from ? "is wider than --hidden" : problem.c_str());
        }
        return network;
    }
    FloatNetwork network(*buckets, options.hidden);
    network.initialise(options.schedule.seed);
    return network;
}

// Loads the positions and settles K. It has to run before the Trainer is built, because the
// Trainer is given `options.mix` and the fitted K is written into it here.
std::optional<SampleSet> readSamples(Options& options) {
    SampleSet samples;
    LoadReport report;
    std::string problem;
    if (!loadSamples(options.data, options.holdBack, options.limit, samples, report, problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return std::nullopt;
    }
    // The casts are needed because std::uint64_t is not the same type on every platform, while
    // %llu takes exactly unsigned long long.
    std::printf(
        "%llu records: %llu not quiet, %llu damaged, %llu repeated positions dropped; "
        "%zu to train on, %zu held back\n",
        static_cast<unsigned long long>(report.read),
        static_cast<unsigned long long>(report.unquiet),
        static_cast<unsigned long long>(report.damaged),
        static_cast<unsigned long long>(report.duplicates), samples.training.size(),
        samples.heldBack.size());
    // Training needs one full batch, 16384 positions by default, and at least one held-back
    // position to measure on. With --held-back 0 nothing is held back, so such a run ends here.
    if (samples.training.size() < std::size_t(options.schedule.batch) || samples.heldBack.empty()) {
        std::fprintf(stderr, "too few positions to train on\n");
        return std::nullopt;
    }
    // Fitted on the training positions alone, so that the held-back games have no say in K.
    if (options.fitScale) options.mix.scoreScale = fittedScoreScale(samples.training);
    std::printf("score scale K %.1f, result weight %.2f\n", options.mix.scoreScale,
                options.mix.resultWeight);
    return samples;
}

// Returns the exit code of the process. The starting network comes first, so that a bad layout
// name or weight file is reported before the records are read, which can take long.
int train(Options& options) {
    std::optional<FloatNetwork> network = startingNetwork(options);
    if (!network) return 1;
    std::optional<SampleSet> samples = readSamples(options);
    if (!samples) return 1;
    std::printf("network: %d king buckets%s, %d neurons a side, %zu weights\n",
                network->buckets().count, network->buckets().mirrored ? " (mirrored)" : "",
                network->hidden(), network->parameters().size());
    // Output to a pipe or file is buffered; without the flush these lines could stay unseen
    // through the first epoch.
    std::fflush(stdout);
    // The callback below saves `*network`, the same object that is handed over here, so what
    // reaches the disk is its state at the moment of the call.
    Trainer trainer(*network, options.schedule, options.mix);
    // The outcome of the latest write. It stays true when no epoch was the best and nothing had to
    // be written.
    bool written = true;
    trainer.run(*samples, [&](const EpochReport& report) {
        // Epoch 0 is the measurement before any step. It returns early, so the untrained weights
        // are not saved.
        if (report.epoch == 0) {
            std::printf("before training: held-back loss %.6f\n", report.heldBackLoss);
            return;
        }
        std::printf(
            "epoch %d: lr %.2e  train loss %.6f  held-back loss %.6f%s  %.0f positions/s"
            "  %.0f s\n",
            report.epoch, report.learningRate, report.trainingLoss, report.heldBackLoss,
            report.best ? " (best)" : "", report.positionsPerSecond, report.seconds);
        std::fflush(stdout);
        if (!report.best) return;
        // The float weights go first, and the engine's file is written only if that worked. Both
        // come from the same weights, which fixture() relies on when it reads the floats back.
        written = network->save(options.out + ".floats") && exportNetwork(*network, options.out);
        if (!written) std::fprintf(stderr, "cannot write %s\n", options.out.c_str());
    });
    return written ? 0 : 1;
}

// Positions of every kind of view: kings on both wings and in every bucket's region, castled
// and in the centre, an ending and a promotion.
const char* const FIXTURE_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "6k1/5ppp/8/8/8/8/PP6/4K2R b K - 0 1",
    "4k3/8/8/8/8/8/8/3QK3 w - - 0 1",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB2QPBP/RN3RK1 b - - 0 11",
    "8/8/3k4/8/2K5/8/1P6/8 b - - 0 1",
    "1k6/8/8/8/8/8/8/6K1 w - - 0 1",
};

// Scores each FEN twice, with the float network and with the integer model. Both get the same
// Sample, so a difference between the two numbers comes from the weights' rounding and the integer
// arithmetic, not from the inputs.
bool writeFixtureScores(const FloatNetwork& network, const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    std::fprintf(file,
                 "# FEN;the float network's score;the integer model's score, in centipawns "
                 "for the side to move, as korvalen-train computed them.\n");
    const QuantisedNetwork quantised = quantise(network);
    for (const char* fen : FIXTURE_FENS) {
        std::string error;
        std::unique_ptr<korvalen::logic::Board> board(
            korvalen::logic::Board::fromFen(fen, nullptr, nullptr, &error));
        // A FEN that the board does not accept is left out of the file rather than ending the run.
        if (!board) continue;
        full::Position position;
        position.setFromBoard(*board);
        Sample sample;
        // The inputs are built by the function that training uses, from a record made of the
        // position. The sample's target stays 0, as no game result belongs to these positions.
        sampleInputs(full::recordOf(position), network.buckets(), sample);
        // OUTPUT_SCALE turns the float network's output into centipawns, the unit in which
        // quantisedCentipawns() answers.
        const double centipawns = networkOutput(network, sample) * full::OUTPUT_SCALE;
        std::fprintf(file, "%s;%.3f;%d\n", fen, centipawns, quantisedCentipawns(quantised, sample));
    }
    // The last buffered lines reach the disk only in fclose, so a full disk may show itself only
    // here.
    return std::fclose(file) == 0;
}

// Runs a whole training and then scores its result. The epoch count is set after parsing and so
// overrides --epochs.
int fixture(Options& options) {
    options.schedule.maxEpochs = 1;
    if (train(options) != 0) return 1;
    FloatNetwork network;
    std::string problem;
    // train() keeps its network to itself, so the weights come back through the file it saved.
    // They are those of the epoch it exported, hence the scores belong to the network file that
    // the engine's tests load.
    if (!network.load(options.out + ".floats", problem) ||
        !writeFixtureScores(network, options.scores)) {
        std::fprintf(stderr, "cannot write %s\n", options.scores.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// Exit codes: 0 for success, 1 when the work failed, 2 for a command line that cannot be used.
int main(int argc, char** argv) {
    // Handled before parseOptions(), which would refuse "--help" as an unknown command. It counts
    // only as the sole argument.
    if (argc == 2 && std::string(argv[1]) == "--help") {
        usage(stdout);
        return 0;
    }
    std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        usage(stderr);
        return 2;
    }
    if (options->command == "train") return train(*options);
    if (options->command == "fixture") return fixture(*options);
    // Only export is left, because parseOptions() lets no fourth command through. It also made
    // sure that `data` is not empty; paths after the first are ignored here.
    FloatNetwork network;
    std::string problem;
    if (!network.load(options->data[0], problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return exportNetwork(network, options->out) ? 0 : 1;
}
