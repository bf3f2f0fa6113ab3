// korvalen-book and the book it made: the committed data/book begins with what the tool makes from
// the slice of its Polyglot source kept in tests/data, it loads, and every move in it is legal in
// its position; a slice imports as its whole book does; the openings of tests/data are those the
// tool walks through data/book.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/book/opening_book.h"
#include "engine/book/record.h"
#include "logic/board.h"
#include "logic/move.h"
#include "logic/position_key.h"
#include "support/polyglot_writer.h"
#include "support/program.h"

namespace korvalen::engine::book {
namespace {

namespace fs = std::filesystem;
using test::PolyglotWriter;
using test::runProgram;

const std::string committedBook = KORVALEN_SOURCE_DIR "/data/book";
// The entries of Debian's gnuchess-book (from which data/book is made) that an import to a depth
// of 4 half-moves reads, whatever its share (tests/data/README.md).
const std::string sourceSlice = KORVALEN_SOURCE_DIR "/tests/data/gnuchess-book-slice.bin";
constexpr int SLICE_DEPTH = 4;
const std::string committedOpenings = KORVALEN_SOURCE_DIR "/tests/data/openings.epd";

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes whole records in file order. Bytes at the end that do not fill a record are dropped
// silently, so a test that cares about them must compare the file size itself.
std::vector<BookRecord> readRecords(const fs::path& path) {
    const std::string bytes = readBytes(path);
    std::vector<BookRecord> records;
    for (std::size_t at = 0; at + BookRecord::SIZE <= bytes.size(); at += BookRecord::SIZE)
        records.push_back(
            BookRecord::decode(reinterpret_cast<const unsigned char*>(bytes.data() + at)));
    return records;
}

// Squares count from a1 along the ranks: 0 is a1, 4 is e1 and 60 is e8.
std::string squareText(int square) {
    return {static_cast<char>('a' + logic::fileOf(square)),
            static_cast<char>('1' + logic::rankOf(square))};
}

// A FEN for a record: the placement, the side of the piece on the origin square, every
// castling right the placement allows, and the en-passant square when the move is a pawn
// taking diagonally onto an empty square.
std::string fenOf(const BookRecord& record) {
    // Indexed by code - 1: codes 1 to 6 are the black pieces, 8 to 13 the white ones, and 0 is an
    // empty square. Code 13 gives letters[12], 'K'. Code 7 and codes out of range come out as '?'.
    static constexpr char letters[] = "kqrbnp?PNBRQK";
    auto code = [&](int square) { return record.codes[static_cast<std::size_t>(square)]; };
    std::string fen;
    // FEN starts with rank 8 and ends with rank 1. Empty squares are counted and written as one
    // digit, before the next piece or at the end of the rank.
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int c = code(logic::squareAt(file, rank));
            if (c == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += (c >= 1 && c <= 13) ? letters[c - 1] : '?';
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    const bool white = code(record.from) >= 8;
    fen += white ? " w " : " b ";
    std::string rights;
    // King and rook on their home squares are enough to grant the right; without it a recorded
    // castling move would fail the legality check. Codes 13 and 11 are the white king and rook, 1
    // and 3 the black ones.
    if (code(4) == 13 && code(7) == 11) rights += 'K';
    if (code(4) == 13 && code(0) == 11) rights += 'Q';
    if (code(60) == 1 && code(63) == 3) rights += 'k';
    if (code(60) == 1 && code(56) == 3) rights += 'q';
    fen += rights.empty() ? "-" : rights;
    const bool pawn = code(record.from) == 8 || code(record.from) == 6;
    const bool diagonal = logic::fileOf(record.from) != logic::fileOf(record.to);
    // A pawn can go diagonally to an empty square just by taking en passant. A white pawn from e5
    // to an empty d6 makes the field "d6".
    const bool enPassant = pawn && diagonal && code(record.to) == 0;
    fen += ' ';
    fen += enPassant ? squareText(record.to) : std::string("-");
    return fen + " 0 1";
}

// Gives each test its own scratch folder and a book that is not yet loaded, since GoogleTest
// builds a new fixture object for every test.
class BookToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("korvalen-booktool-" + std::to_string(getpid()) + "-" + test->name());
        fs::create_directories(dir_);
    }
    // Runs after a failed assertion in the test body too, so the folder does not stay behind.
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    OpeningBook book_;
};

// The import walks breadth first and writes the records in the order it reaches them, so a walk
// cut short at the slice's depth gives the first records of the whole one.
TEST_F(BookToolTest, TheCommittedBookBeginsWithWhatTheToolMakesFromItsSource) {
    const fs::path made = dir_ / "book";
    const auto result =
        runProgram(KORVALEN_BOOK_BINARY, "",
                   {"import", sourceSlice, made.string(), "--depth", std::to_string(SLICE_DEPTH)});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string prefix = readBytes(made);
    ASSERT_GE(prefix.size(), 30 * BookRecord::SIZE) << result.err;
    EXPECT_TRUE(readBytes(committedBook).starts_with(prefix))
        << "data/book does not begin with what korvalen-book makes from " << sourceSlice << "\n"
        << result.err;
}

TEST_F(BookToolTest, CommittedBookLoadsAndEveryMoveIsLegal) {
    const std::vector<BookRecord> records = readRecords(committedBook);
    // A missing or nearly empty book would otherwise pass the loop below with little or nothing
    // checked.
    ASSERT_GT(records.size(), 1000u);
    // readRecords drops an incomplete last record, so the exact size shows that there is none.
    ASSERT_EQ(readBytes(committedBook).size(), records.size() * BookRecord::SIZE);
    ASSERT_TRUE(book_.load(committedBook));
    EXPECT_EQ(book_.entryCount(), records.size());

    // The piece placement alone is the key, without the side to move: two records with the same
    // pieces count as duplicates even if different sides are to move.
    std::set<std::vector<std::int8_t>> placements;
    for (const BookRecord& record : records) {
        // Adds the position to every failure message from this pass of the loop.
        SCOPED_TRACE(fenOf(record));
        ASSERT_TRUE(record.namesBoardMove());
        EXPECT_TRUE(placements.insert({record.codes.begin(), record.codes.end()}).second)
            << "placement recorded twice";
        std::string error;
        std::unique_ptr<logic::Board> board(
            logic::Board::fromFen(fenOf(record), nullptr, nullptr, &error));
        ASSERT_NE(board, nullptr) << error;
        const std::string text = squareText(record.from) + squareText(record.to);
        // The test owns the move that findMoveByText returns, whereas the pointer from lookup
        // below is used without being deleted.
        std::unique_ptr<logic::Move> legal(board->findMoveByText(text));
        EXPECT_NE(legal, nullptr) << text << " is not legal";

        // The book answers the engine's probe of this board with this record's move.
        const logic::Move* answer = book_.lookup(PositionKey(*board, 99, OpeningBook::bucketCount));
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->toString(), text);
    }
}

