// The engine's book read from Polyglot files: the published keys find their positions, moves
// written the Polyglot way play as this program's moves, the weights decide, and no damaged
// file does harm.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/book/choice.h"
#include "engine/book/opening_book.h"
#include "engine/book/record.h"
#include "logic/board.h"
#include "logic/move.h"
#include "support/polyglot_writer.h"
#include "support/temp_folder.h"

namespace korvalen::engine::book {
namespace {

using test::PolyglotWriter;

// Each test fills a PolyglotWriter with entries, writes it to a temporary folder through the
// fixture, loads the file into an OpeningBook and compares the move chosen with the one expected.
// Most answers go through bookAnswer, which builds a fresh board from a FEN and asks
// chooseBookMove. The writer takes a position either as a ready key (addKey) or as the moves
// leading to it from the initial position (add, where an empty list means START). A load must
// succeed before answers mean anything, hence the ASSERTs around it.
const char* const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Returns null for a FEN that doesn't parse, after recording a test failure with the parser's
// message. EXPECT doesn't end the test, so callers still have to check the pointer.
std::unique_ptr<logic::Board> boardOf(const std::string& fen) {
    std::string error;
    std::unique_ptr<logic::Board> board(logic::Board::fromFen(fen, nullptr, nullptr, &error));
    EXPECT_TRUE(board) << fen << ": " << error;
    return board;
}

std::uint64_t keyOf(const std::string& fen) {
    std::unique_ptr<logic::Board> board = boardOf(fen);
    return board ? board->key() : 0;
}

// The book's move for the position as protocol text, "" for none.
std::string bookAnswer(const OpeningBook& book, const std::string& fen) {
    std::unique_ptr<logic::Board> board = boardOf(fen);
    // A text no expected answer uses, so a bad FEN can't pass for "no book move", which is the
    // empty string.
    if (!board) return "<no position>";
    std::unique_ptr<logic::Move> move(chooseBookMove(book, *board));
    return move ? move->toProtocolString() : "";
}

// GoogleTest builds a new fixture for each test, so neither the files nor the random-choice
// setting carry over from one test to the next.
class PolyglotBookTest : public ::testing::Test {
protected:
    // The tail goes into the file as raw bytes besides the writer's entries. That is how the tests
    // below make a broken file, or one in another format.
    std::string write(PolyglotWriter& book, const std::string& name, const std::string& tail = "") {
        const std::string path = folder_ / name;
        book.write(path, tail);
        return path;
    }
    test::TempFolder folder_;
    OpeningBook book_;
};

TEST_F(PolyglotBookTest, ThePublishedKeysFindTheirPositions) {
    // The keys as published, not as computed here; each position with a move of its own, the
    // en-passant captures among them.
    const struct {
        const char* fen;
        std::uint64_t key;
        const char* move;
    } positions[] = {
        {START, 0x463b96181691fc9cULL, "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL,
         "e7e5"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL,
         "e4d5"},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL,
         "f7f5"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL,
         "e5f6"},
        {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL,
         "e8f7"},
        {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00fdd303c946bdd9ULL,
         "e2e3"},
        {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3c8123ea7b067637ULL,
         "b4c3"},
        {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5c3f9b829b279560ULL,
         "a7a6"},
    };
    PolyglotWriter book;
    // All the entries share one book, so each lookup has to pick its own position out of several.
    for (const auto& position : positions)
        book.addKey(position.key, position.move, 1);
    ASSERT_TRUE(book_.load(write(book, "published.bin")));
    for (const auto& position : positions)
        EXPECT_EQ(bookAnswer(book_, position.fen), position.move) << position.fen;
}

TEST_F(PolyglotBookTest, MovesWrittenThePolyglotWayPlayAsTheRulesHaveThem) {
    const char* const castlings = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";
    const char* const blackCastlings = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b KQkq - 0 1";
    const struct {
        const char* fen;
        const char* polyglot;
        const char* played;
        // Squares count from a1 = 0 along the ranks, so f1 is 5 and f8 is 7 * 8 + 5 = 61.
        int rookSquare;  // where the castling rook stands afterwards; -1: no castling
    } cases[] = {
        {castlings, "e1h1", "e1g1", 5},
        {castlings, "e1a1", "e1c1", 3},
        {blackCastlings, "e8h8", "e8g8", 61},
        {blackCastlings, "e8a8", "e8c8", 59},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "e7e8n", -1},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", "e7e8q", -1},  // no piece named: a queen
    };
    for (const auto& c : cases) {
        PolyglotWriter book;
        book.addKey(keyOf(c.fen), c.polyglot, 1);
        // Neighbouring cases share a position and a weight, so the second of them passes only if
        // loading replaces the earlier entries.
        ASSERT_TRUE(book_.load(write(book, "case.bin")));
        std::unique_ptr<logic::Board> board = boardOf(c.fen);
        ASSERT_TRUE(board);
        std::unique_ptr<logic::Move> move(chooseBookMove(book_, *board));
        ASSERT_TRUE(move) << c.polyglot;
        EXPECT_EQ(move->toProtocolString(), c.played);
        if (c.rookSquare < 0) continue;
        // The move's text shows only the king's step; playing it shows that the rook moved as
        // well. The rook's target square is empty beforehand.
        move->execute(*board);
        const logic::Piece* rook = board->pieceOn(static_cast<logic::Square>(c.rookSquare));
        EXPECT_TRUE(rook && rook->kind() == logic::ROOK) << c.polyglot;
        move->undo(*board);
    }
}

