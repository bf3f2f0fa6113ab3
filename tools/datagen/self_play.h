#pragma once
// One self-play game of the full engine for training data: a varied opening (a few random
// legal plies from the initial position or from a given one), then a search of a fixed node
// budget for every move, each searched position kept with the score, the move and, once the
// game has ended, its result. Games are adjudicated to save time: a score past a bound for
// some plies in a row wins, a score near zero for many plies late in the game draws, and with
// endgame tables a position they know right after a capture or pawn move has their result.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/full/board/position.h"
#include "engine/full/search/search.h"
#include "engine/full/tablebase/tablebases.h"
#include "engine/full/training/training_data.h"

namespace korvalen::datagen {

struct SelfPlaySettings {
    std::uint64_t nodes = 5000;
    int randomPlies = 8;          // from the initial position; fewer from a given opening
    int openingPlies = 16;        // plies from the game's start marked FLAG_OPENING
    int openingScoreLimit = 400;  // an opening scored beyond this is played no further
    int winScore = 1000;
    int winPlies = 6;
    int drawScore = 10;
    int drawPlies = 16;
    int drawFromPly = 80;
    int maxPlies = 600;
    // Tables that adjudicate; none: only the scores do.
    std::shared_ptr<const engine::full::Tablebases> tables;
};

// How a game ended, for the summary.
enum class GameEnd { RULES, WIN_ADJUDICATED, DRAW_ADJUDICATED, LENGTH };

struct GameRecord {
    std::vector<engine::full::TrainingRecord> positions;
    int whiteResult = 0;  // 1, 0, -1 from white's view
    GameEnd end = GameEnd::RULES;
};

class SelfPlay {
public:
    // Searching with the network (nullptr: the hand-written evaluation).
    SelfPlay(const SelfPlaySettings& settings, std::size_t tableMegabytes,
             std::shared_ptr<const engine::full::Network> network);

    // Plays one game from `startFen` with the random plies that `random` draws. An empty
    // record when the opening ended the game or was too one-sided.
    GameRecord play(const std::string& startFen, int randomPlies, std::mt19937_64& random);

private:
    SelfPlaySettings settings_;
    engine::full::Search search_;
    std::unique_ptr<engine::full::Position> position_;
};

}  // namespace korvalen::datagen
