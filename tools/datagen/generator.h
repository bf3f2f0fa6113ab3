#pragma once
// The games of a run on several threads, each with its own single-threaded search and small
// table, written to one file as they end: positions a run has already written are dropped,
// and the run keeps count of its positions, its games and the time its searches took.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/full/nnue/network.h"
#include "engine/full/tablebase/tablebases.h"
#include "engine/full/training/training_data.h"
#include "options.h"
#include "position_filter.h"
#include "self_play.h"
#include "starts.h"

namespace korvalen::datagen {

// What the run made so far.
struct RunTotals {
    std::uint64_t games = 0;
    std::uint64_t positions = 0;  // written
    std::uint64_t quiet = 0;
    std::uint64_t duplicates = 0;  // searched but not written
    std::uint64_t whiteWins = 0;
    std::uint64_t blackWins = 0;
    std::array<std::uint64_t, GAME_END_KINDS> ends{};
    SearchTally searches;      // of every thread, those of the games that were dropped too
    double threadSeconds = 0;  // the time of every thread, from its start to now or its end
};

class Generator {
public:
    // Writes to `path` (added to when `append`), playing with the network (nullptr: the
    // hand-written evaluation); `startMaker` and `stop` outlive the generator.
    Generator(const Options& options, const StartMaker& startMaker,
              std::shared_ptr<const engine::full::Network> network, const std::string& path,
              bool append, const std::atomic<bool>& stop);

    bool isOpen() const { return writer_.isOpen(); }
    // The Syzygy tables of --syzygy that end the games at the positions they know; nullptr
    // without the option.
    const engine::full::Tablebases* tables() const { return tables_.get(); }
    // One thread's games, until the games or positions asked for are made, the stop is asked
    // for or the run fails.
    void playGames();

    RunTotals totals() const;
    // Puts what was written on the disk; false, and the run failed, on a write error.
    bool flush();
    // Flushes and closes the file; false, and the run failed, on a write error.
    bool close();
    // Why the run failed, as a message; empty while it has not.
    std::string failure() const;

private:
    bool finished() const;
    // A game of the kind, trying starts until one holds a game worth playing.
    GameRecord playOne(SelfPlay& selfPlay, StartKind kind, std::mt19937_64& random);
    // Whether the kind's starts have failed so often that a game of it will not start.
    bool hopeless(StartKind kind) const;
    void fail(const std::string& why);
    // Writes the game's new positions, and adds the searches and the time of its thread since
    // its last game to the totals.
    void save(const GameRecord& game, const SearchTally& moreSearches, double moreSeconds);

    const Options& options_;
    const StartMaker& startMaker_;
    const std::shared_ptr<const engine::full::Network> network_;
    const std::shared_ptr<const engine::full::Tablebases> tables_;
    const std::atomic<bool>& stop_;
    const std::string path_;
    std::atomic<std::uint64_t> nextGame_{0};
    std::atomic<std::uint64_t> written_{0};
    std::atomic<bool> failed_{false};
    std::array<std::atomic<std::uint64_t>, 4> startsTried_{};
    std::array<std::atomic<std::uint64_t>, 4> startsMade_{};

    mutable std::mutex lock_;  // holds the writer, the filter, the totals and the failure
    engine::full::TrainingWriter writer_;
    PositionFilter filter_;
    RunTotals totals_;
    std::string failure_;
};

}  // namespace korvalen::datagen
