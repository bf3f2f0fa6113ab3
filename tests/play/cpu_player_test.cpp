// The engine player's turn: the time budget and its log lines, the book, and what the board and
// the clocks look like after the move.
#include "play/cpu_player.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "engine/book/opening_book.h"
#include "engine/book/record.h"
#include "engine/classic/search.h"
#include "engine/full/search/search.h"
#include "logic/board.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/pieces.h"
#include "logic/position_key.h"
#include "support/clock_time.h"
#include "support/engine_setup.h"

namespace {

namespace logic = korvalen::logic;
using korvalen::engine::book::BookRecord;
using korvalen::engine::book::OpeningBook;
using korvalen::logic::PositionKey;
using korvalen::play::CPUPlayer;
using korvalen::test::contains;
using korvalen::test::EngineGame;
using korvalen::test::fakeMillis;
using korvalen::test::legalMoveTexts;

constexpr korvalen::play::SearchKind CLASSIC = korvalen::play::SearchKind::Classic;
constexpr const char* initialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

class CPUPlayerTest : public korvalen::test::FrozenClocks {};

TEST(CPUPlayerBudgetTest, OnePercentPerMoveMadeOfTheRemainingTime) {
    struct Case {
        int movesMade;
        int remaining;
        int budget;
    };
    for (const Case& c : {Case{0, 300, 3}, Case{9, 250, 25}, Case{39, 50, 20}, Case{29, 3, 0},
                          Case{4, -30, -1}, Case{99, 40, 40}}) {
        EXPECT_EQ(CPUPlayer::budgetSeconds(c.movesMade, c.remaining), c.budget)
            << c.movesMade << " " << c.remaining;
    }
}

TEST(CPUPlayerBasicsTest, PromotesToAQueenAndIsNotHuman) {
    for (logic::Color color : {logic::WHITE, logic::BLACK}) {
        CPUPlayer player(color, 30, true);
        EXPECT_FALSE(player.isHuman());
        EXPECT_EQ(player.maxDepth(), 30);
        std::unique_ptr<logic::Piece> piece(player.promotionPiece());
        EXPECT_EQ(piece->kind(), logic::QUEEN);
        EXPECT_EQ(piece->color(), color);
    }
}

std::uint32_t classicBuckets(CPUPlayer& player) {
    return dynamic_cast<korvalen::engine::classic::Search&>(player.searcher()).table().size();
}

// The classic table takes a size in megabytes whichever search was in use when it was asked,
// as many buckets as fit, up to its largest.
TEST(CPUPlayerBasicsTest, TheClassicTableIsSizedByTheConstructorOrInMegabytes) {
    constexpr std::uint32_t TWO_MEGABYTES =
        2 * 1024 * 1024 / sizeof(korvalen::engine::classic::TableEntry);
    CPUPlayer small(logic::WHITE, 3, false);
    small.setSearchKind(CLASSIC);
    EXPECT_EQ(classicBuckets(small), 1u);
    CPUPlayer large(logic::WHITE, 3, true);
    large.setSearchKind(CLASSIC);
    EXPECT_EQ(classicBuckets(large), 12317u);
    EXPECT_EQ(large.resizeTable(2), 2u);
    EXPECT_EQ(classicBuckets(large), TWO_MEGABYTES);

    CPUPlayer askedBeforehand(logic::WHITE, 3, true);
    askedBeforehand.resizeTable(2);
    askedBeforehand.setSearchKind(CLASSIC);
    EXPECT_EQ(classicBuckets(askedBeforehand), TWO_MEGABYTES);
    // Back and forth: the full table takes the size too, and the classic one keeps it.
    askedBeforehand.setSearchKind(korvalen::play::SearchKind::Full);
    EXPECT_EQ(dynamic_cast<korvalen::engine::full::Search&>(askedBeforehand.searcher())
                  .table()
                  .megabytes(),
              2u);
    askedBeforehand.setSearchKind(CLASSIC);
    EXPECT_EQ(classicBuckets(askedBeforehand), TWO_MEGABYTES);

    using korvalen::engine::classic::TranspositionTable;
    EXPECT_EQ(TranspositionTable::bucketsFor(1u << 20), TranspositionTable::MAX_SIZE);
    // The most it holds, which it tells when more is asked: the megabytes of its largest.
    EXPECT_EQ(TranspositionTable::bucketsFor(TranspositionTable::MOST_MEGABYTES),
              TranspositionTable::MAX_SIZE);
    EXPECT_LT(TranspositionTable::bucketsFor(TranspositionTable::MOST_MEGABYTES - 1),
              TranspositionTable::MAX_SIZE);
}

TEST_F(CPUPlayerTest, AfterPlayTheMoveIsInTheHistoryAndTheClocksHaveChangedHands) {
    EngineGame game(initialFen, 3);
    game.white.startClock();
    ASSERT_TRUE(game.white.play(""));
    ASSERT_EQ(game.board->history().size(), 1u);
    EXPECT_EQ(game.board->sideToMove, logic::BLACK);
    EXPECT_FALSE(game.white.clockRunning());
    EXPECT_EQ(game.white.movesMade(), 1);
    EXPECT_TRUE(game.black.clockRunning());
    EXPECT_EQ(game.black.movesMade(), 0);
    // Refused when it is not this side's turn.
    EXPECT_FALSE(game.white.play(""));
    EXPECT_EQ(game.board->history().size(), 1u);
}

TEST_F(CPUPlayerTest, TheLogSaysWhatWasPlayedAndHowLongItTook) {
    EngineGame game(initialFen, 2);
    game.setLog(logic::Log{});
    // Three seconds pass while the only iteration runs.
    game.white.setReporter([](const korvalen::engine::SearchReport&) { fakeMillis += 3000; });
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game.white.play(""));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[info] move " + game.board->lastMove()->toString() + " thought in 3 seconds\n");
}

