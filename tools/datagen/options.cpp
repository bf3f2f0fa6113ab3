#include "options.h"

#include "logic/number_text.h"

namespace korvalen::datagen {

const char* usageText() {
    return "usage: korvalen-datagen (--out FILE [--append] | --store [--store-dir DIR])\n"
           "       (--games N | --positions N) [--nodes N] [--threads N] [--seed N]\n"
           "       [--starts KIND:WEIGHT,...] [--random-plies N] [--book FILE] [--book-plies N]\n"
           "       [--openings FILE.epd] [--network FILE] [--hash MB] [--filter-mb MB]\n"
           "       [--build-id TEXT] [--syzygy PATH]\n"
           "  KIND: random (the initial position), book, 960 (Chess960), openings (--openings)\n";
}

namespace {

// What the options say together; empty when they agree.
std::string disagreement(const Options& options, bool startsGiven) {
    if (options.out.empty() == !options.store) return "give either --out or --store";
    if (options.append && options.store) return "--append writes to --out only";
    if (options.games == 0 && options.positions == 0) return "give --games or --positions";
    const bool wantsOpenings = mixHas(options.starts.mix, StartKind::OPENINGS);
    if (wantsOpenings && options.openings.empty()) return "openings starts need --openings";
    if (startsGiven && !wantsOpenings && !options.openings.empty())
        return "--openings needs openings in --starts";
    return "";
}

}  // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string& problem) {
    Options options;
    bool startsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--append" || name == "--store") {
            (name == "--append" ? options.append : options.store) = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        const auto number = [&](std::int64_t low, std::int64_t high) {
            return logic::readNumber(value, {low, high});
        };
        std::optional<std::int64_t> read = 0;
        if (name == "--out") {
            options.out = value;
        } else if (name == "--store-dir") {
            options.storeDir = value;
            options.store = true;
        } else if (name == "--openings") {
            options.openings = value;
        } else if (name == "--book") {
            options.book = value;
        } else if (name == "--network") {
            options.network = value;
        } else if (name == "--syzygy") {
            options.syzygy = value;
        } else if (name == "--build-id") {
            options.buildId = value;
        } else if (name == "--starts") {
            const std::optional<StartMix> mix = readStartMix(value);
            if (!mix) {
                problem = "--starts " + value + ": not a mix such as random:4,book:3,960:3";
                return std::nullopt;
            }
            options.starts.mix = *mix;
            startsGiven = true;
        } else if (name == "--games") {
            read = number(1, 1'000'000'000);
            options.games = static_cast<std::uint64_t>(read.value_or(0));
        } else if (name == "--positions") {
            read = number(1, 100'000'000'000);
            options.positions = static_cast<std::uint64_t>(read.value_or(0));
        } else if (name == "--nodes") {
            read = number(100, 100'000'000);
            options.play.nodes = static_cast<std::uint64_t>(read.value_or(0));
        } else if (name == "--threads") {
            read = number(1, 256);
            options.threads = static_cast<int>(read.value_or(1));
        } else if (name == "--seed") {
            read = number(0, 1'000'000'000'000);
            options.seed = static_cast<std::uint64_t>(read.value_or(0));
        } else if (name == "--random-plies") {
            read = number(0, 40);
            options.starts.randomPlies = static_cast<int>(read.value_or(0));
        } else if (name == "--book-plies") {
            read = number(0, 60);
            options.starts.bookPlies = static_cast<int>(read.value_or(0));
        } else if (name == "--hash") {
            read = number(1, 4096);
            options.hashMegabytes = static_cast<std::size_t>(read.value_or(1));
        } else if (name == "--filter-mb") {
            read = number(1, 65536);
            options.filterMegabytes = static_cast<std::size_t>(read.value_or(1));
        } else {
            problem = "unknown option " + name;
            return std::nullopt;
        }
        if (!read) {
            problem = name + " " + value + ": not a number in its range";
            return std::nullopt;
        }
    }
    if (!options.openings.empty() && !startsGiven) options.starts.mix = {{StartKind::OPENINGS, 1}};
    problem = disagreement(options, startsGiven);
    if (!problem.empty()) return std::nullopt;
    return options;
}

}  // namespace korvalen::datagen