TEST_F(BookToolTest, CommittedBookOpensWithTheMostPlayedMoves) {
    ASSERT_TRUE(book_.load(committedBook));
    logic::Board board(nullptr, nullptr);
    // Captures the board by reference, so each call asks about the position as it stands at that
    // moment.
    const auto answer = [&] {
        const logic::Move* move = book_.lookup(PositionKey(board, 99, OpeningBook::bucketCount));
        return move ? move->toString() : std::string("none");
    };
    // The initial position should give e2e4, and the position after it the reply c7c5.
    EXPECT_EQ(answer(), "e2e4");
    std::unique_ptr<logic::Move> e4(board.findMoveByText("e2e4"));
    e4->execute(board);
    EXPECT_EQ(answer(), "c7c5");
    // Takes the move back while both the move and the board still exist, as PolyglotWriter::add
    // does with its moves.
    e4->undo(board);
}

TEST_F(BookToolTest, DumpListsEveryRecord) {
    const auto result = runProgram(KORVALEN_BOOK_BINARY, "", {"dump", committedBook});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string first;
    std::getline(lines, first);
    // The dump follows the file's order, and the first record is the initial position. The count
    // below then expects exactly one line end per record.
    EXPECT_EQ(first, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w e2e4");
    const auto count = std::count(result.out.begin(), result.out.end(), '\n');
    EXPECT_EQ(static_cast<std::size_t>(count), readRecords(committedBook).size());
}

TEST_F(BookToolTest, DumpShowsDamagedRecordsAndReportsTrailingBytes) {
    // Square codes begin the file, so it is one of ours; its move leaves the board.
    BookRecord odd;
    odd.codes[0] = 13;
    odd.codes[63] = 1;
    odd.from = 0;
    odd.to = 70;
    const auto bytes = odd.encode();
    const fs::path path = dir_ / "odd";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size())
        .write("xyz", 3);
    const auto result = runProgram(KORVALEN_BOOK_BINARY, "", {"dump", path.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "7k/8/8/8/8/8/8/K7 w a1(70)\n");
    EXPECT_NE(result.err.find("3 bytes left over"), std::string::npos) << result.err;
}

// A Polyglot book is listed as Polyglot entries, in the file's order, as the engine would read
// it: the key, the move as the file writes it (castling as the king taking its rook) and the
// weight.
TEST_F(BookToolTest, DumpListsAPolyglotBookAsPolyglotEntries) {
    PolyglotWriter book;
    book.add({}, "e2e4", 100);
    book.add({}, "d2d4", 25);
    book.addKey(0x0123456789abcdefULL, "e1h1", 7);
    book.addKey(0x0000000000000001ULL, "a7a8q", 1);
    const fs::path path = dir_ / "book.bin";
    book.write(path);
    auto result = runProgram(KORVALEN_BOOK_BINARY, "", {"dump", path.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "0000000000000001 a7a8q weight 1\n"
              "0123456789abcdef e1h1 weight 7\n"
              "463b96181691fc9c e2e4 weight 100\n"
              "463b96181691fc9c d2d4 weight 25\n");
    EXPECT_EQ(result.err, "");

    book.write(path, "12345");
    result = runProgram(KORVALEN_BOOK_BINARY, "", {"dump", path.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(korvalen::test::outputLines(result.out).size(), 4u) << result.out;
    EXPECT_NE(result.err.find("ends inside a Polyglot entry: 5 bytes left over"), std::string::npos)
        << result.err;
}

// What is no book file, or larger than any, is refused before a line is listed.
TEST_F(BookToolTest, DumpReadsNoMoreThanABookHolds) {
    // Square codes of empty squares: one of ours, but one record more than any book holds. The
    // file is sparse and takes no room.
    const fs::path huge = dir_ / "huge";
    std::ofstream(huge, std::ios::binary).close();
    fs::resize_file(huge, (OpeningBook::MOST_RECORDS + 1) * BookRecord::SIZE);
    const struct {
        std::string path;
        std::string told;
    } cases[] = {
        {"/dev/zero", "/dev/zero is not a regular file"},
        {dir_.string(), dir_.string() + " is not a regular file"},
        {huge.string(), "is larger than any book: more than 4000000 records"},
    };
    for (const auto& c : cases) {
        const auto result =
            runProgram(KORVALEN_BOOK_BINARY, "", {"dump", c.path}, std::chrono::seconds(20));
        EXPECT_FALSE(result.timedOut) << c.path;
        EXPECT_EQ(result.exitCode, 1) << c.path;
        EXPECT_EQ(result.out, "") << c.path;
        EXPECT_NE(result.err.find(c.told), std::string::npos) << c.path << ": " << result.err;
    }
}

// A Polyglot book that gives no move for the initial position, or no entry at all, makes no
// book: an empty one would load as none, and the engine would search without a word.
TEST_F(BookToolTest, ImportWritesNoEmptyBook) {
    const fs::path empty = dir_ / "empty.bin";
    std::ofstream(empty, std::ios::binary).close();
    PolyglotWriter elsewhere;
    elsewhere.add({"e2e4"}, "e7e5", 10);  // never reached: no move leads there
    const fs::path unreached = dir_ / "unreached.bin";
    elsewhere.write(unreached);
    for (const fs::path& source : {empty, unreached}) {
        const fs::path out = dir_ / "out";
        const auto result =
            runProgram(KORVALEN_BOOK_BINARY, "", {"import", source.string(), out.string()});
        EXPECT_EQ(result.exitCode, 1) << source;
        EXPECT_NE(result.err.find("no book written"), std::string::npos) << result.err;
        EXPECT_FALSE(fs::exists(out)) << source;
    }
}

// Two lines with castling at their ends, moves of the initial position below and at a quarter of
// the best weight, an illegal one, and a position the walk never reaches.
void writeTwoLinesBook(const fs::path& path) {
    using Line = std::vector<std::string>;
    const Line italian = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"};
    const Line london = {"d2d4", "d7d5", "b1c3", "b8c6", "c1f4", "c8f5", "d1d2", "d8d7"};
    PolyglotWriter book;
    book.add({}, "e2e4", 100);
    book.add({}, "d2d4", 25);   // a quarter of the best: followed
    book.add({}, "g1f3", 24);   // just below: not followed
    book.add({}, "e2e5", 500);  // illegal: ignored, even with the best weight
    for (std::size_t ply = 1; ply < italian.size(); ++ply)
        book.add(Line(italian.begin(), italian.begin() + ply), italian[ply], 10);
    book.add(italian, "e1h1", 10);  // castling, written as the king taking its rook
    for (std::size_t ply = 1; ply < london.size(); ++ply)
        book.add(Line(london.begin(), london.begin() + ply), london[ply], 10);
    book.add(london, "e1a1", 10);
    book.add(Line{"g1f3"}, "d7d5", 10);  // never reached
    book.write(path);
}

std::vector<std::string> recordMoves(const fs::path& path) {
    std::vector<std::string> moves;
    for (const BookRecord& record : readRecords(path))
        moves.push_back(squareText(record.from) + squareText(record.to));
    return moves;
}

// Runs korvalen-book, which must succeed.
void runBookTool(const std::vector<std::string>& args) {
    const auto result = runProgram(KORVALEN_BOOK_BINARY, "", args);
    EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(args) << "\n" << result.err;
}

TEST_F(BookToolTest, ImportFollowsStrongMovesMapsCastlingAndStopsAtTheDepth) {
    const fs::path source = dir_ / "source.bin";
    writeTwoLinesBook(source);
    auto import = [&](const std::string& depth) {
        const fs::path out = dir_ / ("book" + depth);
        runBookTool({"import", source.string(), out.string(), "--depth", depth});
        return recordMoves(out);
    };
    // Breadth first: the initial position, then each line's positions ply by ply.
    EXPECT_EQ(import("9"), (std::vector<std::string>{"e2e4", "e7e5", "d7d5", "g1f3", "b1c3", "b8c6",
                                                     "b8c6", "f1c4", "c1f4", "f8c5", "c8f5", "e1g1",
                                                     "d1d2", "d8d7", "e1c1"}));
    EXPECT_EQ(import("3"), (std::vector<std::string>{"e2e4", "e7e5", "d7d5", "g1f3", "b1c3"}));
}

// The slice keeps every entry the walk reads, the illegal and the unfollowed ones too, and
// leaves out the position it never reaches: imported to the same depth or less it gives the
// whole book's records.
TEST_F(BookToolTest, ASliceImportsAsItsWholeBookDoes) {
    const fs::path source = dir_ / "source.bin";
    writeTwoLinesBook(source);
    const fs::path slice = dir_ / "slice.bin";
    runBookTool({"slice", source.string(), slice.string(), "--depth", "9"});
    EXPECT_EQ(fs::file_size(slice) + 16, fs::file_size(source));
    for (const std::string depth : {"9", "5", "1"}) {
        const fs::path fromSource = dir_ / ("whole" + depth);
        const fs::path fromSlice = dir_ / ("sliced" + depth);
        runBookTool({"import", source.string(), fromSource.string(), "--depth", depth});
        runBookTool({"import", slice.string(), fromSlice.string(), "--depth", depth});
        EXPECT_EQ(recordMoves(fromSlice), recordMoves(fromSource)) << "depth " << depth;
        EXPECT_EQ(readBytes(fromSlice), readBytes(fromSource)) << "depth " << depth;
    }
}

// The openings the tests read are those the tool walks through the committed book: every one a
// position that reads, none twice.
TEST_F(BookToolTest, TheTestsOpeningsAreWalkedThroughTheCommittedBook) {
    const auto result = runProgram(KORVALEN_BOOK_BINARY, "", {"openings", committedBook});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(result.out == readBytes(committedOpenings))
        << "tests/data/openings.epd is not what korvalen-book openings data/book writes";
    std::set<std::string> distinct;
    for (const std::string& line : test::outputLines(result.out)) {
        std::string error;
        std::unique_ptr<logic::Board> board(
            logic::Board::fromFen(line + " 0 1", nullptr, nullptr, &error));
        EXPECT_NE(board, nullptr) << line << ": " << error;
        distinct.insert(line);
    }
    EXPECT_EQ(distinct.size(), 200u);
}

// A walk goes through the moves the book offers, and ends where the book does: two plies of this
// book lead to three positions only, which a walk that picks by weight alone would rarely all
// find.
TEST_F(BookToolTest, OpeningsAreWalkedThroughTheBooksMovesOnly) {
    PolyglotWriter book;
    book.add({}, "e2e4", 1000);
    book.add({}, "d2d4", 1);
    book.add({"e2e4"}, "e7e5", 1);
    book.add({"e2e4"}, "c7c5", 1);
    book.add({"d2d4"}, "d7d5", 1);
    const fs::path path = dir_ / "three.bin";
    book.write(path);
    const auto three = runProgram(KORVALEN_BOOK_BINARY, "",
                                  {"openings", path.string(), "--plies", "2", "--count", "3"});
    EXPECT_EQ(three.exitCode, 0) << three.err;
    std::vector<std::string> lines = test::outputLines(three.out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6",
                         "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq d6",
                         "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6",
                     }));
    const auto four = runProgram(KORVALEN_BOOK_BINARY, "",
                                 {"openings", path.string(), "--plies", "2", "--count", "4"});
    EXPECT_EQ(four.exitCode, 1);
    EXPECT_NE(four.err.find("gave only 3 distinct openings of 2 half-moves"), std::string::npos)
        << four.err;
}

TEST_F(BookToolTest, BadArgumentsAndForeignFilesAreRefused) {
    const fs::path odd = dir_ / "odd.bin";
    std::ofstream(odd, std::ios::binary) << std::string(17, 'x');
    const fs::path out = (dir_ / "out").string();
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{}, 2},
        {{"export"}, 2},
        {{"import", odd.string()}, 2},
        {{"import", odd.string(), out.string(), "--depth", "zero"}, 2},
        {{"import", odd.string(), out.string(), "--share"}, 2},
        {{"dump"}, 2},
        {{"slice", odd.string()}, 2},
        {{"openings"}, 2},
        {{"openings", committedBook, "--plies", "0"}, 2},
        {{"openings", committedBook, "--count"}, 2},
        {{"openings", (dir_ / "absent").string()}, 1},
        {{"openings", odd.string()}, 1},
        {{"import", (dir_ / "absent").string(), out.string()}, 1},
        {{"import", odd.string(), out.string()}, 1},
        {{"dump", (dir_ / "absent").string()}, 1},
    };
    for (const auto& each : cases) {
        const auto result = runProgram(KORVALEN_BOOK_BINARY, "", each.args);
        EXPECT_EQ(result.exitCode, each.status) << ::testing::PrintToString(each.args);
        EXPECT_FALSE(result.err.empty());
    }
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace korvalen::engine::book
