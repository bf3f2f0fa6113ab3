// korvalen-tune: fits every weight of the full evaluation to the quiet positions of
// korvalen-datagen files and writes them as the source of engine/full/eval/evaluation_weights.h.
//
//   korvalen-tune [--positions N] [--epochs N] [--lambda X] [--rate X] [--threads N]
//                 [--max-score CP] [--keep NAME]... [--write FILE] DATA...
//   korvalen-tune --print             the source of the weights the program was built with
//
// The target of a position is lambda times the game's result plus (1 - lambda) times
// sigmoid(K * the search's score); K is fitted to the current weights first. Progress and the
// error before and after go to standard error. `--keep NAME` holds the weights of every block
// whose name (in evaluation_terms.h) contains NAME.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/full/eval/evaluation_weights.h"
#include "logic/number_text.h"
#include "tuner.h"
#include "tuning_set.h"
#include "weights_source.h"

namespace {

using korvalen::tune::TunerSettings;

struct Options {
    std::vector<std::string> files;
    std::size_t positions = 0;
    int maxScore = 2000;
    std::string write;
    bool print = false;
    TunerSettings tuner;
};

constexpr const char* USAGE =
    "usage: korvalen-tune [--positions N] [--epochs N] [--lambda X] [--rate X]\n"
    "       [--threads N] [--max-score CP] [--keep NAME]... [--write FILE] DATA...\n"
    "       korvalen-tune --print\n";
// The help after the usage line, a format of the defaults.
constexpr const char* HELP_FORMAT =
    "\n"
    "Fits every weight of the hand-written evaluation to the quiet positions of the\n"
    "korvalen-datagen files DATA and writes them as the source of evaluation_weights.h.\n"
    "\n"
    "  --positions N   use at most N positions (all of them)\n"
    "  --epochs N      full-batch Adam steps (%d)\n"
    "  --lambda X      the game result's share of the target, the rest the search's score (%g)\n"
    "  --rate X        Adam's step, in centipawns (%g)\n"
    "  --threads N     threads that load and fit (%d)\n"
    "  --max-score CP  skip positions whose search score is beyond CP centipawns (%d)\n"
    "  --keep NAME     keep the weights of every block whose name contains NAME (repeatable)\n"
    "  --write FILE    write the source to FILE (without it the fit only reports its errors)\n"
    "  --print         write the source of the weights the program was built with\n"
    "  --help          print this help\n";

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--print") {
            options.print = true;
            continue;
        }
        if (name.rfind("--", 0) != 0) {
            options.files.push_back(name);
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        const auto number = [&](std::int64_t low, std::int64_t high) {
            return korvalen::logic::readNumber(value, {low, high});
        };
        const auto fraction = [&](std::int64_t low, std::int64_t high) {
            return korvalen::logic::readDecimal(value, 1000, {low, high});
        };
        std::optional<std::int64_t> read = 0;
        if (name == "--positions") {
            read = number(1, 1'000'000'000);
            options.positions = static_cast<std::size_t>(read.value_or(0));
        } else if (name == "--epochs") {
            read = number(1, 100'000);
            options.tuner.epochs = static_cast<int>(read.value_or(0));
        } else if (name == "--threads") {
            read = number(1, 256);
            options.tuner.threads = static_cast<int>(read.value_or(1));
        } else if (name == "--max-score") {
            read = number(1, 30'000);
            options.maxScore = static_cast<int>(read.value_or(1));
        } else if (name == "--lambda") {
            read = fraction(0, 1000);
            options.tuner.lambda = static_cast<double>(read.value_or(0)) / 1000;
        } else if (name == "--rate") {
            read = fraction(1, 100'000);
            options.tuner.rate = static_cast<double>(read.value_or(0)) / 1000;
        } else if (name == "--keep") {
            options.tuner.kept.push_back(value);
        } else if (name == "--write") {
            options.write = value;
        } else {
            return std::nullopt;
        }
        if (!read) return std::nullopt;
    }
    if (!options.print && options.files.empty()) return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    namespace tune = korvalen::tune;
    if (argc == 2 && std::string(argv[1]) == "--help") {
        const Options defaults;
        std::fputs(USAGE, stdout);
        std::printf(HELP_FORMAT, defaults.tuner.epochs, defaults.tuner.lambda, defaults.tuner.rate,
                    defaults.tuner.threads, defaults.maxScore);
        return 0;
    }
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    if (options->print) {
        std::fputs(tune::weightsSource(korvalen::engine::full::EVAL_WEIGHTS).c_str(), stdout);
        return 0;
    }
    const tune::TuningSet set = tune::loadTuningSet(options->files, options->positions,
                                                    options->maxScore, options->tuner.threads);
    if (set.size() == 0) {
        std::fprintf(stderr, "no positions to tune on\n");
        return 1;
    }
    std::fprintf(stderr, "%zu positions, %zu coefficients\n", set.size(), set.entries.size());
    const tune::Tuner tuner(set, options->tuner);
    tune::TunedWeights weights = tune::toTuned(korvalen::engine::full::EVAL_WEIGHTS);
    const double scale = tuner.fitScale(weights);
    std::fprintf(stderr, "K %.6f, error %.7f\n", scale, tuner.error(weights, scale));
    tuner.fit(weights, scale);
    const korvalen::engine::full::EvalWeights rounded = tune::toRounded(weights);
    std::fprintf(stderr, "rounded: error %.7f\n", tuner.error(tune::toTuned(rounded), scale));
    if (!options->write.empty()) {
        std::ofstream out(options->write);
        out << tune::weightsSource(rounded);
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", options->write.c_str());
            return 1;
        }
    }
    return 0;
}
