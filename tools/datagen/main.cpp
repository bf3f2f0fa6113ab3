// korvalen-datagen: training data from self-play games of the full engine. Each thread plays
// its own games with its own single-threaded search and a small table; every searched
// position is appended to FILE in the record format of engine/full/training/training_data.h, with
// the search's score, the move played and the game's result.
//
//   korvalen-datagen --out FILE [--games N | --positions N] [--nodes N] [--threads N]
//                    [--seed N] [--openings FILE.epd] [--random-plies N] [--hash MB] [--append]
//                    [--network FILE.nnue] [--syzygy PATH]
//
// The games are searched with the built-in network, or with the network of --network. With
// --syzygy the Syzygy tables of PATH adjudicate every position they know after a capture or a
// pawn move.
// Without --openings the games start from the initial position with a few random plies;
// with it each game starts from a random line of the file and fewer random plies. The same
// seed gives the same openings. Progress and the final throughput go to standard error.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/full/nnue/built_in_network.h"
#include "logic/number_text.h"
#include "self_play.h"

namespace {

using korvalen::datagen::GameEnd;
using korvalen::datagen::GameRecord;
using korvalen::datagen::SelfPlay;
using korvalen::datagen::SelfPlaySettings;

constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr int PROGRESS_SECONDS = 30;

struct Options {
    std::string out;
    std::string openings;
    std::string network;  // empty: the built-in one
    std::uint64_t games = 0;
    std::uint64_t positions = 0;
    int threads = 1;
    std::uint64_t seed = 1;
    std::size_t hashMegabytes = 2;
    bool append = false;
    SelfPlaySettings play;
};

void usage() {
    std::fprintf(stderr,
                 "usage: korvalen-datagen --out FILE [--games N | --positions N] [--nodes N]\n"
                 "       [--threads N] [--seed N] [--openings FILE.epd] [--random-plies N]\n"
                 "       [--hash MB] [--append] [--network FILE.nnue] [--syzygy PATH]\n");
}

std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--append") {
            options.append = true;
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        const auto number = [&](std::int64_t low, std::int64_t high) {
            return korvalen::logic::readNumber(value, {low, high});
        };
        std::optional<std::int64_t> read = 0;
        if (name == "--out") {
            options.out = value;
        } else if (name == "--openings") {
            options.openings = value;
        } else if (name == "--network") {
            options.network = value;
        } else if (name == "--syzygy") {
            options.play.tables = std::make_shared<const korvalen::engine::full::Tablebases>(value);
        } else if (name == "--games") {
            read = number(1, 1'000'000'000);
            options.games = static_cast<std::uint64_t>(read.value_or(0));
        } else if (name == "--positions") {
            read = number(1, 4'000'000'000);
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
            options.play.randomPlies = static_cast<int>(read.value_or(0));
        } else if (name == "--hash") {
            read = number(1, 4096);
            options.hashMegabytes = static_cast<std::size_t>(read.value_or(1));
        } else {
            return std::nullopt;
        }
        if (!read) return std::nullopt;
    }
    if (options.out.empty() || (options.games == 0 && options.positions == 0)) return std::nullopt;
    return options;
}

// The placements of an EPD file, each made a FEN.
std::vector<std::string> readOpenings(const std::string& path) {
    std::vector<std::string> fens;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string placement, side, castling, ep;
        if (fields >> placement >> side >> castling >> ep)
            fens.push_back(placement + ' ' + side + ' ' + castling + ' ' + ep + " 0 1");
    }
    return fens;
}

