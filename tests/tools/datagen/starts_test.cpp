// Where self-play games begin: the Chess960 start positions by their numbers, the mix of start
// kinds, the walk through the opening book's lines and the openings of an EPD file.
#include "datagen/starts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/book/choice.h"
#include "engine/book/opening_book.h"
#include "logic/board.h"
#include "logic/move.h"
#include "support/chess960_positions.h"
#include "support/polyglot_writer.h"
#include "support/temp_folder.h"

namespace korvalen::datagen {
namespace {

// Gives null when the FEN cannot be read as a Chess960 position, so callers assert the board
// before using it.
std::unique_ptr<logic::Board> chess960Board(const std::string& fen) {
    std::string error;
    return std::unique_ptr<logic::Board>(
        logic::Board::fromFen(fen, nullptr, nullptr, &error, true));
}

TEST(Chess960, StartPositionsFollowScharnaglsNumbering) {
    // Number 518 is the start of ordinary chess. Its castling rights are written with the files of
    // the rooks, HAha, and not as KQkq.
    const std::map<int, std::string> known = {
        {0, test::CHESS960_PERFT[0].fen},
        {1, test::CHESS960_PERFT[1].fen},
        {100, test::CHESS960_PERFT[2].fen},
        {359, test::CHESS960_PERFT[3].fen},
        {700, test::CHESS960_PERFT[4].fen},
        {959, test::CHESS960_PERFT[5].fen},
        {518, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1"},
    };
    for (const auto& [number, fen] : known)
        EXPECT_EQ(chess960Fen(number), fen) << number;
}

TEST(Chess960, EveryNumberIsADifferentLegalStart) {
    std::set<std::string> seen;
    for (int number = 0; number < 960; ++number) {
        const std::string fen = chess960Fen(number);
        // White's back rank is the last of the eight, so it begins right after the final slash and
        // is eight letters long.
        const std::string rank = fen.substr(fen.rfind('/') + 1, 8);
        const std::size_t king = rank.find('K');
        // The first rook must stand left of the king and the last one right of it, as Chess960
        // demands.
        EXPECT_TRUE(rank.find('R') < king && rank.rfind('R') > king) << fen;
        // Files of different parity on one rank are squares of different colours. In RNBQKBNR the
        // bishops are at 2 and 5, which leave 0 and 1.
        EXPECT_NE(rank.find('B') % 2, rank.rfind('B') % 2) << fen;
        const std::unique_ptr<logic::Board> board = chess960Board(fen);
        ASSERT_TRUE(board) << fen;
        // All four castling rights are set, one bit each: 1 + 2 + 4 + 8.
        EXPECT_EQ(board->castlingRights(), 15) << fen;
        seen.insert(fen);
    }
    // The set keeps equal texts once, so 960 entries mean that no two numbers share a start.
    EXPECT_EQ(seen.size(), 960u);
}

TEST(StartMix, ReadsKindsWithWeightsAndRefusesAnythingElse) {
    // Each text stands beside the form it is written back in. A kind without a weight gets 1, so
    // "random" comes back as "random:1".
    const std::vector<std::pair<std::string, std::string>> good = {
        {"random", "random:1"},
        {"random:4,book:3,960:3", "random:4,book:3,960:3"},
        {"960:1000,openings", "960:1000,openings:1"},
    };
    for (const auto& [text, canonical] : good) {
        const std::optional<StartMix> mix = readStartMix(text);
        ASSERT_TRUE(mix) << text;
        EXPECT_EQ(startMixText(*mix), canonical);
    }
    // Weights run from 1 to 1000: the list above accepts 1000, while 0 and 1001 are refused here.
    // A kind may be named once only, and empty parts around a comma or a colon are errors.
    for (const std::string bad : {"", "random:0", "random:1001", "rand", "random,random",
                                  "random:", "random:4,", ":3", "book:x", "book:3:3", ",book"})
        EXPECT_FALSE(readStartMix(bad)) << bad;
}

TEST(StartMaker, DrawsKindsByWeight) {
    StartSettings settings;
    settings.mix = {{StartKind::RANDOM, 3}, {StartKind::CHESS960, 1}};
    // Drawing a kind looks at the weights alone, so neither a book nor openings are needed here.
    const StartMaker maker(settings, nullptr, {});
    std::mt19937_64 random(7);
    int chess960 = 0;
    for (int i = 0; i < 4000; ++i)
        chess960 += maker.draw(random) == StartKind::CHESS960 ? 1 : 0;
    // One part in four of 4000 draws is 1000. The standard deviation is about 27, so the tolerance
    // of 100 leaves ample room for chance.
    EXPECT_NEAR(chess960, 1000, 100);
}

// Every start is a game still going, reached by as many plies as it says, from the initial
// position or a Chess960 one.
TEST(StartMaker, MakesStartsOfEveryKind) {
    const test::TempFolder folder;
    const std::string epd = folder / "openings.epd";
    std::ofstream(epd) << "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -\n";
    engine::book::OpeningBook book;
    ASSERT_TRUE(book.load(KORVALEN_SOURCE_DIR "/data/book"));
    StartSettings settings;
    int skipped = 0;
    const StartMaker maker(settings, &book, readOpenings(epd, skipped));
    for (const StartKind kind :
         {StartKind::RANDOM, StartKind::BOOK, StartKind::CHESS960, StartKind::OPENINGS}) {
        std::mt19937_64 random(11);
        int made = 0;
        for (int i = 0; i < 20; ++i) {
            const Start start = maker.make(kind, random);
            // Making a start can fail and then gives no board. Such tries are passed over here,
            // and the count after the loop limits them to 5 in 20.
            if (!start.board) continue;
            ++made;
            EXPECT_FALSE(start.board->isGameOver());
            // The history holds only moves played since the board was set up, so moves that led to
            // an EPD opening before that are not among the plies.
            EXPECT_EQ(static_cast<int>(start.board->history().size()), start.plies)
                << startKindName(kind);
            EXPECT_GE(start.plies, settings.randomPlies / 4) << startKindName(kind);
        }
        EXPECT_GE(made, 15) << startKindName(kind);
    }
}

// Whether the move is one the book offers in the position, or leads to a position it knows.
bool followsBook(const engine::book::OpeningBook& book, logic::Board& board, logic::Move& move) {
    // Only the squares are compared, so the piece a pawn promotes to plays no part.
    for (const engine::book::BookMove& offered : book.movesFor(board))
        if (offered.from == move.from() && offered.to == move.to()) return true;
    // A move the book does not offer here may still lead into a position it knows by another order
    // of moves. The move is played to look there and then undone, so the caller gets its board
    // back unchanged.
    move.execute(board);
    // The chosen move belongs to the caller, and the smart pointer frees it. Null means that the
    // book has nothing for the position.
    const std::unique_ptr<logic::Move> next(engine::book::chooseBookMove(book, board));
    move.undo(board);
    return next != nullptr;
}

TEST(BookWalk, FollowsTheBooksLinesAndVariesThem) {
    engine::book::OpeningBook book;
    ASSERT_TRUE(book.load(KORVALEN_SOURCE_DIR "/data/book"));
    const BookWalk walk(book);
    std::set<std::string> ends;
    int plies = 0;
    for (int seed = 0; seed < 200; ++seed) {
        std::mt19937_64 random(seed);
        logic::Board board(nullptr, nullptr);
        // The walk returns the plies it played, 12 at the most. The 200 walks can reach 2400
        // together, and the check below wants more than 2200, an average above 11.
        plies += walk.play(board, 12, random);
        ends.insert(board.toFen());
        // Taken back move by move, each is checked against the position it was played in.
        while (logic::Move* move = board.popMove()) {
            // The move has already been taken back, so the board shows the position in which it
            // was chosen.
            EXPECT_TRUE(followsBook(book, board, *move))
                << board.toFen() << " " << move->toString();
            // Popping a move hands its ownership over, so it has to be deleted here.
            delete move;
        }
    }
    // The book's lines run 16 plies deep, and they branch.
    EXPECT_GT(plies, 200 * 11);
    // Walks that always took the same line would leave a single entry, however many seeds were
    // tried.
    EXPECT_GT(ends.size(), 100u);
}

TEST(BookWalk, DrawsTheBooksMovesByWeightAndStopsWhereTheBookEnds) {
    const test::TempFolder folder;
    test::PolyglotWriter writer;
    // The empty list of moves stands for the initial position, so the book knows that position and
    // no other.
    writer.add({}, "e2e4", 3);
    writer.add({}, "d2d4", 1);
    writer.write(folder / "book.bin");
    engine::book::OpeningBook book;
    ASSERT_TRUE(book.load(folder / "book.bin"));
    const BookWalk walk(book);
    int kingsPawn = 0;
    for (int seed = 0; seed < 400; ++seed) {
        std::mt19937_64 random(seed);
        logic::Board board(nullptr, nullptr);
        // Ten plies are allowed, but the position after either first move is not in the book, so
        // the walk ends after one.
        ASSERT_EQ(walk.play(board, 10, random), 1);
        kingsPawn += board.history().front()->toString() == "e2e4" ? 1 : 0;
    }
    // The weights 3 and 1 give the king's pawn three games in four, 300 of 400. The standard
    // deviation is below 9, so 40 is a wide margin.
    EXPECT_NEAR(kingsPawn, 300, 40);
}

TEST(Openings, KeepsTheLinesThatCanStartAGame) {
    const test::TempFolder folder;
    const std::string epd = folder / "openings.epd";
    std::ofstream(epd) << "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - c0 \"1. e4\";\n"
                          "\n"
                          "7k/6Q1/6K1/8/8/8/8/8 b - -\n"  // mated
                          "7k/8/6QK/8/8/8/8/8 b - -\n"    // stalemate
                          "not a position at all\n";
    int skipped = 0;
    const std::vector<std::string> fens = readOpenings(epd, skipped);
    ASSERT_EQ(fens.size(), 1u);
    // An EPD line has no move counters, so "0 1" is added, and the operations after the four
    // fields are dropped.
    EXPECT_EQ(fens.front(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
    // The mated, the stalemate and the unreadable line count as skipped, while the blank one does
    // not.
    EXPECT_EQ(skipped, 3);
    // A file that cannot be opened gives an empty list, just like one without a usable line.
    EXPECT_TRUE(readOpenings(folder / "missing.epd", skipped).empty());
}

}  // namespace
}  // namespace korvalen::datagen
