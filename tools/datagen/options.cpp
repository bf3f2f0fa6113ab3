/*
 * Turns the command line into an Options value and writes the texts that explain it. parseOptions
 * walks the arguments once, storing and range-checking each value as it meets it, so the first bad
 * option ends the parse. Checks that involve several options wait until the loop is done, when
 * disagreement looks at the whole. Failure is an empty optional, with the reason in problem where
 * one option or a combination is at fault. The help takes its numeric defaults from a default-made
 * Options, while the ranges are written out by hand.
 */
#include "options.h"

#include <algorithm>
#include <utility>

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

std::string helpText() {
    const Options defaults;
    const auto orDefault = [](std::string what, auto value) {
        return what + " (" + std::to_string(value) + ")";
    };
    // An option lives in three places that must agree: usageText, this table and the chain of
    // names in parseOptions. The bounds in the text of --nodes repeat those passed to number
    // there.
    const std::pair<const char*, std::string> options[] = {
        {"--out FILE", "write the records to FILE; --append adds to what it holds"},
        {"--store", "write a new file into the data store and record it in its manifest"},
        {"--store-dir DIR", "the store's folder (and --store)"},
        {"--games N", "stop after N games"},
        {"--positions N", "stop once N positions are written"},
        {"--nodes N",
         orDefault("the nodes of each move's search, 100 to 100000000", defaults.play.nodes)},
        {"--threads N", orDefault("games played at once", defaults.threads)},
        {"--seed N", orDefault("the seed of the starts", defaults.seed)},
        {"--starts MIX", "the kinds of start and their weights, e.g. random:4,book:3,960:3"},
        {"--random-plies N", orDefault("random plies after the initial position, fewer after "
                                       "other starts",
                                       defaults.starts.randomPlies)},
        {"--book FILE", "the book of book starts (the program's own)"},
        {"--book-plies N",
         orDefault("the most book moves of a book start", defaults.starts.bookPlies)},
        {"--openings FILE.epd", "the positions of openings starts; alone, --starts openings"},
        {"--network FILE", "play with this network file (the built-in one)"},
        {"--hash MB", orDefault("each thread's table", defaults.hashMegabytes)},
        {"--filter-mb MB",
         orDefault("the most memory of the filter of written positions", defaults.filterMegabytes)},
        {"--build-id TEXT", "the build the manifest names (the source's git describe)"},
        {"--syzygy PATH", "the Syzygy tables of PATH adjudicate the positions they know"},
        {"--help", "print this help"},
    };
    std::string text = std::string(usageText()) +
                       "\nPlays the full engine against itself and writes every searched position "
                       "with its\nscore, the move played and the game's result "
                       "(tools/datagen/README.md).\n\n";
    for (const auto& [option, what] : options) {
        std::string name = option;
        // Pads the name to 21 characters so that the descriptions line up: --out FILE has 10 and
        // gets 11 spaces. A name of 21 or more would still keep one space.
        name.resize(std::max<std::size_t>(name.size() + 1, 21), ' ');
        text += "  " + name + what + "\n";
    }
    return text;
}

namespace {

// What the options say together; empty when they agree.
std::string disagreement(const Options& options, bool startsGiven) {
    // Equal sides mean neither or both were given: with no file and no store the test is true ==
    // true, with both it is false == false.
    if (options.out.empty() == !options.store) return "give either --out or --store";
    if (options.append && options.store) return "--append writes to --out only";
    if (options.games == 0 && options.positions == 0) return "give --games or --positions";
    const bool wantsOpenings = mixHas(options.starts.mix, StartKind::OPENINGS);
    if (wantsOpenings && options.openings.empty()) return "openings starts need --openings";
    // parseOptions has already turned a lone --openings into an openings mix, so this concerns an
    // explicit --starts that has no use for the file.
    if (startsGiven && !wantsOpenings && !options.openings.empty())
        return "--openings needs openings in --starts";
    return "";
}

}  // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string& problem) {
    Options options;
    // Tells a mix typed by the user from the default one, which --openings may replace.
    bool startsGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // These two take no value, so they are handled before the next argument is consumed.
        if (name == "--append" || name == "--store") {
            (name == "--append" ? options.append : options.store) = true;
            continue;
        }
        // A last argument without a value ends the parse with problem untouched; --help on its own
        // arrives here.
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        const auto number = [&](std::int64_t low, std::int64_t high) {
            return logic::readNumber(value, {low, high});
        };
        // Starts as a filled optional so that options holding text pass the check below. Only the
        // numeric branches overwrite it, and an empty result then means a refused value.
        std::optional<std::int64_t> read = 0;
        if (name == "--out") {
            options.out = value;
        } else if (name == "--store-dir") {
            options.storeDir = value;
            // Naming the folder is enough to choose the store; --store need not be given as well.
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
            // The fallback never reaches the caller, because the check after the chain returns
            // first when read is empty. The lower bound of 1 leaves 0 free to mean that no limit
            // was given.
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
    // Runs after the loop so that --openings and --starts may come in either order. The weight has
    // no effect in a mix of one entry.
    if (!options.openings.empty() && !startsGiven) options.starts.mix = {{StartKind::OPENINGS, 1}};
    problem = disagreement(options, startsGiven);
    if (!problem.empty()) return std::nullopt;
    return options;
}

}  // namespace korvalen::datagen
