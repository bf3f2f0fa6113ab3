#pragma once
// One game: a board bound to its two players. The front ends run every game through this class:
// they ask whose turn it is, hand move texts to the side to move, and ask how the game ended.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/search.h"
#include "logic/board.h"
#include "logic/player.h"
#include "logic/types.h"

namespace korvalen::logic {
class Move;
}

namespace korvalen::app {

class Game {
public:
    // Which side a person plays and which the engine; the only modes there are.
    static constexpr std::int8_t engineVsEngine = 0;
    static constexpr std::int8_t humanVsEngine = 1;
    static constexpr std::int8_t engineVsHuman = 2;
    static constexpr std::int8_t humanVsHuman = 3;

    // No board and no players until init(). The engine's players iterate at most `engineDepth`
    // plies deep.
    explicit Game(std::int8_t mode, int engineDepth = engine::DEFAULT_MAX_DEPTH);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Creates the players of the mode and a board in the initial position, then loads the
    // opening book.
    void init();
    // Throws the current game away and starts a new one in `mode`; the clock stays stopped.
    void reinit(std::int8_t mode);
    void startClock();

    bool isHumanTurn() const;
    // Hands the text to the player of the side to move (an engine ignores it); true when a
    // move was played.
    bool gameCommand(const std::string& text);
    bool engineTurn() { return gameCommand(""); }

    // Only on an initialised game.
    bool isGameOver();
    int winner();
    // Why a game without a winner ended.
    logic::DrawKind drawKind();
    void print() const;

    logic::Move* lastMove() const;
    // The position and the sides, for drivers that need more than turns; nullptr before init.
    logic::Board* board() const { return board_.get(); }
    logic::Player* player(logic::Color color) const;

    static std::string version() { return "KorVALEN 0.2b"; }
    // Whether the text looks like a move: the castling words, or file, rank, file, rank
    // (anything after the fourth character is not looked at). No board is consulted.
    static bool isMoveText(const std::string& text);

private:
    void destroyBoard();

    std::unique_ptr<logic::Board> board_;
    bool initialised_ = false;
    std::int8_t mode_;
    int engineDepth_;
    std::unique_ptr<logic::Player> white_;
    std::unique_ptr<logic::Player> black_;
};

}  // namespace korvalen::app
