/*
 * Turns a game record into an annotated one: the engine analyses the game once, and notes, score
 * curve and summary are each derived from that one result. They share one indexing rule:
 * positions[i] is the position before moves[i] and positions[i + 1] the one after it, so there is
 * one more position than there are moves. Verdicts are given from the side to move's view and are
 * turned to White's view before they are written or plotted.
 */
#include "app/game_annotation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/game.h"
#include "logic/board.h"
#include "logic/move.h"
#include "logic/san.h"

namespace korvalen::app {

namespace {

// The two sides' expected scores add up to 1, so 0.3 with Black to move is 0.7 for White.
double whiteScore(const play::PositionVerdict& position) {
    return logic::isWhite(position.sideToMove) ? position.expectedScore
                                               : 1.0 - position.expectedScore;
}

std::string tagValue(const PgnRecord& record, const std::string& name) {
    for (const PgnTag& tag : record.tags)
        if (tag.name == name) return tag.value;
    return "?";
}

// Overwrites an existing tag in place, so annotating a record again does not leave two Annotator
// tags; a new name goes to the end.
void setTag(PgnRecord& record, const std::string& name, const std::string& value) {
    for (PgnTag& tag : record.tags) {
        if (tag.name == name) {
            tag.value = value;
            return;
        }
    }
    record.tags.push_back({name, value});
}

// Builds one note per move, in the order of the moves, because the PGN writer pairs notes with
// moves by index.
std::vector<MoveNote> notesOf(const play::GameAnalysis& analysis) {
    std::vector<MoveNote> notes;
    for (std::size_t i = 0; i < analysis.moves.size(); ++i) {
        const play::MoveVerdict& move = analysis.moves[i];
        const play::PositionVerdict& before = analysis.positions[i];
        MoveNote note;
        note.mark = play::markSymbol(move.mark);
        note.comment = scoreComment(analysis.positions[i + 1]);
        if (move.mark != play::MoveMark::None) {
            // The better line starts from the position before the move, as an alternative to it. A
            // line of 12 plies is cut to 8, one of 3 is kept whole.
            const std::size_t plies = std::min(before.line.size(), VARIATION_PLIES);
            note.variation.assign(before.line.begin(), before.line.begin() + plies);
            note.variationComment = scoreComment(before);
        }
        notes.push_back(note);
    }
    return notes;
}

// The scores are filled in before the board is built, so a start position that cannot be read
// still leaves a curve, only without move names and marks.
ScoreCurve curveOf(const PgnRecord& record, const play::GameAnalysis& analysis) {
    ScoreCurve curve;
    curve.title =
        tagValue(record, "White") + " - " + tagValue(record, "Black") + ", " + record.result;
    for (const play::PositionVerdict& position : analysis.positions)
        curve.whiteScores.push_back(whiteScore(position));
    std::unique_ptr<logic::Board> board = startBoard(record);
    if (!board) return curve;
    curve.firstMoveNumber = board->fullmoveNumber();
    curve.whiteMovesFirst = logic::isWhite(board->sideToMove);
    // Each move named as a record writes it (12. Qg4, 12... Bxg4), for the marked moves' dots.
    for (const play::MoveVerdict& verdict : analysis.moves) {
        std::unique_ptr<logic::Move> move(board->findMoveByText(verdict.move));
        if (!move) break;
        const std::string number = std::to_string(board->fullmoveNumber()) +
                                   (logic::isWhite(board->sideToMove) ? ". " : "... ");
        // Number and SAN depend on the position before the move, so both are taken before it is
        // executed.
        curve.moveNames.push_back(number + logic::sanText(*board, *move));
        curve.marks.push_back(verdict.mark);
        move->execute(*board);
        board->pushMove(move.release());
    }
    return curve;
}

std::string countOf(int count, const char* one, const char* several) {
    return std::to_string(count) + " " + (count == 1 ? one : several);
}

// Moves are credited by the side to move in the position before them, not by odd and even index,
// so games that start with Black count correctly.
std::string summaryOf(const play::GameAnalysis& analysis) {
    std::string summary;
    for (logic::Color side : {logic::WHITE, logic::BLACK}) {
        // Indexed by the value of MoveMark, so those values have to stay within 0 to 3.
        int counts[4] = {};
        for (std::size_t i = 0; i < analysis.moves.size(); ++i)
            if (analysis.positions[i].sideToMove == side)
                ++counts[static_cast<int>(analysis.moves[i].mark)];
        using play::MoveMark;
        summary +=
            std::string(logic::isWhite(side) ? "White: " : "; Black: ") +
            countOf(counts[static_cast<int>(MoveMark::Inaccuracy)], "inaccuracy", "inaccuracies") +
            ", " + countOf(counts[static_cast<int>(MoveMark::Mistake)], "mistake", "mistakes") +
            ", " + countOf(counts[static_cast<int>(MoveMark::Blunder)], "blunder", "blunders");
    }
    return summary + ".";
}

}  // namespace

std::string scoreComment(const play::PositionVerdict& position) {
    if (position.ending != play::Ending::None) return "";
    const int sign = logic::isWhite(position.sideToMove) ? 1 : -1;
    char text[32];
    // With Black to move and mateInMoves 3, the sign makes it -3 and the text "-M3/20" at depth
    // 20.
    if (position.mateInMoves != 0) {
        const int mate = sign * position.mateInMoves;
        std::snprintf(text, sizeof text, "%cM%d/%d", mate > 0 ? '+' : '-', std::abs(mate),
                      position.depth);
    } else {
        // The sign is written apart from the digits because whole pawns lose it: -5 divided by 100
        // is 0, yet the text must read "-0.05". Zero gets no sign.
        const int centipawns = sign * position.centipawns;
        std::snprintf(text, sizeof text, "%s%d.%02d/%d",
                      centipawns > 0   ? "+"
                      : centipawns < 0 ? "-"
                                       : "",
                      std::abs(centipawns) / 100, std::abs(centipawns) % 100, position.depth);
    }
    return text;
}

AnnotatedGame annotateGame(const PgnRecord& record, const play::AnalysisLimits& limits,
                           const play::AnalysisProgress& progress) {
    const play::GameAnalysis analysis =
        play::analyseGame(record.startFen, record.chess960, record.moves, limits, progress);
    AnnotatedGame annotated;
    // The caller's record stays as it was; notes and tag go into the copy, and any notes it
    // already had are replaced.
    annotated.record = record;
    annotated.record.notes = notesOf(analysis);
    setTag(annotated.record, "Annotator", Game::version());
    annotated.curve = curveOf(record, analysis);
    annotated.summary = summaryOf(analysis);
    return annotated;
}

}  // namespace korvalen::app
