// The prober against the oracle: the WDL and DTZ of every row, with either side to move and the
// colours swapped; checkmates, stalemates, bare kings and en-passant rights among them; and
// positions that the tables cannot answer for (castling rights, too many men, a missing table).
#include "engine/full/tablebase/probe.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/engine_positions.h"
#include "support/syzygy_oracle.h"
#include "support/temp_folder.h"

namespace {

namespace full = korvalen::engine::full;
using korvalen::test::BothPositions;
using korvalen::test::oracleRows;
using korvalen::test::SYZYGY_FOLDER;

const full::Tablebases& tables() {
    static const full::Tablebases found(SYZYGY_FOLDER);
    return found;
}

TEST(TablebaseProbe, FindsEveryTableOfTheFolder) {
    EXPECT_EQ(tables().tables(), 35);
    EXPECT_EQ(tables().dtzTables(), 35);
    EXPECT_EQ(tables().largestMen(), 4);
}

TEST(TablebaseProbe, EveryOracleRowHasItsWdlAndDtz) {
    const std::vector<korvalen::test::OracleRow> rows = oracleRows();
    ASSERT_EQ(rows.size(), 2366u);
    std::map<std::string, int> checked;
    for (const korvalen::test::OracleRow& row : rows) {
        BothPositions both(row.fen);
        const std::optional<full::WdlProbe> wdl = full::probeWdl(tables(), both.position);
        const std::optional<int> dtz = full::probeDtz(tables(), both.position);
        ASSERT_TRUE(wdl && dtz) << row.fen;
        EXPECT_EQ(wdl->wdl, row.wdl) << row.fen << " (" << row.category << ")";
        EXPECT_EQ(*dtz, row.dtz) << row.fen << " (" << row.category << ")";
        ++checked[row.category];
    }
    // The rows the tables' traps are made of are all there.
    for (const char* category :
         {"mate", "stalemate", "kvk", "ep", "ep-changes-result", "ep-removed-twin", "promo"})
        EXPECT_GT(checked[category], 0) << category;
    EXPECT_TRUE(tables().takeProblems().empty());
}

// The same position seen from the other side (colours swapped, board turned) has the same
// values: a mistake in turning the board or choosing the sub-table shows here.
TEST(TablebaseProbe, ColoursSwappedGiveTheSameValues) {
    for (const korvalen::test::OracleRow& row : oracleRows()) {
        BothPositions both(korvalen::test::mirroredFen(row.fen));
        const std::optional<full::WdlProbe> wdl = full::probeWdl(tables(), both.position);
        const std::optional<int> dtz = full::probeDtz(tables(), both.position);
        ASSERT_TRUE(wdl && dtz) << row.fen;
        EXPECT_EQ(wdl->wdl, row.wdl) << row.fen;
        EXPECT_EQ(*dtz, row.dtz) << row.fen;
    }
}

TEST(TablebaseProbe, LeavesThePositionAsItWas) {
    BothPositions both("8/4k3/8/pP6/8/8/4K3/8 w - a6 0 1");
    const std::uint64_t key = both.position.key();
    ASSERT_TRUE(full::probeDtz(tables(), both.position));
    EXPECT_EQ(both.position.key(), key);
    EXPECT_EQ(both.position.epSquare(), 40);
}

TEST(TablebaseProbe, EnPassantRightsChangeTheValue) {
    struct Case {
        const char* fen;
        int wdl;
    };
    const Case cases[] = {
        // bxa6 wins; without the right the pawns block each other.
        {"8/4k3/8/pP6/8/8/4K3/8 w - a6 0 1", 2},
        {"8/4k3/8/pP6/8/8/4K3/8 w - - 0 1", 0},
        // A double step that no pawn can take changes nothing.
        {"8/4k3/8/p7/8/8/4K3/8 w - a6 0 1", 0},
    };
    for (const Case& c : cases) {
        BothPositions both(c.fen);
        const std::optional<full::WdlProbe> wdl = full::probeWdl(tables(), both.position);
        ASSERT_TRUE(wdl) << c.fen;
        EXPECT_EQ(wdl->wdl, c.wdl) << c.fen;
    }
}

TEST(TablebaseProbe, AnswersNothingItCannotKnow) {
    const char* const unanswered[] = {
        // Castling rights: the tables hold no such positions.
        "8/8/8/8/8/8/8/R3K2k w Q - 0 1",
        "r3k3/8/8/8/8/8/8/4K3 b q - 0 1",
        // More men than any table has.
        "8/8/7k/8/8/8/8/KQRB4 w - - 0 1",
    };
    for (const char* fen : unanswered) {
        BothPositions both(fen);
        EXPECT_FALSE(full::probeWdl(tables(), both.position)) << fen;
        EXPECT_FALSE(full::probeDtz(tables(), both.position)) << fen;
    }
    // Without the right the same rook ending is a win.
    BothPositions without("8/8/8/8/8/8/8/R3K2k w - - 0 1");
    ASSERT_TRUE(full::probeWdl(tables(), without.position));
    EXPECT_EQ(full::probeWdl(tables(), without.position)->wdl, 2);
}

TEST(TablebaseProbe, ACaptureIntoAMissingTableFailsTheProbe) {
    // Only KRvKN: the capture of the knight leads to KRvK, which is missing, so no value may
    // be given even where the table has one.
    korvalen::test::TempFolder folder;
    std::filesystem::copy_file(SYZYGY_FOLDER + "/KRvKN.rtbw", folder / "KRvKN.rtbw");
    std::filesystem::copy_file(SYZYGY_FOLDER + "/KRvKN.rtbz", folder / "KRvKN.rtbz");
    const full::Tablebases only(folder.path());
    EXPECT_EQ(only.tables(), 1);
    BothPositions capture("8/8/8/3n4/8/2k5/3R4/K7 w - - 0 1");
    EXPECT_FALSE(full::probeWdl(only, capture.position));
    BothPositions quiet("8/8/8/8/5n2/2k5/8/KR6 w - - 0 1");
    EXPECT_TRUE(full::probeWdl(only, quiet.position));
}

}  // namespace
