#include "engine/full/search/search.h"

#include <algorithm>
#include <optional>

#include "logic/board.h"
#include "logic/move.h"

namespace korvalen::engine::full {

namespace {

int modelKind(PieceType type) {
    switch (type) {
        case KNIGHT:
            return logic::KNIGHT;
        case BISHOP:
            return logic::BISHOP;
        case ROOK:
            return logic::ROOK;
        default:
            return logic::QUEEN;
    }
}

}  // namespace

Search::Search(std::shared_ptr<const Network> network, std::size_t tableMegabytes)
    : network_(std::move(network)),
      table_(tableMegabytes),
      shared_(table_),
      root_(std::make_unique<Position>()) {
    shared_.reporter = [this](const SearchReport& report) {
        if (report.line == 1) {
            lastShown_ = report;
            if (!report.lowerBound && !report.upperBound) lastReport_ = report;
        }
        if (reporter_) reporter_(report);
    };
    setThreads(1);
}

Search::~Search() = default;

void Search::setThreads(int count) {
    count = std::clamp(count, 1, MAX_THREADS);
    while (static_cast<int>(workers_.size()) > count)
        workers_.pop_back();
    while (static_cast<int>(workers_.size()) < count)
        workers_.push_back(
            std::make_unique<SearchWorker>(shared_, static_cast<int>(workers_.size())));
    shared_.workers.clear();
    for (const std::unique_ptr<SearchWorker>& worker : workers_)
        shared_.workers.push_back(worker.get());
    helpers_.resize(count - 1);
}

void Search::setLines(int count) {
    shared_.lineCount = std::clamp(count, 1, MAX_LINES);
}

void Search::clearTable() {
    table_.clear(threads());
    for (const std::unique_ptr<SearchWorker>& worker : workers_)
        worker->clearHistory();
}

logic::Move* Search::run(logic::Board& board, const SearchLimits& limits,
                         const logic::Timer* deadline) {
    shared_.limits = limits;
    shared_.time.start(limits, deadline);
    shared_.stop.store(false);
    shared_.infinite.store(limits.infinite);
    shared_.claimedNodes.store(0);
    lastReport_ = SearchReport{};
    lastShown_ = SearchReport{};
    shared_.network = network_.get();
    root_->setFromBoard(board);
    prepareTablebases();
    for (const std::unique_ptr<SearchWorker>& worker : workers_)
        worker->prepare(*root_);
    SearchWorker& main = *workers_.front();
    if (!main.bestMove()) return nullptr;
    // A forced move needs no thought when the clock runs.
    if (main.rootMoveCount() == 1 && shared_.time.limited())
        return toBoardMove(board, main.bestMove());

    table_.newSearch();
    helpers_.start([this](int number) { workers_[number]->iterate(); });
    main.iterate();
    shared_.stop.store(true);
    helpers_.wait();

    const SearchWorker& chosen = chosenWorker();
    reportPlayedMove(chosen);
    return toBoardMove(board, chosen.bestMove());
}

void Search::prepareTablebases() {
    const TablebaseSettings& settings = shared_.tablebases;
    shared_.rootInTables = false;
    shared_.rootRanks.clear();
    shared_.rootTableHits = 0;
    shared_.probeMen = 0;
    shared_.probeDepth = 0;
    if (!settings.any() || settings.probeLimit <= 0) return;
    const Tablebases& tables = *settings.tables;
    // A limit beyond the tables found probes at every depth.
    shared_.probeMen = std::min(settings.probeLimit, tables.largestMen());
    shared_.probeDepth = settings.probeLimit > tables.largestMen() ? 0 : settings.probeDepth;
    if (countBits(root_->occupied()) > shared_.probeMen) return;

    bool byDtz = true;
    std::optional<std::vector<RankedMove>> ranked =
        rankByDtz(tables, *root_, settings.fiftyMoveRule);
    if (!ranked) {
        byDtz = false;
        ranked = rankByWdl(tables, *root_, settings.fiftyMoveRule);
    }
    if (!ranked || ranked->empty()) return;
    shared_.rootInTables = true;
    shared_.rootRanks = std::move(*ranked);
    shared_.rootTableHits = shared_.rootRanks.size();
    // The DTZ ranks make the progress; probes in the tree would only score every kept move
    // alike. The WDL ranks need the probes to find a way on, where there is a win to find.
    const auto best = std::max_element(
        shared_.rootRanks.begin(), shared_.rootRanks.end(),
        [](const RankedMove& a, const RankedMove& b) { return a.score < b.score; });
    if (byDtz || best->score <= 0) shared_.probeMen = 0;
}

// The front end's last line shows the move that is played, with an exact score: a limit or a
// stop may have cut the iteration that found it, or a helper found it.
void Search::reportPlayedMove(const SearchWorker& chosen) {
    const SearchReport report = chosen.playedReport();
    // A move no search has scored yet is only the first in the order: nothing to tell.
    if (report.pv.empty()) return;
    const std::string& played = report.pv.front();
    const bool shown = !lastShown_.pv.empty() && lastShown_.pv.front() == played &&
                       !lastShown_.lowerBound && !lastShown_.upperBound;
    if (!shown) shared_.reporter(report);
}

// Called on the main worker's thread, from the stop poll; the helpers keep their node limit.
void Search::ponderHit(const SearchLimits& limits) {
    shared_.limits.softMillis = limits.softMillis;
    shared_.limits.hardMillis = limits.hardMillis;
    shared_.limits.infinite = limits.infinite;
    shared_.infinite.store(limits.infinite, std::memory_order_relaxed);
    shared_.time.restartBudget(limits);
}

const RootProgress& Search::progress() const {
    return workers_.front()->progress();
}

const SearchWorker& Search::chosenWorker() const {
    const SearchWorker* chosen = workers_.front().get();
    // Several lines are the main worker's alone.
    if (shared_.lineCount > 1) return *chosen;
    for (std::size_t i = 1; i < workers_.size(); ++i) {
        const SearchWorker& helper = *workers_[i];
        if (helper.completedDepth() == 0) continue;
        if (chosen->completedDepth() == 0 || (helper.completedDepth() > chosen->completedDepth() &&
                                              helper.completedScore() > chosen->completedScore()))
            chosen = &helper;
    }
    return *chosen;
}

logic::Move* Search::toBoardMove(logic::Board& board, CompactMove move) const {
    logic::MoveList legal;
    board.generateLegalMoves(legal, true);
    logic::Move* chosen = nullptr;
    for (logic::Move* candidate : legal) {
        const int promotion = move.isPromotion() ? modelKind(move.promotion()) : 0;
        if (chosen == nullptr && candidate->from() == move.from() && candidate->to() == move.to() &&
            candidate->promotion() == promotion) {
            chosen = candidate;
        } else {
            delete candidate;
        }
    }
    // Cannot happen while both generators agree; a legal move is played all the same.
    if (chosen == nullptr && !legal.empty()) {
        logic::MoveList again;
        board.generateLegalMoves(again, false);
        chosen = again.front();
        for (std::size_t i = 1; i < again.size(); ++i)
            delete again[i];
    }
    return chosen;
}

}  // namespace korvalen::engine::full