TEST_F(CPUPlayerTest, InCheckTheFirstLineSaysSo) {
    EngineGame game("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", 3);
    game.setLog(logic::Log{});
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game.white.play(""));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("[info] I am in check, gotta do smth!\n[info] move ", 0), 0u) << log;
    EXPECT_EQ(game.board->lastMove()->toString(), "e1e2");  // the rook is free

    EngineGame quiet("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", 3);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(quiet.white.play(""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The clock gives no time at all: the first iteration still runs to its end.
TEST_F(CPUPlayerTest, ABudgetOfZeroStillGivesALegalMove) {
    EngineGame game("4r1k1/8/8/8/8/3q4/4P3/4K2R w - - 0 1", 30);
    korvalen::test::useClockTime(game.white, game.white.remainingTime(),
                                 korvalen::test::fakeSeconds);
    const std::vector<std::string> legal = legalMoveTexts(*game.board);
    int iterations = 0;
    game.white.setReporter([&](const korvalen::engine::SearchReport&) { ++iterations; });
    ASSERT_TRUE(game.white.play(""));
    EXPECT_EQ(iterations, 1);
    EXPECT_TRUE(contains(legal, game.board->lastMove()->toString()));
}

// The clock runs out during the fifth iteration: the move of the fourth is played.
int clockReadsAfterFourth = -1;
std::int64_t clockAfterFourth() {
    if (clockReadsAfterFourth >= 0 && ++clockReadsAfterFourth > 1) return fakeMillis + 1'000'000;
    return fakeMillis;
}

TEST_F(CPUPlayerTest, TimeRunningOutKeepsTheLastCompletedIterationsMove) {
    EngineGame game("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 30,
                    korvalen::play::SearchKind::Classic);
    std::vector<korvalen::engine::SearchReport> reports;
    clockReadsAfterFourth = -1;
    logic::setMonotonicClock(clockAfterFourth);
    game.white.setReporter([&](const korvalen::engine::SearchReport& report) {
        reports.push_back(report);
        if (report.depth == 4) clockReadsAfterFourth = 0;
    });
    ASSERT_TRUE(game.white.play(""));
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports.back().depth, 4);
    EXPECT_EQ(game.board->lastMove()->toProtocolString(), reports.back().pv.front());
}

class CPUPlayerPonderTest : public korvalen::test::FrozenClocks {};

// A ponder search runs as infinite until the stop poll reports the hit; from then on it keeps to
// the budget of the move, counted from the hit, and ends by itself. Each poll lets 10 ms pass.
TEST_F(CPUPlayerPonderTest, AfterAHitTheSearchEndsByTheBudgetCountedFromTheHit) {
    constexpr int HIT_AT_POLL = 100;       // a second of pondering
    constexpr int GIVE_UP_AT_POLL = 2000;  // a search that never ends is stopped here
    constexpr std::int64_t MOVE_MILLIS = 1000;
    for (korvalen::play::SearchKind kind :
         {korvalen::play::SearchKind::Classic, korvalen::play::SearchKind::Full}) {
        EngineGame game("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8", 30);
        CPUPlayer& engine = game.white;
        engine.setSearchKind(kind);
        korvalen::engine::SearchLimits moveLimits;
        moveLimits.softMillis = MOVE_MILLIS;
        moveLimits.hardMillis = MOVE_MILLIS;
        int polls = 0;
        engine.setStopPoll([&] {
            fakeMillis += 10;
            if (++polls == HIT_AT_POLL) engine.ponderHit(moveLimits);
            return polls >= GIVE_UP_AT_POLL;
        });
        korvalen::engine::SearchLimits pondering;
        pondering.infinite = true;
        std::unique_ptr<logic::Move> move(engine.think(pondering));
        ASSERT_TRUE(move);
        EXPECT_TRUE(contains(legalMoveTexts(*game.board), move->toString()));
        const int pollsAfterHit = polls - HIT_AT_POLL;
        // Counted from the start, the budget would have been spent at the hit, and the search
        // would end at the next poll; from the hit, it has a good part of its second.
        EXPECT_GE(pollsAfterHit, 10) << static_cast<int>(kind);
        EXPECT_LT(polls, GIVE_UP_AT_POLL) << static_cast<int>(kind);
    }
}

// A book of its own for each test: one record for the initial position is loaded from a file,
// so that the book counts as loaded, and further entries are inserted directly.
class CPUPlayerBookTest : public CPUPlayerTest {
protected:
    void SetUp() override {
        CPUPlayerTest::SetUp();
        path_ = std::filesystem::temp_directory_path() /
                ("korvalen-engine-book-" + std::to_string(::getpid()));
        EngineGame initial(initialFen, 2);
        BookRecord record;
        std::copy(initial.board->codes(), initial.board->codes() + 64, record.codes.begin());
        record.from = 12;  // e2e4
        record.to = 28;
        const BookRecord::Bytes bytes = record.encode();
        std::ofstream(path_, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        ASSERT_TRUE(book_.load(path_.string()));
    }
    void TearDown() override {
        std::filesystem::remove(path_);
        CPUPlayerTest::TearDown();
    }
    void insert(const logic::Board& board, int from, int to) {
        auto* key = new PositionKey(board, OpeningBook::LOADED_TAG, OpeningBook::bucketCount);
        book_.insert(key, new logic::Move(to, from, 0));
    }
    // The player asks this test's book.
    void useBook(CPUPlayer& player) {
        player.setUseBook(true);
        player.setBook(&book_);
    }

private:
    std::filesystem::path path_;
    OpeningBook book_;
};

TEST_F(CPUPlayerBookTest, TheBookMoveIsPlayedWithoutSearching) {
    EngineGame game(initialFen, 5);
    game.setLog(logic::Log{});
    useBook(game.white);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game.white.play(""));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[info] move e2e4 thought in 0 seconds\n");
    EXPECT_EQ(game.board->lastMove()->toString(), "e2e4");
    EXPECT_EQ(game.white.nodes(), 0u);

    // The same position later answers again; with the book off the engine searches.
    EngineGame again(initialFen, 3);
    useBook(again.white);
    std::unique_ptr<logic::Move> thought(again.white.think(korvalen::engine::SearchLimits{}));
    ASSERT_TRUE(thought);
    EXPECT_EQ(thought->toString(), "e2e4");
    again.white.setUseBook(false);
    ASSERT_TRUE(again.white.play(""));
    EXPECT_GT(again.white.nodes(), 0u);
}

TEST_F(CPUPlayerBookTest, ABookMoveThatIsNotLegalIsIgnored) {
    // e2e5 is no pawn move, e7e5 a move of the other side, a1a3 blocked by the own pawn.
    for (auto [from, to] : {std::pair{12, 36}, std::pair{52, 36}, std::pair{0, 16}}) {
        EngineGame game(initialFen, 3);
        useBook(game.white);
        insert(*game.board, from, to);
        const std::vector<std::string> legal = legalMoveTexts(*game.board);
        ASSERT_TRUE(game.white.play(""));
        EXPECT_TRUE(contains(legal, game.board->lastMove()->toString()));
        EXPECT_GT(game.white.nodes(), 0u) << from << "-" << to;
    }
}

TEST_F(CPUPlayerBookTest, ABookCastlingIsPlayedAsCastling) {
    EngineGame game("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1", 3);
    useBook(game.white);
    insert(*game.board, 4, 6);  // e1g1
    ASSERT_TRUE(game.white.play(""));
    EXPECT_EQ(game.board->lastMove()->toString(), "e1g1");
    ASSERT_NE(game.board->pieceOn(5), nullptr);
    EXPECT_EQ(game.board->pieceOn(5)->kind(), logic::ROOK);  // the rook came to f1
    EXPECT_EQ(game.board->pieceOn(7), nullptr);
}

}  // namespace
