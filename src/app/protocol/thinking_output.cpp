/*
 * Turns one search report into the line of thinking that a UCI or an XBoard front end reads. Each
 * protocol has its own line builder, which calls its own score writer; both share the helpers for
 * the speed and the move list. Nothing is kept between calls, so a line depends on the arguments
 * alone.
 */
#include "app/protocol/thinking_output.h"

#include <cstdint>
#include <cstdlib>

namespace korvalen::app {

namespace {

constexpr int XBOARD_MATE_SCORE = 100000;

std::string joinMoves(const std::vector<std::string>& moves) {
    std::string text;
    for (const std::string& move : moves) {
        if (!text.empty()) text += ' ';
        text += move;
    }
    return text;
}

std::uint64_t nodesPerSecond(const engine::SearchReport& report) {
    // A search that took less than a millisecond counts as one, which keeps the division off zero:
    // 500 nodes in 0 ms read as 500000 a second.
    std::int64_t millis = report.millis > 0 ? report.millis : 1;
    return report.nodes * 1000 / static_cast<std::uint64_t>(millis);
}

}  // namespace

std::string uciScore(const engine::SearchReport& report) {
    // Zero moves to mate means that no mate was found; only then is the centipawn score read.
    std::string score = report.mateInMoves != 0 ? "mate " + std::to_string(report.mateInMoves)
                                                : "cp " + std::to_string(report.centipawns);
    if (report.lowerBound) score += " lowerbound";
    if (report.upperBound) score += " upperbound";
    return score;
}

std::string uciInfoLine(const engine::SearchReport& report,
                        const std::optional<engine::full::WinDrawLoss>& chances) {
    std::string line = "info depth " + std::to_string(report.depth) + " seldepth " +
                       std::to_string(report.selectiveDepth);
    // Several lines each tell their rank; a single one stays as it always was.
    if (report.lineCount > 1) line += " multipv " + std::to_string(report.line);
    line += " score " + uciScore(report);
    if (chances) {
        line += " wdl " + std::to_string(chances->win) + ' ' + std::to_string(chances->draw) + ' ' +
                std::to_string(chances->loss);
    }
    line +=
        " nodes " + std::to_string(report.nodes) + " nps " + std::to_string(nodesPerSecond(report));
    // A negative count means there is none to tell, while zero is printed.
    if (report.hashfull >= 0) line += " hashfull " + std::to_string(report.hashfull);
    if (report.tbhits >= 0) line += " tbhits " + std::to_string(report.tbhits);
    line += " time " + std::to_string(report.millis);
    if (!report.pv.empty()) line += " pv " + joinMoves(report.pv);
    return line;
}

int xboardScore(const engine::SearchReport& report) {
    if (report.mateInMoves > 0) return XBOARD_MATE_SCORE + report.mateInMoves;
    // The count is negative here, so adding it moves away from zero: mated in 3 gives -100003.
    if (report.mateInMoves < 0) return -XBOARD_MATE_SCORE + report.mateInMoves;
    return report.centipawns;
}

std::string xboardPostLine(const engine::SearchReport& report) {
    // The numbers after the nodes are the selective depth and the speed; a tab ends them.
    std::string line = std::to_string(report.depth) + ' ' + std::to_string(xboardScore(report)) +
                       ' ' + std::to_string(report.millis / 10) + ' ' +
                       std::to_string(report.nodes) + ' ' + std::to_string(report.selectiveDepth) +
                       ' ' + std::to_string(nodesPerSecond(report));
    // An empty variation leaves out the tab as well.
    if (!report.pv.empty()) line += '\t' + joinMoves(report.pv);
    return line;
}

}  // namespace korvalen::app
