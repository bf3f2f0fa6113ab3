/*
 * Runs self-play games on several threads and gathers them into one file. Each thread calls
 * playGames, which takes the next game number, seeds a random generator from it, lets playOne find
 * a start that yields a game, and hands the record to save. The writer, filter, totals and failure
 * text are shared under one mutex, while atomics carry the game numbers, start counts and end
 * conditions that threads read without it. The first failure is kept, and it makes every thread
 * leave its loop.
 */
#include "generator.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include "engine/full/tablebase/probe.h"

namespace korvalen::datagen {

namespace {

// Starts of one kind tried in a row before a run gives up on the kind when fewer than one in
// this many began a game.
constexpr std::uint64_t HOPELESS_TRIES = 1000;
// Games the positions of a run of --games are reckoned at, for the filter's size.
constexpr std::uint64_t POSITIONS_A_GAME = 200;

// Each step can be reversed, so different inputs give different results, and neighbouring game
// numbers give seeds that look unrelated.
std::uint64_t mixed(std::uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// A target in positions wins over one in games; 1,000 games alone are reckoned as 200,000
// positions.
std::uint64_t expectedPositions(const Options& options) {
    return options.positions != 0 ? options.positions : options.games * POSITIONS_A_GAME;
}

// The tables' result for the side to move of a position they know: one right after a capture or
// pawn move, when the value they hold is exact. Each thread probes on a copy of its own.
TableProbe tableProbe(std::shared_ptr<const engine::full::Tablebases> tables) {
    // Copies of the returned function share this one scratch position, so a probe must stay within
    // the thread it was made for.
    auto scratch = std::make_shared<engine::full::Position>();
    return [tables, scratch](const engine::full::Position& position) -> std::optional<int> {
        if (position.halfmoveClock() != 0 || !engine::full::probeable(*tables, position))
            return std::nullopt;
        *scratch = position;
        // The result is folded to three values below: 2 becomes 1, -2 becomes -1, and 1, 0 and -1
        // become 0.
        const std::optional<engine::full::WdlProbe> probed =
            engine::full::probeWdl(*tables, *scratch);
        if (!probed) return std::nullopt;
        // Under the fifty-move rule a cursed win is a draw.
        return probed->wdl > 1 ? 1 : probed->wdl < -1 ? -1 : 0;
    };
}

// Indexes startsTried_ and startsMade_, which have four elements, so a kind's value must stay
// below 4.
std::size_t kindIndex(StartKind kind) {
    return static_cast<std::size_t>(kind);
}

// Reads errno, so it has to be called straight after the write that failed.
std::string writeError(const std::string& path) {
    return "write error on " + path + ": " + std::strerror(errno);
}

// The tally of a SelfPlay keeps growing; the difference is what has not yet been added to the
// totals.
SearchTally since(const SearchTally& now, const SearchTally& before) {
    return {now.searches - before.searches, now.nodes - before.nodes, now.seconds - before.seconds};
}

}  // namespace

// The options are kept by reference as well and must outlive the generator. The shift by 20 turns
// megabytes into bytes: 64 becomes 67,108,864.
Generator::Generator(const Options& options, const StartMaker& startMaker,
                     std::shared_ptr<const engine::full::Network> network, const std::string& path,
                     bool append, const std::atomic<bool>& stop)
    : options_(options),
      startMaker_(startMaker),
      network_(std::move(network)),
      tables_(options.syzygy.empty()
                  ? nullptr
                  : std::make_shared<const engine::full::Tablebases>(options.syzygy)),
      stop_(stop),
      path_(path),
      writer_(path, append),
      filter_(expectedPositions(options), options.filterMegabytes << 20) {}

// The position target is checked between games, so a run can pass it: at 990 of 1,000, a game with
// 60 new positions ends at 1,050, and games in play on other threads are still added.
bool Generator::finished() const {
    return stop_ || failed_ || (options_.positions != 0 && written_ >= options_.positions);
}

// Counts the starts of all threads over the whole run. With 1,000 tried, none made is hopeless but
// one made is not (1,000 < 1,000 is false); that single game no longer suffices at 1,001 tried.
bool Generator::hopeless(StartKind kind) const {
    const std::uint64_t tried = startsTried_[kindIndex(kind)];
    return tried >= HOPELESS_TRIES && startsMade_[kindIndex(kind)] * HOPELESS_TRIES < tried;
}

// Takes lock_, which is not recursive, so code already holding it sets failure_ and failed_
// directly, as save does.
void Generator::fail(const std::string& why) {
    std::lock_guard<std::mutex> guard(lock_);
    if (failure_.empty()) failure_ = why;
    failed_ = true;
}

std::string Generator::failure() const {
    std::lock_guard<std::mutex> guard(lock_);
    return failure_;
}

void Generator::playGames() {
    SelfPlay selfPlay(options_.play, options_.hashMegabytes, network_);
    if (tables_) selfPlay.setTableProbe(tableProbe(tables_));
    SearchTally published;
    auto lastSave = std::chrono::steady_clock::now();
    // Saves the game with what the thread did since the last.
    const auto saveWithTally = [&](const GameRecord& game) {
        const auto now = std::chrono::steady_clock::now();
        save(game, since(selfPlay.tally(), published),
             std::chrono::duration<double>(now - lastSave).count());
        published = selfPlay.tally();
        lastSave = now;
    };
    while (!finished()) {
        // The atomic increment gives each number to one thread only.
        const std::uint64_t index = nextGame_++;
        if (options_.games != 0 && index >= options_.games) break;
        // The seed depends on the run's seed and the game number, not on the thread, so the drawn
        // kind and first start are the same whichever thread takes the game.
        std::mt19937_64 random(mixed(options_.seed * 0x100000001b3ULL + index));
        saveWithTally(playOne(selfPlay, startMaker_.draw(random), random));
    }
    // The searches and time of a game dropped by a stop count too.
    saveWithTally(GameRecord{});
}

// Further tries go on with the same random generator, so they draw new numbers. After fail,
// finished() is true and the loop ends with an empty record.
GameRecord Generator::playOne(SelfPlay& selfPlay, StartKind kind, std::mt19937_64& random) {
    while (!finished()) {
        ++startsTried_[kindIndex(kind)];
        const Start start = startMaker_.make(kind, random);
        if (start.board) {
            GameRecord game = selfPlay.play(*start.board, start.plies, stop_);
            if (!game.positions.empty()) {
                ++startsMade_[kindIndex(kind)];
                return game;
            }
        }
        if (hopeless(kind)) {
            const std::string what = kind == StartKind::OPENINGS
                                         ? "opening in " + options_.openings
                                         : std::string(startKindName(kind)) + " start";
            fail("no playable " + what + ": " + std::to_string(startsTried_[kindIndex(kind)]) +
                 " tried, " + std::to_string(startsMade_[kindIndex(kind)]) + " began a game");
        }
    }
    return GameRecord{};
}

void Generator::save(const GameRecord& game, const SearchTally& moreSearches, double moreSeconds) {
    std::lock_guard<std::mutex> guard(lock_);
    totals_.threadSeconds += moreSeconds;
    totals_.searches.searches += moreSearches.searches;
    totals_.searches.nodes += moreSearches.nodes;
    totals_.searches.seconds += moreSearches.seconds;
    // An empty record brings only search counts and time, and does not count as a game.
    if (game.positions.empty()) return;
    for (std::size_t i = 0; i < game.positions.size(); ++i) {
        // The key at i belongs to the position at i. A game whose positions are all dropped still
        // counts in the games and results below.
        if (!filter_.insert(game.keys[i])) {
            ++totals_.duplicates;
            continue;
        }
        if (!writer_.write(game.positions[i]) && failure_.empty()) {
            failure_ = writeError(path_);
            failed_ = true;
        }
        ++totals_.positions;
        if (game.positions[i].isQuiet()) ++totals_.quiet;
    }
    // Published once per game so that finished() can read it without the lock.
    written_ = totals_.positions;
    ++totals_.games;
    ++totals_.ends[static_cast<std::size_t>(game.end)];
    // Draws have no counter; they are the games left after both kinds of wins.
    if (game.whiteResult > 0) ++totals_.whiteWins;
    if (game.whiteResult < 0) ++totals_.blackWins;
}

RunTotals Generator::totals() const {
    std::lock_guard<std::mutex> guard(lock_);
    return totals_;
}

// Holds the lock while flushing, so threads that want to save a game wait.
bool Generator::flush() {
    std::lock_guard<std::mutex> guard(lock_);
    if (writer_.flush()) return true;
    if (failure_.empty()) failure_ = writeError(path_);
    failed_ = true;
    return false;
}

bool Generator::close() {
    std::lock_guard<std::mutex> guard(lock_);
    // An earlier failure also gives false, even when the file itself closes without error.
    if (writer_.close()) return !failed_;
    if (failure_.empty()) failure_ = writeError(path_);
    failed_ = true;
    return false;
}

}  // namespace korvalen::datagen
