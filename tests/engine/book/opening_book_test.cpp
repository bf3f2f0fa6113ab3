// The book loader: file handling, lookup semantics and robustness against foreign files.
#include "engine/book/opening_book.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/book/record.h"
#include "logic/board.h"
#include "logic/move.h"
#include "logic/position_key.h"

namespace korvalen::engine::book {
namespace {

namespace fs = std::filesystem;
using Codes = std::array<std::int8_t, 64>;

Codes initialCodes() {
    logic::Board board(nullptr, nullptr);
    Codes codes;
    std::copy(board.codes(), board.codes() + 64, codes.begin());
    return codes;
}

// The initial placement with the piece on `from` moved to the empty square `to`.
Codes shifted(Codes codes, int from, int to) {
    codes[static_cast<std::size_t>(to)] = codes[static_cast<std::size_t>(from)];
    codes[static_cast<std::size_t>(from)] = 0;
    return codes;
}

BookRecord record(const Codes& codes, int from, int to) {
    BookRecord result;
    result.codes = codes;
    result.from = static_cast<logic::Square>(from);
    result.to = static_cast<logic::Square>(to);
    return result;
}

// A probe as the engine builds it: tag 99, the book's bucket count.
PositionKey probe(const Codes& codes, std::int8_t tag = 99) {
    PositionKey key(codes.data(), OpeningBook::bucketCount);
    key.setTag(tag);
    return key;
}

std::uint32_t bucketOf(const Codes& codes) {
    return PositionKey(codes.data(), OpeningBook::bucketCount).hash();
}

class OpeningBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("korvalen-book-" + std::to_string(getpid()) + "-" + test->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string writeFile(const std::string& name, const std::vector<BookRecord>& records,
                          const std::string& tail = "") {
        const fs::path path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        for (const BookRecord& each : records) {
            const auto bytes = each.encode();
            out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        }
        out << tail;
        return path.string();
    }

    // Three positions of the opening, each with its move.
    std::vector<BookRecord> threeRecords() const {
        return {record(start_, 12, 28), record(afterE4_, 52, 36), record(afterNf3_, 62, 45)};
    }

    void expectMove(const Codes& codes, int from, int to) const {
        const logic::Move* move = book_.lookup(probe(codes));
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->from(), from);
        EXPECT_EQ(move->to(), to);
    }

    OpeningBook book_;
    fs::path dir_;
    const Codes start_ = initialCodes();
    const Codes afterE4_ = shifted(start_, 12, 28);
    const Codes afterNf3_ = shifted(start_, 6, 21);
};

TEST_F(OpeningBookTest, MissingFileLoadsNothing) {
    const bool loadedBefore = book_.loaded();
    EXPECT_FALSE(book_.load((dir_ / "absent").string()));
    EXPECT_FALSE(book_.load(dir_.string()));  // a directory reads as nothing
    EXPECT_EQ(book_.loaded(), loadedBefore);
    EXPECT_EQ(book_.entryCount(), 0u);
    EXPECT_EQ(book_.lookup(probe(start_)), nullptr);
}

TEST_F(OpeningBookTest, EmptyFileLoadsNothing) {
    const bool loadedBefore = book_.loaded();
    EXPECT_FALSE(book_.load(writeFile("empty", {})));
    EXPECT_EQ(book_.loaded(), loadedBefore);
    EXPECT_EQ(book_.entryCount(), 0u);
}

TEST_F(OpeningBookTest, ThreeRecordsAreFoundWithDestinationThenOrigin) {
    ASSERT_TRUE(book_.load(writeFile("three", threeRecords())));
    EXPECT_TRUE(book_.loaded());
    EXPECT_EQ(book_.entryCount(), 3u);
    expectMove(start_, 12, 28);
    expectMove(afterE4_, 52, 36);
    expectMove(afterNf3_, 62, 45);
    // The book's move is a plain move with no ordering preference.
    EXPECT_EQ(book_.lookup(probe(start_))->orderHint(), 0);
}

TEST_F(OpeningBookTest, ProbeFromARealBoardFindsTheRecord) {
    ASSERT_TRUE(book_.load(writeFile("three", threeRecords())));
    logic::Board board(nullptr, nullptr);
    const logic::Move* move = book_.lookup(PositionKey(board, 99, OpeningBook::bucketCount));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->toString(), "e2e4");
}

TEST_F(OpeningBookTest, LoadedKeysAnswerProbesUpToTag99) {
    ASSERT_TRUE(book_.load(writeFile("three", threeRecords())));
    EXPECT_NE(book_.lookup(probe(start_, 0)), nullptr);
    EXPECT_NE(book_.lookup(probe(start_, 99)), nullptr);
    EXPECT_EQ(book_.lookup(probe(start_, 100)), nullptr);
}

// A damaged file is not used at all, even after a good book, and says so in one sentence: the
// engine then searches. The book itself writes nothing.
TEST_F(OpeningBookTest, ADamagedFileFailsTheLoadAndLeavesTheBookEmpty) {
    for (const std::string& tail : {std::string(10, '\1'), std::string(1, '\0')}) {
        ASSERT_TRUE(book_.load(writeFile("good", threeRecords())));
        std::string problem;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(book_.load(writeFile("tail", threeRecords(), tail), &problem));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(book_.entryCount(), 0u);
        EXPECT_EQ(book_.lookup(probe(start_)), nullptr);
        EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;
        EXPECT_TRUE(problem.starts_with("the book ")) << problem;
    }
    // A missing file is no damage: the book is empty without a word.
    std::string problem = "stale";
    EXPECT_FALSE(book_.load((dir_ / "missing").string(), &problem));
    EXPECT_EQ(problem, "");
}

