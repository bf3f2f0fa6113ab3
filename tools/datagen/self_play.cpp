/*
 * Plays one game at a time by searching the board, recording the searched position and making the
 * chosen move, until the rules, tables, length or scores end it. Each turn first sets the engine's
 * Position from the board, and the record, flags and key are taken from it before the move is
 * made. Results are filled in once the game has ended, since no record can know its result
 * earlier. The search table is cleared for every game, while the tally runs on across games.
 */
#include "self_play.h"

#include <chrono>
#include <cstdlib>

#include "engine/full/board/move_generator.h"
#include "engine/full/score.h"
#include "logic/move.h"

namespace korvalen::datagen {

namespace {

using engine::full::CompactMove;
using engine::full::Position;
using engine::full::TrainingRecord;

// Watches the scores of a game for a decided or a dead drawn position.
class Adjudicator {
public:
    explicit Adjudicator(const SelfPlaySettings& settings) : settings_(settings) {}

    // The score of the ply's search from white's view; true when the game is decided, with
    // `whiteResult` set.
    bool decides(int whiteScore, int ply, int& whiteResult) {
        const int sign = whiteScore >= settings_.winScore    ? 1
                         : whiteScore <= -settings_.winScore ? -1
                                                             : 0;
        // A first decisive score counts 1, a further one for the same side adds 1, and a switch of
        // side starts again at 1. With winScore 1000 and winPlies 6, five plies at 1200 and then
        // one at -1200 leave the count at 1.
        winningPlies_ = sign != 0 && sign == winningSign_ ? winningPlies_ + 1 : (sign != 0 ? 1 : 0);
        winningSign_ = sign;
        if (winningPlies_ >= settings_.winPlies) {
            whiteResult = sign;
            return true;
        }
        // Quiet plies are counted before drawFromPly too: with the default settings, scores quiet
        // since ply 50 draw at ply 80, those quiet since ply 70 at ply 85.
        quietPlies_ = std::abs(whiteScore) <= settings_.drawScore ? quietPlies_ + 1 : 0;
        if (ply >= settings_.drawFromPly && quietPlies_ >= settings_.drawPlies) {
            whiteResult = 0;
            return true;
        }
        return false;
    }

private:
    // A reference, so the settings must outlive the adjudicator; play passes its object's own
    // member.
    const SelfPlaySettings& settings_;
    int winningSign_ = 0;
    int winningPlies_ = 0;
    int quietPlies_ = 0;
};

// The engine's move that the board's move is, castling and promotions included.
CompactMove compactOf(const Position& position, const logic::Move& move) {
    engine::full::MoveList legal;
    engine::full::generateMoves(position, engine::full::MoveKinds::ALL, legal);
    const std::string text = move.toProtocolString();
    // The two move types meet in their protocol text, so position must still be the one before the
    // move. Without a match the default CompactMove is returned.
    for (const engine::full::ScoredMove& entry : legal) {
        if (position.moveText(entry.move) == text) return entry.move;
    }
    return CompactMove();
}

std::uint8_t flagsOf(const Position& position, CompactMove move, int score, bool opening) {
    std::uint8_t flags = 0;
    if (position.inCheck()) flags |= engine::full::FLAG_IN_CHECK;
    if (position.isCapture(move)) flags |= engine::full::FLAG_CAPTURE;
    if (move.isPromotion()) flags |= engine::full::FLAG_PROMOTION;
    if (opening) flags |= engine::full::FLAG_OPENING;
    if (std::abs(score) > engine::full::MATE_BOUND) flags |= engine::full::FLAG_MATE;
    return flags;
}

int whiteView(const Position& position, int score) {
    return position.sideToMove() == engine::full::WHITE_SIDE ? score : -score;
}

}  // namespace

SelfPlay::SelfPlay(const SelfPlaySettings& settings, std::size_t tableMegabytes,
                   std::shared_ptr<const engine::full::Network> network)
    : settings_(settings),
      search_(std::move(network), tableMegabytes),
      position_(std::make_unique<Position>()) {}

GameRecord SelfPlay::play(logic::Board& board, int startPly, const std::atomic<bool>& stop) {
    GameRecord game;
    search_.clearTable();
    engine::SearchLimits limits;
    limits.maxNodes = settings_.nodes;
    Adjudicator adjudicator(settings_);
    for (int ply = startPly;; ++ply) {
        // A stopped game is dropped whole, since its records have no result yet.
        if (stop) return GameRecord{};
        // Asked before the length limit, so a win on the last allowed ply keeps its winner; LENGTH
        // leaves whiteResult at 0, a draw.
        if (board.isGameOver()) {
            game.whiteResult = board.winner();
            break;
        }
        if (ply >= settings_.maxPlies) {
            game.end = GameEnd::LENGTH;
            break;
        }
        Position& position = *position_;
        position.setFromBoard(board);
        if (tableProbe_) {
            // The tables are asked before the search, so a position they decide is not recorded.
            if (const std::optional<int> result = tableProbe_(position)) {
                game.whiteResult = whiteView(position, *result);
                game.end = GameEnd::TABLES;
                break;
            }
        }
        const auto searchStart = std::chrono::steady_clock::now();
        logic::Move* chosen = search_.run(board, limits, nullptr);
        tally_.seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - searchStart).count();
        ++tally_.searches;
        tally_.nodes += search_.nodes();
        if (chosen == nullptr) break;
        const int score = search_.lastReport().centipawns;
        // Only the first searched position is tested. The chosen move is not on the board yet, so
        // it has to be freed here.
        if (game.positions.empty() && std::abs(score) > settings_.openingScoreLimit) {
            delete chosen;
            return GameRecord{};
        }
        TrainingRecord record = engine::full::recordOf(position);
        record.score = score;
        record.move = compactOf(position, *chosen);
        record.flags = flagsOf(position, record.move, score, ply < settings_.openingPlies);
        game.positions.push_back(record);
        game.keys.push_back(position.key());
        chosen->execute(board);
        board.pushMove(chosen);

        int whiteResult = 0;
        if (adjudicator.decides(whiteView(position, score), ply, whiteResult)) {
            game.whiteResult = whiteResult;
            game.end = whiteResult == 0 ? GameEnd::DRAW_ADJUDICATED : GameEnd::WIN_ADJUDICATED;
            break;
        }
    }
    // Each result is from the view of the side to move: a white win is 1 in white's records and -1
    // in black's.
    for (TrainingRecord& record : game.positions)
        record.result =
            record.sideToMove == engine::full::WHITE_SIDE ? game.whiteResult : -game.whiteResult;
    return game;
}

}  // namespace korvalen::datagen
