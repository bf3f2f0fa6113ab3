// The full search with Syzygy tables: from a root in the tables only the moves that keep its
// result are searched and the score says so, MultiPV and searchmoves keeping to the ranks; a
// won ending is played out to mate within the fifty-move rule from the hardest positions of
// KQvK, KRvK and KBNvK; inside the tree the tables settle positions after captures, counted as
// tbhits over all threads; and with no tables found nothing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/full/nnue/built_in_network.h"
#include "engine/full/score.h"
#include "engine/full/search/search.h"
#include "logic/board.h"
#include "logic/move.h"
#include "support/engine_setup.h"
#include "support/syzygy_oracle.h"
#include "support/temp_folder.h"

namespace {

namespace engine = korvalen::engine;
namespace full = korvalen::engine::full;
namespace logic = korvalen::logic;

class TablebaseSearchTest : public korvalen::test::FrozenClocks {};

full::TablebaseSettings withTables() {
    static const auto tables =
        std::make_shared<const full::Tablebases>(korvalen::test::SYZYGY_FOLDER);
    full::TablebaseSettings settings;
    settings.tables = tables;
    return settings;
}

struct Searched {
    std::string move;
    std::vector<engine::SearchReport> reports;  // exact ones
    std::uint64_t nodes = 0;
};

struct SearchSetup {
    full::TablebaseSettings tablebases;
    int threads = 1;
    int lines = 1;
    std::vector<std::string> searchMoves;
};

SearchSetup tabled() {
    SearchSetup setup;
    setup.tablebases = withTables();
    return setup;
}

Searched searchFen(const std::string& fen, int depth, const SearchSetup& setup) {
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    EXPECT_TRUE(board) << fen << ": " << error;
    full::Search search(full::builtInNetwork(), 4);
    search.setThreads(setup.threads);
    search.setLines(setup.lines);
    search.setTablebases(setup.tablebases);
    Searched searched;
    search.setReporter([&](const engine::SearchReport& report) {
        if (!report.lowerBound && !report.upperBound) searched.reports.push_back(report);
    });
    engine::SearchLimits limits;
    limits.maxDepth = depth;
    limits.searchMoves = setup.searchMoves;
    std::unique_ptr<logic::Move> move(search.run(*board, limits, nullptr));
    searched.move = move ? move->toProtocolString() : "none";
    searched.nodes = search.nodes();
    return searched;
}

// The last report of each line.
std::vector<engine::SearchReport> lastLines(const Searched& searched, int lines) {
    std::vector<engine::SearchReport> last(lines);
    for (const engine::SearchReport& report : searched.reports)
        last[report.line - 1] = report;
    return last;
}

TEST_F(TablebaseSearchTest, TablesThatAreNotThereChangeNothing) {
    korvalen::test::TempFolder empty;
    SearchSetup none;
    none.tablebases.tables = std::make_shared<const full::Tablebases>(empty.path());
    for (const std::string& fen : {std::string("8/8/8/4K3/8/8/2Pk4/8 w - - 0 1"),
                                   std::string("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1")}) {
        const Searched plain = searchFen(fen, 9, {});
        const Searched empty = searchFen(fen, 9, none);
        EXPECT_EQ(plain.move, empty.move) << fen;
        EXPECT_EQ(plain.nodes, empty.nodes) << fen;
        ASSERT_FALSE(empty.reports.empty());
        EXPECT_EQ(plain.reports.back().centipawns, empty.reports.back().centipawns) << fen;
        EXPECT_EQ(plain.reports.back().tbhits, -1);
        EXPECT_EQ(empty.reports.back().tbhits, -1);
    }
}

TEST_F(TablebaseSearchTest, AtARootInTheTablesOnlyMovesThatKeepTheResultAreSearched) {
    // Only c4 wins; every other move draws.
    const std::string fen = "8/8/8/4K3/8/8/2Pk4/8 w - - 0 1";
    SearchSetup tables = tabled();
    const Searched won = searchFen(fen, 6, tables);
    EXPECT_EQ(won.move, "c2c4");
    ASSERT_FALSE(won.reports.empty());
    for (const engine::SearchReport& report : won.reports) {
        EXPECT_EQ(report.centipawns, full::TB_WIN_SCORE);
        EXPECT_EQ(report.mateInMoves, 0);
        // One probe a root move; the DTZ ranks leave nothing to probe in the tree.
        EXPECT_EQ(report.tbhits, 10);
    }
    // Three lines: the win first, then draws.
    tables.lines = 3;
    const std::vector<engine::SearchReport> lines = lastLines(searchFen(fen, 6, tables), 3);
    EXPECT_EQ(lines[0].pv.front(), "c2c4");
    EXPECT_EQ(lines[0].centipawns, full::TB_WIN_SCORE);
    for (const int line : {1, 2}) {
        ASSERT_FALSE(lines[line].pv.empty());
        EXPECT_NE(lines[line].pv.front(), "c2c4");
        EXPECT_EQ(lines[line].centipawns, 0) << line;
    }
    // Without the winning move, a draw.
    tables.lines = 1;
    tables.searchMoves = {"e5d5", "c2c3"};
    const Searched drawn = searchFen(fen, 6, tables);
    EXPECT_TRUE(drawn.move == "e5d5" || drawn.move == "c2c3") << drawn.move;
    EXPECT_EQ(drawn.reports.back().centipawns, 0);
}

TEST_F(TablebaseSearchTest, TheChosenMoveIsAmongTheBestRankedOnes) {
    int searched = 0;
    for (const korvalen::test::OracleRow& row : korvalen::test::oracleRows()) {
        // Every 40th row with a choice to make.
        if (row.topRank.empty() || ++searched % 40 != 0) continue;
        const Searched found = searchFen(row.fen, 3, tabled());
        EXPECT_NE(std::find(row.topRank.begin(), row.topRank.end(), found.move), row.topRank.end())
            << row.fen << ": " << found.move;
    }
}

TEST_F(TablebaseSearchTest, InsideTheTreeCapturesIntoTheTablesAreSettled) {
    // Five men: Qxd2 leaves a won KQRvK, which the tables know at once.
    const std::string fen = "4k3/8/8/8/8/8/3r4/3QK2R w - - 0 1";
    const Searched searched = searchFen(fen, 6, tabled());
    EXPECT_EQ(searched.move, "d1d2");
    ASSERT_FALSE(searched.reports.empty());
    const engine::SearchReport& last = searched.reports.back();
    EXPECT_GT(last.tbhits, 0);
    // A tablebase win, or a mate the search found beyond it.
    EXPECT_TRUE(last.centipawns > full::TB_WIN_BOUND) << last.centipawns;
    // A limit of 0 probes nothing: no tablebase scores.
    SearchSetup limited = tabled();
    limited.tablebases.probeLimit = 0;
    const Searched unprobed = searchFen(fen, 6, limited);
    EXPECT_EQ(unprobed.reports.back().tbhits, 0);
    EXPECT_LT(unprobed.reports.back().centipawns, full::TB_WIN_BOUND);
}

TEST_F(TablebaseSearchTest, SeveralThreadsCountTheirTableHitsTogether) {
    SearchSetup threads = tabled();
    threads.threads = 4;
    const Searched searched = searchFen("4k3/8/8/8/8/8/3r4/3QK2R w - - 0 1", 8, threads);
    EXPECT_EQ(searched.move, "d1d2");
    ASSERT_FALSE(searched.reports.empty());
    EXPECT_GT(searched.reports.back().tbhits, 0);
}

// Both sides play with the tables, each move from a short search; the stronger side mates
// before the fifty-move rule could end the game.
void expectMateWithinTheRule(const std::string& fen, int depth) {
    korvalen::test::EngineGame game(fen, depth);
    game.white.setTablebases(withTables());
    game.black.setTablebases(withTables());
    int plies = 0;
    while (!game.board->isGameOver() && plies < 200) {
        ASSERT_TRUE(game.toMove().play("")) << game.board->toFen();
        ASSERT_LT(game.board->halfmoveClock(), 100) << game.board->toFen();
        ++plies;
    }
    EXPECT_TRUE(game.board->isGameOver()) << fen << ": " << game.board->toFen();
    EXPECT_EQ(game.board->winner(), logic::WHITE) << fen << ": " << game.board->toFen();
}

// The white-to-move positions of the longest DTZ of each material (19, 31 and 64 plies).
TEST_F(TablebaseSearchTest, TheHardestWinsAreMatedWithinTheFiftyMoveRule) {
    for (const char* fen : {"8/8/8/5k2/8/8/1Q6/K7 w - - 0 1", "8/8/8/8/8/2k5/1R6/K7 w - - 0 1",
                            "8/8/7N/8/8/8/8/K1k1B3 w - - 0 1"})
        expectMateWithinTheRule(fen, 4);
}

}  // namespace