// A file that never ends (a device named as the book) is read only up to the most records or
// Polyglot entries a book may have, and then skipped like any damaged one: zeros read as our
// format, random bytes as Polyglot.
TEST_F(OpeningBookTest, AFileThatNeverEndsIsNoBook) {
    for (const char* device : {"/dev/zero", "/dev/urandom"}) {
        if (!fs::exists(device)) continue;
        std::string problem;
        EXPECT_FALSE(book_.load(device, &problem)) << device;
        EXPECT_NE(problem.find("is larger than any"), std::string::npos) << problem;
        EXPECT_EQ(book_.entryCount(), 0u) << device;
    }
}

TEST_F(OpeningBookTest, LaterRecordOfTheSamePositionWins) {
    ASSERT_TRUE(book_.load(writeFile(
        "dup", {record(start_, 12, 28), record(afterE4_, 52, 36), record(start_, 11, 27)})));
    EXPECT_EQ(book_.entryCount(), 3u);
    expectMove(start_, 11, 27);
    expectMove(afterE4_, 52, 36);
}

TEST_F(OpeningBookTest, SecondLoadReplacesTheBook) {
    ASSERT_TRUE(book_.load(writeFile("first", threeRecords())));
    ASSERT_TRUE(book_.load(writeFile("second", {record(afterE4_, 50, 34)})));
    EXPECT_EQ(book_.entryCount(), 1u);
    EXPECT_EQ(book_.lookup(probe(start_)), nullptr);
    EXPECT_EQ(book_.lookup(probe(afterNf3_)), nullptr);
    expectMove(afterE4_, 50, 34);

    // A later load that finds no file empties the book; it stays loaded.
    EXPECT_FALSE(book_.load((dir_ / "absent").string()));
    EXPECT_TRUE(book_.loaded());
    EXPECT_EQ(book_.entryCount(), 0u);
    EXPECT_EQ(book_.lookup(probe(afterE4_)), nullptr);
}

TEST_F(OpeningBookTest, OtherPositionInTheSameBucketIsNotAnswered) {
    // Find a placement one piece move away from the initial one that shares its bucket.
    Codes neighbour{};
    bool found = false;
    for (int from = 0; from < 64 && !found; ++from) {
        for (int to = 16; to < 48 && !found; ++to) {
            if (start_[static_cast<std::size_t>(from)] == 0) break;
            neighbour = shifted(start_, from, to);
            found = bucketOf(neighbour) == bucketOf(start_);
        }
    }
    ASSERT_TRUE(found);
    ASSERT_TRUE(book_.load(writeFile("bucket", {record(neighbour, 12, 28)})));
    EXPECT_EQ(book_.lookup(probe(start_)), nullptr);
    EXPECT_NE(book_.lookup(probe(neighbour)), nullptr);
}

TEST_F(OpeningBookTest, RecordsWithoutABoardMoveAreSkipped) {
    Codes foreign = start_;
    foreign[20] = -5;  // codes outside 0..13 are kept as they are
    foreign[40] = 100;
    const std::vector<BookRecord> records = {record(afterE4_, 12, 64), record(afterE4_, -1, 28),
                                             record(afterE4_, 12, 12), record(afterE4_, 127, -128),
                                             record(foreign, 8, 16)};
    ASSERT_TRUE(book_.load(writeFile("damaged", records)));
    EXPECT_EQ(book_.entryCount(), 1u);
    EXPECT_EQ(book_.lookup(probe(afterE4_)), nullptr);
    expectMove(foreign, 8, 16);

    // A file of nothing but such records holds no record: the load fails.
    EXPECT_FALSE(book_.load(writeFile("none", {records.begin(), records.end() - 1})));
    EXPECT_EQ(book_.entryCount(), 0u);
}

TEST_F(OpeningBookTest, ArbitraryBytesNeverBreakTheLoader) {
    // Deterministic noise: every byte value appears in codes and squares.
    std::string noise;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < BookRecord::SIZE * 400; ++i) {
        state = state * 1103515245u + 12345u;
        noise += static_cast<char>(state >> 24);
    }
    const bool loaded = book_.load(writeFile("noise", {}, noise));
    EXPECT_EQ(loaded, book_.entryCount() > 0);
    EXPECT_EQ(book_.lookup(probe(start_)), nullptr);
    logic::Board board(nullptr, nullptr);
    EXPECT_EQ(book_.lookup(PositionKey(board, 99, OpeningBook::bucketCount)), nullptr);
}

TEST_F(OpeningBookTest, InsertedEntryIsAnsweredFirst) {
    ASSERT_TRUE(book_.load(writeFile("three", threeRecords())));
    auto* key = new PositionKey(start_.data(), OpeningBook::bucketCount);
    key->setTag(99);
    book_.insert(key, new logic::Move(27, 11, 0));
    EXPECT_EQ(book_.entryCount(), 4u);
    expectMove(start_, 11, 27);
}

}  // namespace
}  // namespace korvalen::engine::book
