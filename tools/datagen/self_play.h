#pragma once
// One self-play game of the full engine for training data, from a start already on the board:
// a search of a fixed node budget for every move, each searched position kept with its key,
// the score, the move and, once the game has ended, its result. Games are adjudicated to save
// time: a score past a bound for some plies in a row wins, a score near zero for many plies
// late in the game draws, and endgame tables, when a prober is given, decide the positions
// they hold.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/full/board/position.h"
#include "engine/full/search/search.h"
#include "engine/full/training/training_data.h"
#include "logic/board.h"

namespace korvalen::datagen {

struct SelfPlaySettings {
    std::uint64_t nodes = 5000;
    int openingPlies = 16;        // plies from the game's start marked FLAG_OPENING
    int openingScoreLimit = 400;  // a start scored beyond this is played no further
    int winScore = 1000;
    int winPlies = 6;
    int drawScore = 10;
    int drawPlies = 16;
    int drawFromPly = 80;
    int maxPlies = 600;
};

// How a game ended, for the summary.
enum class GameEnd { RULES, WIN_ADJUDICATED, DRAW_ADJUDICATED, LENGTH, TABLES };
inline constexpr int GAME_END_KINDS = 5;

struct GameRecord {
    std::vector<engine::full::TrainingRecord> positions;
    std::vector<std::uint64_t> keys;  // the position key of each record
    int whiteResult = 0;              // 1, 0, -1 from white's view
    GameEnd end = GameEnd::RULES;
};

// The searches a game player made: how many, their nodes by the search's own count, and the
// seconds spent inside them (set-up of each search included).
struct SearchTally {
    std::uint64_t searches = 0;
    std::uint64_t nodes = 0;
    double seconds = 0;
};

// The game's result from the side to move's view (1, 0, -1) when endgame tables hold the
// position, nothing otherwise.
using TableProbe = std::function<std::optional<int>(const engine::full::Position&)>;

class SelfPlay {
public:
    // Searching with the network (nullptr: the hand-written evaluation).
    SelfPlay(const SelfPlaySettings& settings, std::size_t tableMegabytes,
             std::shared_ptr<const engine::full::Network> network);

    // Plays the game on from the board, `startPly` plies after its start. An empty record when
    // the start was too one-sided, or when `stop` was set before the game ended.
    GameRecord play(logic::Board& board, int startPly, const std::atomic<bool>& stop);
    void setTableProbe(TableProbe probe) { tableProbe_ = std::move(probe); }
    const SearchTally& tally() const { return tally_; }

private:
    SelfPlaySettings settings_;
    engine::full::Search search_;
    std::unique_ptr<engine::full::Position> position_;
    TableProbe tableProbe_;
    SearchTally tally_;
};

}  // namespace korvalen::datagen
