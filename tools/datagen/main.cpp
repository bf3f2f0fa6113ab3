// korvalen-datagen: training data from self-play games of the full engine. Each thread plays
// its own games with its own single-threaded search and a small table; every searched
// position is appended to the file in the record format of engine/full/training/training_data.h,
// with the search's score, the move played and the game's result, unless the run wrote the
// position before. The file is --out, or a new file of the data store (store.h) with a line
// of its manifest. tools/datagen/README.md tells the options; --help sums them up.
//
// Progress goes to standard error every 30 seconds and at the end: positions a second, and how
// much of the threads' time their searches had (the ratio of the data rate to the search's own
// speed). SIGINT or SIGTERM ends the run early: the games in play are dropped, what was
// written is kept and recorded, and the status is 0; a second signal ends it at once.
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>
#include <vector>

#include "build_id.h"
#include "engine/book/location.h"
#include "engine/book/opening_book.h"
#include "engine/full/nnue/built_in_network.h"
#include "generator.h"
#include "options.h"
#include "starts.h"
#include "store.h"

namespace {

using namespace korvalen::datagen;

constexpr int PROGRESS_SECONDS = 30;

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void requestStop(int) {
    stopRequested = true;
}

void stopOnSignals() {
    struct sigaction action {};
    action.sa_handler = requestStop;
    // The second signal has its usual effect.
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int failWith(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

// The network of --network, or the built-in one; nullptr with `problem` when the file is
// refused.
std::shared_ptr<const korvalen::engine::full::Network> chosenNetwork(const std::string& file,
                                                                     std::string& problem) {
    if (file.empty()) return korvalen::engine::full::builtInNetwork();
    return korvalen::engine::full::loadNetworkFile(file, problem);
}

void printTotals(const RunTotals& totals, double seconds, const char* what) {
    const auto count = [](std::uint64_t value) { return static_cast<unsigned long long>(value); };
    const SearchTally& searches = totals.searches;
    const double rate = seconds > 0 ? totals.positions / seconds : 0;
    const double perThread = totals.threadSeconds > 0 ? totals.positions / totals.threadSeconds : 0;
    const double nodesPerPosition =
        searches.searches > 0 ? static_cast<double>(searches.nodes) / searches.searches : 0;
    const double searchSpeed = searches.seconds > 0 ? searches.nodes / searches.seconds : 0;
    const double ratio = searchSpeed > 0 ? perThread * nodesPerPosition / searchSpeed : 0;
    std::fprintf(stderr,
                 "%s: %llu games, %llu positions (%llu quiet, %llu duplicates dropped) in %.0f s: "
                 "%.0f positions/s, %.0f per thread; %.0f nodes a position, %.0f nodes/s a "
                 "thread in search: ratio %.3f; white %llu, draws %llu, black %llu; ended by "
                 "rules %llu, adjudicated won %llu, drawn %llu, by length %llu",
                 what, count(totals.games), count(totals.positions), count(totals.quiet),
                 count(totals.duplicates), seconds, rate, perThread, nodesPerPosition, searchSpeed,
                 ratio, count(totals.whiteWins),
                 count(totals.games - totals.whiteWins - totals.blackWins), count(totals.blackWins),
                 count(totals.ends[0]), count(totals.ends[1]), count(totals.ends[2]),
                 count(totals.ends[3]));
    if (totals.ends[4] != 0) std::fprintf(stderr, ", by tables %llu", count(totals.ends[4]));
    std::fprintf(stderr, "\n");
}

struct Output {
    std::string path;
    std::string folder;  // the store's, when the file is one of it
    std::string name;
};

// The file the run writes: --out, or a new one in the store.
std::optional<Output> chooseOutput(const Options& options, std::string& problem) {
    if (!options.store) return Output{options.out, "", ""};
    const std::string folder = storeFolder(options.storeDir);
    if (folder.empty()) {
        problem = std::string("no store folder: give --store-dir or set ") + STORE_VARIABLE +
                  ", XDG_CACHE_HOME or HOME";
        return std::nullopt;
    }
    if (!makeStoreFolder(folder, problem)) {
        problem = "cannot make the store " + folder + ": " + problem;
        return std::nullopt;
    }
    const std::optional<std::string> name =
        createDataFile(folder, std::time(nullptr), options.seed);
    if (!name) {
        problem = "cannot make a file in the store " + folder;
        return std::nullopt;
    }
    return Output{folder + "/" + *name, folder, *name};
}

ManifestEntry manifestEntry(const Options& options, const Output& output,
                            const std::string& network, const RunTotals& totals, std::time_t date,
                            double seconds) {
    ManifestEntry entry;
    entry.file = output.name;
    entry.build = options.buildId.empty() ? buildId() : options.buildId;
    entry.network = network;
    entry.networkName = options.network.empty() ? "built-in" : options.network;
    entry.nodes = options.play.nodes;
    entry.starts = startMixText(options.starts.mix);
    entry.randomPlies = options.starts.randomPlies;
    entry.seed = options.seed;
    entry.threads = options.threads;
    entry.games = totals.games;
    entry.positions = totals.positions;
    entry.quiet = totals.quiet;
    entry.duplicates = totals.duplicates;
    entry.date = date;
    entry.seconds = seconds;
    entry.interrupted = stopRequested;
    return entry;
}

// Plays the run's games on its threads, with progress every PROGRESS_SECONDS; the seconds the
// run took.
double playAll(Generator& generator, int threadCount) {
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<std::thread> threads;
    std::atomic<int> running{threadCount};
    for (int i = 0; i < threadCount; ++i)
        threads.emplace_back([&] {
            generator.playGames();
            --running;
        });
    double nextProgress = PROGRESS_SECONDS;
    while (running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (elapsed() >= nextProgress) {
            generator.flush();
            printTotals(generator.totals(), elapsed(), "so far");
            nextProgress += PROGRESS_SECONDS;
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    return elapsed();
}

}  // namespace

int main(int argc, char** argv) {
    korvalen::engine::full::builtInNetwork();
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::fputs(helpText().c_str(), stdout);
            return 0;
        }
    std::string problem;
    const std::optional<Options> options = parseOptions(argc, argv, problem);
    if (!options) {
        if (!problem.empty()) std::fprintf(stderr, "%s\n", problem.c_str());
        std::fputs(usageText(), stderr);
        return 2;
    }

    const std::shared_ptr<const korvalen::engine::full::Network> network =
        chosenNetwork(options->network, problem);
    if (!network) return failWith("the network " + options->network + " " + problem);
    std::fprintf(stderr, "network %s\n", network->name.c_str());

    korvalen::engine::book::OpeningBook book;
    const bool bookStarts = mixHas(options->starts.mix, StartKind::BOOK);
    const std::string bookPath =
        options->book.empty() ? korvalen::engine::book::findBook() : options->book;
    if (bookStarts && !book.load(bookPath, &problem))
        return failWith("no book in " + bookPath + (problem.empty() ? "" : ": " + problem));

    std::vector<std::string> openings;
    if (mixHas(options->starts.mix, StartKind::OPENINGS)) {
        int skipped = 0;
        openings = readOpenings(options->openings, skipped);
        if (openings.empty()) return failWith("no playable opening in " + options->openings);
        if (skipped > 0)
            std::fprintf(stderr, "%s: %d lines skipped, no playable position\n",
                         options->openings.c_str(), skipped);
    }
    const StartMaker startMaker(options->starts, bookStarts ? &book : nullptr, std::move(openings));

    const std::optional<Output> output = chooseOutput(*options, problem);
    if (!output) return failWith(problem);
    Generator generator(*options, startMaker, network, output->path, options->append,
                        stopRequested);
    if (!generator.isOpen()) return failWith("cannot write " + output->path);
    if (!output->folder.empty()) std::fprintf(stderr, "writing %s\n", output->path.c_str());
    if (generator.tables()) std::fprintf(stderr, "%s\n", generator.tables()->summary().c_str());

    stopOnSignals();
    const std::time_t date = std::time(nullptr);
    const double seconds = playAll(generator, options->threads);
    const bool closed = generator.close();
    const RunTotals totals = generator.totals();
    if (!closed || !generator.failure().empty()) {
        printTotals(totals, seconds, "stopped");
        std::string note;
        if (!output->folder.empty()) {
            // A file of the store that the manifest does not know holds nothing worth keeping
            // when it is empty.
            std::error_code ignored;
            if (std::filesystem::file_size(output->path, ignored) == 0) {
                std::filesystem::remove(output->path, ignored);
            } else {
                note = " (" + output->path + " is not recorded in the store's manifest)";
            }
        }
        return failWith(generator.failure() + note);
    }
    printTotals(totals, seconds, stopRequested ? "interrupted" : "done");
    if (output->folder.empty()) return 0;
    const std::string line =
        manifestLine(manifestEntry(*options, *output, network->name, totals, date, seconds));
    if (!appendManifestLine(output->folder, line, problem)) return failWith(problem);
    return 0;
}
