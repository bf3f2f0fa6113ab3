// Finding and opening the tables: the folders of a path, the names that are tables, and files
// that are cut, damaged or not tables at all, refused once and never read past their end (the
// sanitizer build runs these too). Many threads probing at once, the tables opened by whichever
// comes first, find what one thread finds.
#include "engine/full/tablebase/tablebases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/full/tablebase/probe.h"
#include "support/engine_positions.h"
#include "support/syzygy_oracle.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
namespace full = korvalen::engine::full;
using korvalen::test::BothPositions;
using korvalen::test::SYZYGY_FOLDER;
using korvalen::test::TempFolder;

std::vector<char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Positions of one material for each of these tables, both sides to move.
const char* const KQVKR[] = {"8/8/8/3r4/8/2k5/8/KQ6 w - - 0 1", "8/8/8/3r4/8/2k5/8/KQ6 b - - 0 1",
                             "6k1/8/8/8/8/8/1r6/4K2Q w - - 0 1"};
const char* const KRVKP[] = {"8/8/2k5/8/1r6/8/5P2/6K1 w - - 0 1",
                             "8/8/2k5/8/1r6/8/5P2/6K1 b - - 0 1", "8/8/8/8/8/1k6/p7/K6R w - - 0 1"};

// Probes every position of the list, both WDL and DTZ; returns how many WDL probes answered.
int probeAll(const full::Tablebases& tables, const char* const (&fens)[3]) {
    int answered = 0;
    for (const char* fen : fens) {
        BothPositions both(fen);
        answered += full::probeWdl(tables, both.position) ? 1 : 0;
        full::probeDtz(tables, both.position);
    }
    return answered;
}

TEST(Tablebases, FindsTablesByNameInEveryFolderOfThePath) {
    TempFolder first;
    TempFolder second;
    fs::copy_file(SYZYGY_FOLDER + "/KQvK.rtbw", first / "KQvK.rtbw");
    fs::copy_file(SYZYGY_FOLDER + "/KRvK.rtbw", second / "KRvK.rtbw");
    fs::copy_file(SYZYGY_FOLDER + "/KRvK.rtbz", second / "KRvK.rtbz");
    // Not tables: the weaker side first, an unknown letter, another suffix, bare kings.
    fs::copy_file(SYZYGY_FOLDER + "/KQvK.rtbw", first / "KvKQ.rtbw");
    fs::copy_file(SYZYGY_FOLDER + "/KQvK.rtbw", first / "KXvK.rtbw");
    fs::copy_file(SYZYGY_FOLDER + "/KQvK.rtbw", first / "KQvK.bin");
    fs::copy_file(SYZYGY_FOLDER + "/KQvK.rtbw", first / "KvK.rtbw");
    const std::string separator(1, full::TABLEBASE_PATH_SEPARATOR);
    const full::Tablebases both(first.path() + separator + "/no/such/folder" + separator +
                                second.path());
    EXPECT_EQ(both.tables(), 2);
    EXPECT_EQ(both.dtzTables(), 1);
    EXPECT_EQ(both.largestMen(), 3);
    for (const std::string& nothing :
         {std::string(), std::string("<empty>"), std::string("/no/such/folder")}) {
        const full::Tablebases none(nothing);
        EXPECT_EQ(none.tables(), 0) << nothing;
        EXPECT_EQ(none.largestMen(), 0) << nothing;
    }
}

TEST(Tablebases, TheFirstFolderWithAFileGivesIt) {
    TempFolder first;
    TempFolder second;
    // A damaged copy first, the good one second: the first is used, and refused.
    std::vector<char> bytes = fileBytes(SYZYGY_FOLDER + "/KQvKR.rtbw");
    bytes[0] ^= 1;
    writeBytes(first / "KQvKR.rtbw", bytes);
    fs::copy_file(SYZYGY_FOLDER + "/KQvKR.rtbw", second / "KQvKR.rtbw");
    const full::Tablebases tables(first.path() + full::TABLEBASE_PATH_SEPARATOR + second.path());
    EXPECT_EQ(tables.tables(), 1);
    EXPECT_EQ(probeAll(tables, KQVKR), 0);
    EXPECT_EQ(tables.takeProblems().size(), 1u);
}

