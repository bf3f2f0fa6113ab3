#include "self_play.h"

#include <cstdlib>
#include <optional>

#include "engine/full/board/move_generator.h"
#include "engine/full/score.h"
#include "engine/full/tablebase/probe.h"
#include "logic/board.h"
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
        winningPlies_ = sign != 0 && sign == winningSign_ ? winningPlies_ + 1 : (sign != 0 ? 1 : 0);
        winningSign_ = sign;
        if (winningPlies_ >= settings_.winPlies) {
            whiteResult = sign;
            return true;
        }
        quietPlies_ = std::abs(whiteScore) <= settings_.drawScore ? quietPlies_ + 1 : 0;
        if (ply >= settings_.drawFromPly && quietPlies_ >= settings_.drawPlies) {
            whiteResult = 0;
            return true;
        }
        return false;
    }

private:
    const SelfPlaySettings& settings_;
    int winningSign_ = 0;
    int winningPlies_ = 0;
    int quietPlies_ = 0;
};

// Plays random legal moves; false when the game ended on the way.
bool playRandomPlies(logic::Board& board, int plies, std::mt19937_64& random) {
    for (int i = 0; i < plies; ++i) {
        logic::MoveList legal;
        board.generateLegalMoves(legal, true);
        if (legal.empty()) return false;
        const std::size_t chosen = random() % legal.size();
        for (std::size_t k = 0; k < legal.size(); ++k) {
            if (k != chosen) delete legal[k];
        }
        legal[chosen]->execute(board);
        board.pushMove(legal[chosen]);
    }
    return !board.isGameOver();
}

CompactMove compactOf(const Position& position, const logic::Move& move) {
    engine::full::MoveList legal;
    engine::full::generateMoves(position, engine::full::MoveKinds::ALL, legal);
    const std::string text = move.toProtocolString();
    for (const engine::full::ScoredMove& entry : legal) {
        if (entry.move.text() == text) return entry.move;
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

// The result from white's view that the tables give the board's position, where they know it:
// their values hold when a capture or pawn move has just been made.
std::optional<int> tableResult(const SelfPlaySettings& settings, const logic::Board& board,
                               Position& position) {
    if (!settings.tables || board.halfmoveClock() != 0) return std::nullopt;
    position.setFromBoard(board);
    const std::optional<engine::full::WdlProbe> probed =
        engine::full::probeWdl(*settings.tables, position);
    if (!probed) return std::nullopt;
    // Under the fifty-move rule a cursed win is a draw.
    const int result = probed->wdl > 1 ? 1 : probed->wdl < -1 ? -1 : 0;
    return position.sideToMove() == engine::full::WHITE_SIDE ? result : -result;
}

}  // namespace

SelfPlay::SelfPlay(const SelfPlaySettings& settings, std::size_t tableMegabytes,
                   std::shared_ptr<const engine::full::Network> network)
    : settings_(settings),
      search_(std::move(network), tableMegabytes),
      position_(std::make_unique<Position>()) {}

GameRecord SelfPlay::play(const std::string& startFen, int randomPlies, std::mt19937_64& random) {
    GameRecord game;
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(startFen, nullptr, nullptr, &error));
    if (!board || !playRandomPlies(*board, randomPlies, random)) return game;

    search_.clearTable();
    engine::SearchLimits limits;
    limits.maxNodes = settings_.nodes;
    Adjudicator adjudicator(settings_);
    for (int ply = randomPlies;; ++ply) {
        if (board->isGameOver()) {
            game.whiteResult = board->winner();
            break;
        }
        if (ply >= settings_.maxPlies) {
            game.end = GameEnd::LENGTH;
            break;
        }
        Position& position = *position_;
        position.setFromBoard(*board);
        logic::Move* chosen = search_.run(*board, limits, nullptr);
        if (chosen == nullptr) break;
        const int score = search_.lastReport().centipawns;
        if (game.positions.empty() && std::abs(score) > settings_.openingScoreLimit) {
            delete chosen;
            return GameRecord{};
        }
        TrainingRecord record = engine::full::recordOf(position);
        record.score = score;
        record.move = compactOf(position, *chosen);
        record.flags = flagsOf(position, record.move, score, ply < settings_.openingPlies);
        game.positions.push_back(record);
        chosen->execute(*board);
        board->pushMove(chosen);

        const int whiteScore = position.sideToMove() == engine::full::WHITE_SIDE ? score : -score;
        int whiteResult = 0;
        if (const std::optional<int> known = tableResult(settings_, *board, *position_)) {
            game.whiteResult = *known;
            game.end = *known == 0 ? GameEnd::DRAW_ADJUDICATED : GameEnd::WIN_ADJUDICATED;
            break;
        }
        if (adjudicator.decides(whiteScore, ply, whiteResult)) {
            game.whiteResult = whiteResult;
            game.end = whiteResult == 0 ? GameEnd::DRAW_ADJUDICATED : GameEnd::WIN_ADJUDICATED;
            break;
        }
    }
    for (TrainingRecord& record : game.positions)
        record.result =
            record.sideToMove == engine::full::WHITE_SIDE ? game.whiteResult : -game.whiteResult;
    return game;
}

}  // namespace korvalen::datagen
