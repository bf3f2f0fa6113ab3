/*
 * Replays lines of move texts on one board, level by level, and turns the heaviest legal book move
 * of each new position into a record. Moves with enough weight lengthen the line for the next
 * level. Two memories steer the walk: board keys stop a position from being expanded twice, and
 * placements stop a second record for the same arrangement of men.
 */
#include "book_import.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/book/polyglot_book.h"
#include "logic/board.h"
#include "logic/move.h"
#include "logic/played_line.h"

namespace korvalen::engine::book {

namespace {

using Line = std::vector<std::string>;  // move texts from the initial position

// The text extends the line to be replayed later; the squares, taken from the board's own move, go
// into the record.
struct Candidate {
    std::string text;
    int weight = 0;
    logic::Square from = 0;
    logic::Square to = 0;
};

using Placement = std::array<std::int8_t, 64>;

Placement placementOf(const logic::Board& board) {
    Placement placement;
    std::copy(board.codes(), board.codes() + 64, placement.begin());
    return placement;
}

// Holds the book by reference, so the book must outlive the walk. The report is moved out at the
// end, which makes an object good for one run.
class Walk {
public:
    Walk(const PolyglotBook& polyglot, const ImportSettings& settings)
        : polyglot_(polyglot), settings_(settings), board_(nullptr, nullptr) {}

    ImportReport run() {
        // A level holds the lines of exactly ply moves, beginning with the empty line for the
        // initial position. With a depth of 2, plies 0 and 1 are visited, and ply 1 adds no
        // children because nothing would visit them.
        std::vector<Line> level = {Line{}};
        for (int ply = 0; ply < settings_.depth && !level.empty(); ++ply) {
            std::vector<Line> next;
            for (const Line& line : level)
                visit(line, ply + 1 < settings_.depth, next);
            level = std::move(next);
        }
        return std::move(report_);
    }

private:
    // Lines are replayed from the initial position on the shared board, so the board must be back
    // there when this returns.
    void visit(const Line& line, bool expand, std::vector<Line>& next) {
        // Every move of the line is legal: the walk found it so.
        logic::PlayedLine played(board_);
        if (played.playWhileLegal(line) != line.size()) return;
        if (!visitedKeys_.insert(board_.key()).second) return;  // met before by transposition
        ++report_.positionsVisited;

        std::vector<Candidate> candidates = legalCandidates();
        if (candidates.empty()) return;
        // The first of the highest weight, so that equal weights keep the book's order.
        const Candidate& best = *std::max_element(
            candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.weight < b.weight; });
        record(best);
        if (!expand) return;
        for (const Candidate& candidate : candidates) {
            // Multiplying both sides avoids the rounding of a division. With a best weight of 200
            // and a share of 25, a weight of 50 is followed (5000 against 5000) and 49 is not.
            if (candidate.weight * 100 < best.weight * settings_.sharePercent) continue;
            Line child = line;
            child.push_back(candidate.text);
            next.push_back(std::move(child));
        }
    }

    std::vector<Candidate> legalCandidates() {
        std::vector<Candidate> candidates;
        auto entries = polyglot_.entriesFor(board_.key());
        if (entries.empty()) ++report_.positionsOutOfBook;
        // Copied before the filters below, so entries of zero weight and refused moves are kept
        // too.
        report_.entriesRead.insert(report_.entriesRead.end(), entries.begin(), entries.end());
        for (const PolyglotEntry& entry : entries) {
            if (entry.weight == 0) {
                ++report_.zeroWeightMoves;
                continue;
            }
            std::string text = polyglotMoveText(entry.move, board_);
            std::unique_ptr<logic::Move> move(board_.findMoveByText(text));
            if (!move) {
                ++report_.illegalBookMoves;
                continue;
            }
            candidates.push_back({text, entry.weight, move->from(), move->to()});
        }
        return candidates;
    }

    void record(const Candidate& best) {
        Placement placement = placementOf(board_);
        // On a clash emplace changes nothing and returns the earlier element, whose side to move
        // is compared below. The position's moves are still followed by visit; only its record is
        // dropped.
        auto [seen, isNew] = recordedPlacements_.emplace(placement, board_.sideToMove);
        if (!isNew) {
            ++report_.placementClashes;
            if (seen->second != board_.sideToMove) ++report_.placementClashesOtherSide;
            return;
        }
        BookRecord bookRecord;
        bookRecord.codes = placement;
        bookRecord.from = best.from;
        bookRecord.to = best.to;
        report_.records.push_back(bookRecord);
    }

    const PolyglotBook& polyglot_;
    ImportSettings settings_;
    logic::Board board_;
    ImportReport report_;
    std::unordered_set<std::uint64_t> visitedKeys_;
    std::map<Placement, logic::Color> recordedPlacements_;
};

}  // namespace

ImportReport importPolyglot(const PolyglotBook& polyglot, const ImportSettings& settings) {
    return Walk(polyglot, settings).run();
}

}  // namespace korvalen::engine::book