// Each copy of a real table, made wrong in its own way, is refused once, with a sentence that
// names the file, and its material is then missing.
TEST(Tablebases, CutAndForeignFilesAreRefusedOnce) {
    for (const std::string table : {"KQvKR.rtbw", "KQvKR.rtbz", "KRvKP.rtbw", "KRvKP.rtbz"}) {
        const std::vector<char> good = fileBytes(SYZYGY_FOLDER + "/" + table);
        ASSERT_GT(good.size(), 1000u) << table;
        std::vector<std::vector<char>> wrong;
        for (const std::size_t length :
             {std::size_t{0}, std::size_t{3}, std::size_t{5}, std::size_t{9}, std::size_t{40},
              std::size_t{64 + 16}, good.size() / 2, good.size() - 16, good.size() - 1})
            wrong.emplace_back(good.begin(), good.begin() + static_cast<long>(length));
        std::vector<char> longer = good;
        longer.insert(longer.end() - 16, 64, '\0');
        wrong.push_back(longer);
        for (const int at : {0, 3}) {
            std::vector<char> magic = good;
            magic[at] ^= 0x40;
            wrong.push_back(magic);
        }
        // The other kind's magic: a DTZ file named as a WDL file and the other way round.
        const std::string other =
            table.substr(0, table.size() - 1) + (table.back() == 'w' ? 'z' : 'w');
        wrong.push_back(fileBytes(SYZYGY_FOLDER + "/" + other));
        // Another material's file under this name.
        wrong.push_back(fileBytes(SYZYGY_FOLDER + "/KRvKR" + table.substr(5)));
        const auto& positions = table.rfind("KQvKR", 0) == 0 ? KQVKR : KRVKP;
        for (std::size_t i = 0; i < wrong.size(); ++i) {
            TempFolder folder;
            writeBytes(folder / table, wrong[i]);
            // A DTZ file is read only where the WDL file answers.
            if (table.back() == 'z') fs::copy_file(SYZYGY_FOLDER + "/" + other, folder / other);
            const full::Tablebases tables(folder.path());
            probeAll(tables, positions);
            const std::vector<std::string> problems = tables.takeProblems();
            ASSERT_EQ(problems.size(), 1u) << table << " copy " << i;
            EXPECT_NE(problems[0].find(folder / table), std::string::npos) << problems[0];
            probeAll(tables, positions);
            EXPECT_TRUE(tables.takeProblems().empty()) << table << " copy " << i;
        }
    }
}

// Bytes changed anywhere in a file that keeps its length: the file is refused, or its values
// may be wrong, but no look-up reads outside it.
TEST(Tablebases, DamagedBytesNeverLeadOutsideTheFile) {
    std::mt19937 random(26);
    for (const std::string table : {"KQvKR", "KRvKP", "KPvKP"}) {
        const std::vector<char> wdl = fileBytes(SYZYGY_FOLDER + "/" + table + ".rtbw");
        const std::vector<char> dtz = fileBytes(SYZYGY_FOLDER + "/" + table + ".rtbz");
        for (int copy = 0; copy < 40; ++copy) {
            std::vector<char> damagedWdl = wdl;
            std::vector<char> damagedDtz = dtz;
            // Most copies damage the headers, which are small; some the data.
            for (std::vector<char>* bytes : {&damagedWdl, &damagedDtz}) {
                const std::size_t reach = copy % 4 == 0 ? bytes->size() : 200;
                for (int n = 0; n < 1 + copy % 5; ++n)
                    (*bytes)[random() % reach] = static_cast<char>(random());
            }
            TempFolder folder;
            writeBytes(folder / (table + ".rtbw"), damagedWdl);
            writeBytes(folder / (table + ".rtbz"), damagedDtz);
            const full::Tablebases tables(folder.path());
            for (const char* fen :
                 {"8/8/8/3r4/8/2k5/8/KQ6 w - - 0 1", "8/8/2k5/8/1r6/8/5P2/6K1 b - - 0 1",
                  "8/8/3k4/8/2p5/8/4P3/4K3 w - - 0 1"}) {
                BothPositions both(fen);
                const std::optional<full::WdlProbe> wdl = full::probeWdl(tables, both.position);
                if (wdl) {
                    EXPECT_LE(std::abs(wdl->wdl), 2);
                }
                full::probeDtz(tables, both.position);
            }
        }
    }
}

// Threads that probe the oracle's positions at once, from tables that none has opened yet.
TEST(TablebaseThreads, ManyThreadsProbingAtOnceFindWhatOneFinds) {
    const std::vector<korvalen::test::OracleRow> rows = korvalen::test::oracleRows();
    ASSERT_FALSE(rows.empty());
    const full::Tablebases tables(SYZYGY_FOLDER);
    constexpr int THREADS = 8;
    std::vector<int> wrong(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            // Each thread begins elsewhere in the list, so that they open different tables.
            for (std::size_t i = 0; i < rows.size(); i += 3) {
                const korvalen::test::OracleRow& row = rows[(i + t * 97) % rows.size()];
                std::string error;
                std::unique_ptr<korvalen::logic::Board> board(
                    korvalen::logic::Board::fromFen(row.fen, nullptr, nullptr, &error));
                auto position = std::make_unique<full::Position>();
                position->setFromBoard(*board);
                const std::optional<full::WdlProbe> wdl = full::probeWdl(tables, *position);
                const std::optional<int> dtz = full::probeDtz(tables, *position);
                if (!wdl || !dtz || wdl->wdl != row.wdl || *dtz != row.dtz) ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < THREADS; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
