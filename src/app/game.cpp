#include "app/game.h"

#include "engine/opening_book.h"
#include "logic/cpu_player.h"
#include "logic/human_player.h"
#include "logic/log.h"
#include "logic/move_text.h"
#include "logic/player.h"

namespace korvalen::app {

namespace {

using logic::Color;

std::unique_ptr<logic::Player> makePlayer(Color color, bool human, int engineDepth) {
    if (human) return std::make_unique<logic::HumanPlayer>(color);
    return std::make_unique<logic::CPUPlayer>(color, engineDepth, true);
}

bool whiteIsHuman(std::int8_t mode) {
    return mode == Game::humanVsEngine || mode == Game::humanVsHuman;
}

bool blackIsHuman(std::int8_t mode) {
    return mode == Game::engineVsHuman || mode == Game::humanVsHuman;
}

}  // namespace

Game::Game(std::int8_t mode, int engineDepth) : mode_(mode), engineDepth_(engineDepth) {}

Game::~Game() {
    destroyBoard();
}

void Game::destroyBoard() {
    // The board refers to its players, so it goes first; nothing uses the players after it.
    board_.reset();
    white_.reset();
    black_.reset();
}

void Game::init() {
    white_ = makePlayer(logic::WHITE, whiteIsHuman(mode_), engineDepth_);
    black_ = makePlayer(logic::BLACK, blackIsHuman(mode_), engineDepth_);
    board_ = std::make_unique<logic::Board>(white_.get(), black_.get());
    initialised_ = true;
    // A missing or unreadable book only means the engine searches from the first move.
    engine::OpeningBook::loadDefault();
}

void Game::reinit(std::int8_t mode) {
    initialised_ = false;
    mode_ = mode;
    destroyBoard();
    init();
}

void Game::startClock() {
    if (initialised_) white_->startClock();
}

logic::Player* Game::player(Color color) const {
    return logic::isWhite(color) ? white_.get() : black_.get();
}

bool Game::isHumanTurn() const {
    return initialised_ && player(board_->sideToMove)->isHuman();
}

bool Game::gameCommand(const std::string& text) {
    if (!initialised_) {
        logic::logError("korvalen:gameCommand called before init");
        return false;
    }
    return player(board_->sideToMove)->play(text);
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

}  // namespace korvalen::app
