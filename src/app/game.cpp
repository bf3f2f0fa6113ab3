/*
 * Runs one game: it builds a board around two players and hands each turn to the one whose side
 * the board has on move. The mode decides whether a side gets a HumanPlayer or a CPUPlayer. The
 * engine's settings stay in members, so makePlayer() and init() can give them to new players
 * again, and several setters also pass them to the players in place. The board refers to its
 * players by plain pointers, so it has to go, or be bound to others, before a player is freed.
 */
#include "app/game.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "logic/human_player.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/move_text.h"
#include "logic/player.h"
#include "play/cpu_player.h"

namespace korvalen::app {

namespace {

using logic::Color;

bool whiteIsHuman(std::int8_t mode) {
    return mode == Game::HUMAN_VS_ENGINE || mode == Game::HUMAN_VS_HUMAN;
}

bool blackIsHuman(std::int8_t mode) {
    return mode == Game::ENGINE_VS_HUMAN || mode == Game::HUMAN_VS_HUMAN;
}

}  // namespace

Game::Game(std::int8_t mode, int engineDepth) : mode_(mode), engineDepth_(engineDepth) {}

// Members are destroyed in reverse order of declaration, which would free the players before the
// board that refers to them; destroyBoard() forces the other order.
Game::~Game() {
    destroyBoard();
}

void Game::destroyBoard() {
    // The board refers to its players, so it goes first; nothing uses the players after it.
    board_.reset();
    white_.reset();
    black_.reset();
}

// The new player has no clock control yet: init() sets one up, while setEngineSide() lets it take
// over the clock of the player it replaces. The engine gets the address of this game's own book,
// so it must not outlive the game.
std::unique_ptr<logic::Player> Game::makePlayer(Color color, bool human) const {
    if (human) {
        auto person = std::make_unique<logic::HumanPlayer>(color);
        person->setLog(log_);
        return person;
    }
    auto engine = std::make_unique<korvalen::play::CPUPlayer>(color, engineDepth_, true);
    engine->setLog(log_);
    engine->setBook(&book_);
    if (engineStopPoll_) engine->setStopPoll(engineStopPoll_);
    engine->setStrength(engineStrength_);
    engine->setTablebases(engineTablebases_);
    return engine;
}

void Game::init() {
    white_ = makePlayer(logic::WHITE, whiteIsHuman(mode_));
    black_ = makePlayer(logic::BLACK, blackIsHuman(mode_));
    engineClock_.setUp(*white_);
    engineClock_.setUp(*black_);
    board_ = std::make_unique<logic::Board>(white_.get(), black_.get());
    board_->setLog(log_);
    initialised_ = true;
    // A missing or unreadable book only means the engine searches from the first move.
    std::string problem;
    book_.loadDefault(&problem);
    if (!problem.empty()) log_.error(problem + "; the engine searches instead");
}

// The old board and players go before init() assigns new ones; otherwise the old board would for a
// moment refer to freed players.
void Game::reinit(std::int8_t mode) {
    initialised_ = false;
    mode_ = mode;
    destroyBoard();
    init();
}

// Only a side whose kind of player changes gets a new one. With two people, giving the engine
// Black replaces Black's player alone; from ENGINE_VS_HUMAN the same call replaces both.
void Game::setEngineSide(Color engine) {
    const std::int8_t mode = logic::isWhite(engine) ? ENGINE_VS_HUMAN : HUMAN_VS_ENGINE;
    const bool unchanged = mode == mode_;
    mode_ = mode;
    // Before init() the stored mode is enough, since init() builds the players from it.
    if (!initialised_ || unchanged) return;
    // The players that leave go only once the board is bound to those that take over.
    std::unique_ptr<logic::Player> leaving[2];
    auto takeOver = [&](std::unique_ptr<logic::Player>& side, Color color, bool human) {
        if (side->isHuman() == human) return;
        std::unique_ptr<logic::Player> next = makePlayer(color, human);
        next->takeClockOf(*side);
        leaving[logic::isWhite(color) ? 0 : 1] = std::exchange(side, std::move(next));
    };
    takeOver(white_, logic::WHITE, whiteIsHuman(mode));
    takeOver(black_, logic::BLACK, blackIsHuman(mode));
    board_->attachPlayers(white_.get(), black_.get());
}

// Rewrites the position's FEN with the other side on move and builds a second board from it, so a
// refused position leaves the current board untouched. For example, "w KQkq e3 0 5" becomes "b
// KQkq - 0 5": the counters stay and the en-passant square is dropped.
bool Game::setSideToMove(Color side) {
    if (!initialised_) return false;
    if (board_->sideToMove == side) return true;
    // FEN: placement, side, castling, en passant, half-move clock, move number.
    std::istringstream fields(board_->toFen());
    std::string placement, onMove, castling, enPassant, halfmoves, moveNumber;
    fields >> placement >> onMove >> castling >> enPassant >> halfmoves >> moveNumber;
    const std::string fen = placement + (logic::isWhite(side) ? " w " : " b ") + castling + " - " +
                            halfmoves + ' ' + moveNumber;
    // Looked up before the board is replaced, because afterwards sideToMove names the other side.
    logic::Player& wasOnMove = *player(board_->sideToMove);
    std::string error;
    std::unique_ptr<logic::Board> turned(
        logic::Board::fromFen(fen, white_.get(), black_.get(), &error));
    if (!turned) return false;
    turned->setLog(log_);
    board_ = std::move(turned);
    // The turn passes as after a move: the clock goes with it.
    if (wasOnMove.clockRunning()) {
        wasOnMove.holdClock();
        player(side)->startClock();
    }
    return true;
}

void Game::startClock() {
    if (initialised_) white_->startClock();
}

// Only stored: makePlayer() gives it to engine players built later, and those already playing keep
// what they were given.
void Game::setEngineStopPoll(std::function<bool()> poll) {
    engineStopPoll_ = std::move(poll);
}

// The cast relies on makePlayer(), which builds a CPUPlayer for every side that is not human.
void Game::setEngineStrength(const engine::Strength& strength) {
    engineStrength_ = strength;
    if (!initialised_) return;
    for (logic::Player* player : {white_.get(), black_.get()})
        if (!player->isHuman())
            static_cast<korvalen::play::CPUPlayer*>(player)->setStrength(strength);
}

void Game::setEngineTablebases(const engine::full::TablebaseSettings& tablebases) {
    engineTablebases_ = tablebases;
    if (!initialised_) return;
    for (logic::Player* player : {white_.get(), black_.get()})
        if (!player->isHuman())
            static_cast<korvalen::play::CPUPlayer*>(player)->setTablebases(tablebases);
}

void Game::setEngineClock(const EngineClock& clock) {
    engineClock_ = clock;
    if (!initialised_) return;
    engineClock_.setUp(*white_);
    engineClock_.setUp(*black_);
}

void Game::setLog(logic::Log log) {
    log_ = log;
    if (!initialised_) return;
    board_->setLog(log);
    white_->setLog(log);
    black_->setLog(log);
}

logic::Player* Game::player(Color color) const {
    return logic::isWhite(color) ? white_.get() : black_.get();
}

// The initialised_ test comes first because there is no board to ask before init().
bool Game::isHumanTurn() const {
    return initialised_ && player(board_->sideToMove)->isHuman();
}

// An engine whose clock yields limits plays within them and the text is dropped. Without limits,
// under the program's own budget, it goes through play() just as a person does.
bool Game::gameCommand(const std::string& text) {
    if (!initialised_) {
        log_.error("korvalen:gameCommand called before init");
        return false;
    }
    logic::Player* mover = player(board_->sideToMove);
    if (!mover->isHuman()) {
        if (std::optional<engine::SearchLimits> limits = engineClock_.limitsFor(*mover))
            return static_cast<korvalen::play::CPUPlayer*>(mover)->playWithin(*limits);
    }
    return mover->play(text);
}

bool Game::isGameOver() {
    return board_->isGameOver();
}

int Game::winner() {
    return board_->winner();
}

logic::DrawKind Game::drawKind() {
    return board_->drawKind();
}

void Game::print() const {
    board_->print();
}

logic::Move* Game::lastMove() const {
    return board_ ? board_->lastMove() : nullptr;
}

bool Game::isMoveText(const std::string& text) {
    if (text == "O-O" || text == "O-O-O") return true;
    return logic::readSquares(text).has_value();
}

// The number of moves is checked before anything is popped, so a refusal changes nothing. After
// e2e4 e7e5 against the engine, both moves come off and White is on move again; with two people
// only e7e5 does.
bool Game::takeBackTurn() {
    const std::size_t moves = mode_ == HUMAN_VS_HUMAN ? 1 : 2;
    if (!initialised_ || board_->history().size() < moves) return false;
    for (std::size_t i = 0; i < moves; ++i) {
        // popMove() hands over the move, which is freed at the end of each round.
        std::unique_ptr<logic::Move> move(board_->popMove());
        // The take-back has given the move back to the side that made it.
        player(board_->sideToMove)->retractMove();
    }
    // The board now shows the side that is to move again, so the other side's clock is held before
    // this one starts.
    player(logic::opposite(board_->sideToMove))->holdClock();
    player(board_->sideToMove)->startClock();
    return true;
}

// The adviser reads the game's own board but is not given the game's strength setting or stop
// poll, so a weakened opponent does not weaken the hint.
std::unique_ptr<logic::Move> Game::hint(const engine::SearchLimits& limits) {
    if (!initialised_) return nullptr;
    // An engine of its own: the game's engine players keep their clocks and tables as they are,
    // and a game of two people has none.
    korvalen::play::CPUPlayer adviser(board_->sideToMove, engineDepth_, true);
    adviser.setBoard(board_.get());
    adviser.setBook(&book_);
    adviser.setLog(log_);
    adviser.setTablebases(engineTablebases_);
    engine::SearchLimits held = limits;
    // The caller may ask for less depth than the game's engine has, not more: 20 plies with an
    // engine depth of 12 become 12.
    held.maxDepth = std::min(held.maxDepth, engineDepth_);
    return std::unique_ptr<logic::Move>(adviser.think(held));
}

std::vector<std::string> Game::moveTexts() const {
    std::vector<std::string> texts;
    if (!board_) return texts;
    for (const logic::Move* move : board_->history())
        texts.push_back(move->toProtocolString());
    return texts;
}

// The game must be known to be over before winner() is read, because any value other than the two
// colours counts as a draw here.
std::string Game::resultText() {
    if (!initialised_ || !isGameOver()) return "*";
    switch (winner()) {
        case logic::WHITE:
            return "1-0";
        case logic::BLACK:
            return "0-1";
        default:
            return "1/2-1/2";
    }
}

// Answers from the mode rather than from the players, so it also works before init().
std::string Game::playerName(Color color) const {
    const bool human = logic::isWhite(color) ? whiteIsHuman(mode_) : blackIsHuman(mode_);
    return human ? "Human" : "KorVALEN";
}

}  // namespace korvalen::app