TEST_F(PolyglotBookTest, TheHighestWeightOfTheLegalMovesIsPlayedEveryTime) {
    PolyglotWriter book;
    book.add({}, "d2d4", 50);
    book.add({}, "e2e4", 100);
    // Its weight is the largest, so legality has to be settled before weights are compared.
    book.add({}, "e2e5", 900);      // not a move of the rules: passed over
    book.add({}, "g1f3", 100);      // as heavy as e2e4, but later in the file
    book.add({"e2e4"}, "e7e5", 0);  // weight 0: never played
    ASSERT_TRUE(book_.load(write(book, "weights.bin")));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bookAnswer(book_, START), "e2e4");
    // The position is in the book, but its only move has weight 0, so the answer is the same as
    // for an unknown position.
    EXPECT_EQ(bookAnswer(book_, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"), "");
}

TEST_F(PolyglotBookTest, ARandomChoiceFollowsTheWeights) {
    // The last field is the weight. The total is 1 + 3 + 2 = 6: draw 0 falls to the first move,
    // draws 1 to 3 to the second, 4 and 5 to the third.
    const std::vector<BookMove> moves = {{0, 0, 0, 1}, {0, 0, 0, 3}, {0, 0, 0, 2}};
    const std::size_t expected[] = {0, 1, 1, 1, 2, 2, 0, 1};  // draw 6 is draw 0 again
    for (std::uint64_t draw = 0; draw < std::size(expected); ++draw)
        EXPECT_EQ(weightedAt(moves, draw), expected[draw]) << draw;
    EXPECT_EQ(bestWeighted(moves), 1u);

    PolyglotWriter book;
    book.add({}, "e2e4", 1);
    book.add({}, "d2d4", 1);
    book.add({}, "e2e5", 1000);  // not legal
    book.add({}, "c2c4", 0);
    ASSERT_TRUE(book_.load(write(book, "random.bin")));
    book_.setRandomChoice(true);
    std::set<std::string> seen;
    // With two equal weights, 200 fair draws miss one of the moves with a chance of about 2 to the
    // power -199, so the exact set can be expected.
    for (int i = 0; i < 200; ++i)
        seen.insert(bookAnswer(book_, START));
    EXPECT_EQ(seen, (std::set<std::string>{"d2d4", "e2e4"}));
}

TEST_F(PolyglotBookTest, TheContentTellsTheFormatWhateverTheName) {
    PolyglotWriter polyglot;
    polyglot.add({}, "d2d4", 1);
    // A Polyglot book without an extension; further down, a book in the program's own format is
    // named .bin.
    ASSERT_TRUE(book_.load(write(polyglot, "book")));
    EXPECT_EQ(bookAnswer(book_, START), "d2d4");

    BookRecord record;
    std::unique_ptr<logic::Board> start = boardOf(START);
    ASSERT_TRUE(start);
    std::copy(start->codes(), start->codes() + 64, record.codes.begin());
    record.from = 6;  // g1f3
    record.to = 21;
    const BookRecord::Bytes bytes = record.encode();
    // A writer without entries, so the file holds nothing but the encoded record.
    PolyglotWriter none;
    const std::string own = write(none, "own.bin", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(book_.load(own));
    EXPECT_EQ(bookAnswer(book_, START), "g1f3");
}

TEST_F(PolyglotBookTest, ADamagedBookLeavesTheBookEmptyAndSaysWhy) {
    PolyglotWriter book;
    book.add({}, "e2e4", 1);
    book.add({"e2e4"}, "c7c5", 1);
    const struct {
        const char* name;
        bool withEntries;
        std::string tail;
    } cases[] = {
        {"truncated.bin", true, "1234567"},                          // part of one more entry
        {"text.bin", false, std::string("\xff", 1) + "not a book"},  // no whole entry at all
    };
    for (const auto& c : cases) {
        // A copy for each case, since write takes the writer by non-const reference.
        PolyglotWriter entries = c.withEntries ? book : PolyglotWriter();
        const std::string path = write(entries, c.name, c.tail);
        std::string problem;
        EXPECT_FALSE(book_.load(path, &problem)) << c.name;
        EXPECT_NE(problem.find(path), std::string::npos) << problem;
        // The two whole entries ahead of the stray bytes in truncated.bin must not be kept either.
        EXPECT_EQ(book_.entryCount(), 0u) << c.name;
        EXPECT_EQ(bookAnswer(book_, START), "") << c.name;
    }
    // A missing file is no damage: there is simply no book.
    std::string problem;
    // The result is false here too; only the empty message tells a missing file from a damaged
    // one.
    EXPECT_FALSE(book_.load(folder_ / "absent", &problem));
    EXPECT_EQ(problem, "");
}

}  // namespace
}  // namespace korvalen::engine::book