std::uint64_t mixed(std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

struct Totals {
    std::atomic<std::uint64_t> nextGame{0};
    std::atomic<std::uint64_t> games{0};
    std::atomic<std::uint64_t> positions{0};
    std::atomic<std::uint64_t> ends[4] = {};
    std::atomic<std::uint64_t> whiteWins{0};
    std::atomic<std::uint64_t> blackWins{0};
    std::atomic<bool> failed{false};
};

class Generator {
public:
    Generator(const Options& options, std::vector<std::string> openings,
              std::shared_ptr<const korvalen::engine::full::Network> network)
        : options_(options),
          openings_(std::move(openings)),
          network_(std::move(network)),
          writer_(options.out, options.append) {}

    bool isOpen() const { return writer_.isOpen(); }
    const Totals& totals() const { return totals_; }

    // One thread's games, until the games or positions asked for are made.
    void playGames() {
        SelfPlay selfPlay(options_.play, options_.hashMegabytes, network_);
        while (!finished()) {
            const std::uint64_t index = totals_.nextGame++;
            if (options_.games != 0 && index >= options_.games) break;
            std::mt19937_64 random(mixed(options_.seed * 0x100000001b3ULL + index));
            // Until an opening holds a game worth playing.
            GameRecord game;
            while (game.positions.empty() && !finished())
                game = playOne(selfPlay, random);
            save(game);
        }
    }

    bool finished() const {
        return totals_.failed ||
               (options_.positions != 0 && totals_.positions >= options_.positions);
    }

private:
    GameRecord playOne(SelfPlay& selfPlay, std::mt19937_64& random) {
        const int base = options_.play.randomPlies;
        if (openings_.empty()) {
            const int plies = base < 2 ? base : base - 2 + static_cast<int>(random() % 4);
            return selfPlay.play(START_FEN, plies, random);
        }
        const std::string& fen = openings_[random() % openings_.size()];
        return selfPlay.play(fen, base / 4 + static_cast<int>(random() % 3), random);
    }

    void save(const GameRecord& game) {
        if (game.positions.empty()) return;
        std::lock_guard<std::mutex> lock(writing_);
        for (const korvalen::engine::full::TrainingRecord& record : game.positions) {
            if (!writer_.write(record)) totals_.failed = true;
        }
        totals_.positions += game.positions.size();
        ++totals_.games;
        ++totals_.ends[static_cast<int>(game.end)];
        if (game.whiteResult > 0) ++totals_.whiteWins;
        if (game.whiteResult < 0) ++totals_.blackWins;
    }

    const Options& options_;
    const std::vector<std::string> openings_;
    const std::shared_ptr<const korvalen::engine::full::Network> network_;
    korvalen::engine::full::TrainingWriter writer_;
    std::mutex writing_;
    Totals totals_;
};

void printTotals(const Totals& totals, double seconds, int threads, const char* what) {
    const std::uint64_t games = totals.games;
    const std::uint64_t positions = totals.positions;
    const double rate = seconds > 0 ? positions / seconds : 0;
    std::fprintf(stderr,
                 "%s: %llu games, %llu positions in %.0f s: %.0f positions/s, %.0f per thread; "
                 "white %llu, draws %llu, black %llu; ended by rules %llu, adjudicated won %llu, "
                 "drawn %llu, by length %llu\n",
                 what, static_cast<unsigned long long>(games),
                 static_cast<unsigned long long>(positions), seconds, rate, rate / threads,
                 static_cast<unsigned long long>(totals.whiteWins.load()),
                 static_cast<unsigned long long>(games - totals.whiteWins - totals.blackWins),
                 static_cast<unsigned long long>(totals.blackWins.load()),
                 static_cast<unsigned long long>(totals.ends[0].load()),
                 static_cast<unsigned long long>(totals.ends[1].load()),
                 static_cast<unsigned long long>(totals.ends[2].load()),
                 static_cast<unsigned long long>(totals.ends[3].load()));
}

// The network of --network, or the built-in one; nullptr, told, when the file is refused.
std::shared_ptr<const korvalen::engine::full::Network> chosenNetwork(const std::string& file) {
    if (file.empty()) return korvalen::engine::full::builtInNetwork();
    std::string problem;
    std::shared_ptr<const korvalen::engine::full::Network> network =
        korvalen::engine::full::loadNetworkFile(file, problem);
    if (!network) std::fprintf(stderr, "the network %s %s\n", file.c_str(), problem.c_str());
    return network;
}

}  // namespace

int main(int argc, char** argv) {
    korvalen::engine::full::builtInNetwork();
    const std::optional<Options> options = parseOptions(argc, argv);
    if (!options) {
        usage();
        return 2;
    }
    std::vector<std::string> openings;
    if (!options->openings.empty()) {
        openings = readOpenings(options->openings);
        if (openings.empty()) {
            std::fprintf(stderr, "no openings in %s\n", options->openings.c_str());
            return 1;
        }
    }
    const std::shared_ptr<const korvalen::engine::full::Network> network =
        chosenNetwork(options->network);
    if (!network) return 1;
    std::fprintf(stderr, "network %s\n", network->name.c_str());
    if (options->play.tables) std::fprintf(stderr, "%s\n", options->play.tables->summary().c_str());
    Generator generator(*options, std::move(openings), network);
    if (!generator.isOpen()) {
        std::fprintf(stderr, "cannot write %s\n", options->out.c_str());
        return 1;
    }

    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    std::atomic<int> running{options->threads};
    for (int i = 0; i < options->threads; ++i)
        threads.emplace_back([&] {
            generator.playGames();
            --running;
        });
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double nextProgress = PROGRESS_SECONDS;
    while (running > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (elapsed() >= nextProgress) {
            printTotals(generator.totals(), elapsed(), options->threads, "so far");
            nextProgress += PROGRESS_SECONDS;
        }
    }
    for (std::thread& thread : threads)
        thread.join();
    printTotals(generator.totals(), elapsed(), options->threads, "done");
    if (generator.totals().failed) {
        std::fprintf(stderr, "write error on %s\n", options->out.c_str());
        return 1;
    }
    return 0;
}
