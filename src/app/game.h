#pragma once
// One game: a board bound to its two players. The front ends run every game through this class:
// they ask whose turn it is, hand move texts to the side to move, and ask how the game ended.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_clock.h"
#include "engine/book/opening_book.h"
#include "engine/full/tablebase/tablebase_settings.h"
#include "engine/search_limits.h"
#include "engine/strength.h"
#include "logic/board.h"
#include "logic/log.h"
#include "logic/player.h"
#include "logic/types.h"

namespace korvalen::logic {
class Move;
}

namespace korvalen::app {

class Game {
public:
    // Which side a person plays and which the engine; the only modes there are.
    static constexpr std::int8_t ENGINE_VS_ENGINE = 0;
    static constexpr std::int8_t HUMAN_VS_ENGINE = 1;
    static constexpr std::int8_t ENGINE_VS_HUMAN = 2;
    static constexpr std::int8_t HUMAN_VS_HUMAN = 3;

    // No board and no players until init(). The engine's players iterate at most `engineDepth`
    // plies deep.
    explicit Game(std::int8_t mode, int engineDepth = engine::DEFAULT_MAX_DEPTH);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Creates the players of the mode and a board in the initial position, then loads the
    // opening book that its engine players and the hint ask.
    void init();
    // Throws the current game away and starts a new one in `mode`; the clock stays stopped.
    void reinit(std::int8_t mode);
    // The engine takes over the side `engine` and the person the other, on the board as it
    // stands: each side keeps its clock.
    void setEngineSide(logic::Color engine);
    // Gives the move to `side`, in the position as it stands but without an en-passant
    // capture, which only the other side could have made; the history starts anew from there.
    // False, with nothing changed, when the side not to move would then be in check.
    bool setSideToMove(logic::Color side);
    void startClock();
    // Asked by the engine's players where their search looks at the clock; true stops the
    // search, which then plays the best move found so far. Kept for the players of every init.
    void setEngineStopPoll(std::function<bool()> poll);
    // How well the engine's players play, now and in every later init; full strength until
    // it is set.
    void setEngineStrength(const engine::Strength& strength);
    // The endgame tables the engine's players and the hint probe, now and in every later
    // init; none until they are set.
    void setEngineTablebases(const engine::full::TablebaseSettings& tablebases);
    // How the engine's players take their time, now and in every later init: the players'
    // clocks start again under it. The program's own clock until it is set.
    void setEngineClock(const EngineClock& clock);
    const EngineClock& engineClock() const { return engineClock_; }
    // Where the game, its board and its players write their diagnostic lines, now and in
    // every later init; on until it is set.
    void setLog(logic::Log log);
    const logic::Log& log() const { return log_; }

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

    // Takes back the person's last move and the engine's reply after it, or with two people
    // the last move, so that the same side is on move as before it; the clocks pass back. False,
    // with nothing changed, when there are not as many moves.
    bool takeBackTurn();
    // The move the engine would play for the side to move, without playing it: the book's, or
    // the best found within `limits`. nullptr when that side has no legal move.
    std::unique_ptr<logic::Move> hint(const engine::SearchLimits& limits);
    // The moves played since the initial position, as move text (e2e4, e7e8n).
    std::vector<std::string> moveTexts() const;
    // "1-0", "0-1", "1/2-1/2", or "*" while the game goes on, as a game record writes it.
    std::string resultText();
    // Who plays that side: "Human" or the engine's name.
    std::string playerName(logic::Color color) const;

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
    std::unique_ptr<logic::Player> makePlayer(logic::Color color, bool human) const;

    std::unique_ptr<logic::Board> board_;
    bool initialised_ = false;
    std::int8_t mode_;
    int engineDepth_;
    std::function<bool()> engineStopPoll_;
    engine::Strength engineStrength_;
    engine::full::TablebaseSettings engineTablebases_;
    EngineClock engineClock_;
    logic::Log log_;
    engine::book::OpeningBook book_;
    std::unique_ptr<logic::Player> white_;
    std::unique_ptr<logic::Player> black_;
};

}  // namespace korvalen::app
