/*
 * Replays a game on a board of its own, has the full search judge each position reached, then
 * derives the verdict on each move from the two positions around it. One `PositionJudge` serves
 * the whole game, so its search object is reused from position to position. Scores are from the
 * side to move, which changes with each move, so `judgeMove` turns the later score round before
 * comparing.
 */
#include "play/game_analysis.h"

#include <algorithm>
#include <memory>

#include "engine/full/eval/wdl_model.h"
#include "engine/full/nnue/built_in_network.h"
#include "engine/full/search/search.h"
#include "logic/board.h"
#include "logic/clock.h"
#include "logic/move.h"
#include "logic/played_line.h"

namespace korvalen::play {

namespace {

// The chances are in thousandths: 500 wins and 300 draws give (500 + 150) / 1000 = 0.65.
double expectedScore(const engine::full::WinDrawLoss& chances) {
    return (chances.win + chances.draw / 2.0) / 1000.0;
}

// Searches the side to move of the board, which is as before afterwards.
class PositionJudge {
public:
    explicit PositionJudge(const AnalysisLimits& limits)
        : limits_(limits), search_(engine::full::builtInNetwork()) {
        search_.setReporter([this](const engine::SearchReport& report) {
            if (report.line == 1) last_ = report;
        });
    }

    PositionVerdict judge(logic::Board& board) {
        PositionVerdict verdict;
        verdict.sideToMove = board.sideToMove;
        if (board.isGameOver()) {
            // With a winner, the side to move is the one mated, hence its score of 0. The line
            // stays empty, as there is no move to propose.
            verdict.ending = board.winner() != 0 ? Ending::Checkmate : Ending::Draw;
            verdict.expectedScore = verdict.ending == Ending::Checkmate ? 0.0 : 0.5;
            return verdict;
        }
        const engine::SearchReport report = search(board);
        verdict.centipawns = report.centipawns;
        verdict.mateInMoves = report.mateInMoves;
        verdict.depth = report.depth;
        verdict.line = report.pv;
        verdict.expectedScore = expectedScore(engine::full::winDrawLoss(
            report.centipawns, report.mateInMoves, engine::full::wdlMaterial(board)));
        return verdict;
    }

private:
    // The time is kept by the stop poll rather than by the search's own time plan, which
    // would play a forced move without a look at it, and so without a score.
    engine::SearchReport search(logic::Board& board) {
        engine::SearchLimits limits;
        limits.maxDepth = limits_.maxDepth;
        limits.maxNodes = limits_.maxNodes;
        // Taken anew for each position, so time left over from one is not added to the next.
        const std::int64_t start = logic::monotonicMillis();
        search_.setStopPoll([this, start] {
            return logic::monotonicMillis() - start >= limits_.millisPerPosition;
        });
        // Cleared so that an empty line below means that this search reported nothing, rather than
        // leaving the previous position's report in place.
        last_ = engine::SearchReport{};
        // The move returned is owned here only to be freed; the verdict comes from the report.
        std::unique_ptr<logic::Move> best(search_.run(board, limits, nullptr));
        if (last_.pv.empty()) {
            // Stopped before its first iteration ended: that one iteration is always searched.
            search_.setStopPoll({});
            limits.maxDepth = 1;
            best.reset(search_.run(board, limits, nullptr));
        }
        return last_;
    }

    AnalysisLimits limits_;
    engine::full::Search search_;
    engine::SearchReport last_;
};

// Example: 0.60 before the move and 0.65 for the opponent after it leave the mover 0.35, a drop of
// 0.25, which is marked as a mistake. The engine's own choice is set to 0 outright, since two
// separate searches can disagree about the same line. That test compares texts, so both must be in
// the same notation.
MoveVerdict judgeMove(const std::string& move, const PositionVerdict& before,
                      const PositionVerdict& after) {
    MoveVerdict verdict;
    verdict.move = move;
    const bool best = !before.line.empty() && before.line.front() == move;
    // The side to move after the move is the mover's opponent.
    const double kept = 1.0 - after.expectedScore;
    verdict.drop = best ? 0.0 : std::max(before.expectedScore - kept, 0.0);
    verdict.mark = markForDrop(verdict.drop);
    return verdict;
}

// Null when the FEN is refused, and `analyseGame` then returns an empty analysis. The boards are
// made without players, as moves are made on them directly.
std::unique_ptr<logic::Board> startBoard(const std::string& startFen, bool chess960) {
    if (startFen.empty()) return std::make_unique<logic::Board>(nullptr, nullptr);
    std::string error;
    return std::unique_ptr<logic::Board>(
        logic::Board::fromFen(startFen, nullptr, nullptr, &error, chess960));
}

}  // namespace

const char* markSymbol(MoveMark mark) {
    switch (mark) {
        case MoveMark::Blunder:
            return "??";
        case MoveMark::Mistake:
            return "?";
        case MoveMark::Inaccuracy:
            return "?!";
        default:
            return "";
    }
}

// Tested from the largest threshold down, as a big drop passes the smaller ones too; a drop equal
// to a threshold gets its mark.
MoveMark markForDrop(double drop) {
    if (drop >= BLUNDER_DROP) return MoveMark::Blunder;
    if (drop >= MISTAKE_DROP) return MoveMark::Mistake;
    if (drop >= INACCURACY_DROP) return MoveMark::Inaccuracy;
    return MoveMark::None;
}

GameAnalysis analyseGame(const std::string& startFen, bool chess960,
                         const std::vector<std::string>& moves, const AnalysisLimits& limits,
                         const AnalysisProgress& progress) {
    GameAnalysis analysis;
    std::unique_ptr<logic::Board> board = startBoard(startFen, chess960);
    if (!board) return analysis;
    // Cut at the first illegal text, which is why the move found in the loop below is used without
    // a null check.
    const std::vector<std::string> played(moves.begin(),
                                          moves.begin() + logic::legalLength(*board, moves));
    PositionJudge judge(limits);
    // The end is tested after judging, so the final position is included: 3 moves give 4 verdicts,
    // and a game without moves gives one.
    for (std::size_t i = 0;; ++i) {
        analysis.positions.push_back(judge.judge(*board));
        if (progress) progress(i + 1, played.size() + 1);
        if (i == played.size()) break;
        // Looked up on the board as it stands before the move, so each move must be made before
        // the next text is read.
        logic::Move* move = board->findMoveByText(played[i]);
        move->execute(*board);
        board->pushMove(move);
    }
    // There is one position more than there are moves, so index i + 1 is valid for the last move
    // as well.
    for (std::size_t i = 0; i < played.size(); ++i)
        analysis.moves.push_back(
            judgeMove(played[i], analysis.positions[i], analysis.positions[i + 1]));
    return analysis;
}

}  // namespace korvalen::play
