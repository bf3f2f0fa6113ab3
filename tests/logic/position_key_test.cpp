// Position keys: the placement snapshot, its polynomial hash and the tag comparison; and the
// transposition table built on them.
#include "logic/position_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "engine/classic/transposition_table.h"
#include "logic/player.h"
#include "support/engine_setup.h"

namespace {

using korvalen::engine::classic::Bound;
using korvalen::engine::classic::TableEntry;
using korvalen::engine::classic::TranspositionTable;
using korvalen::logic::BLACK;
using korvalen::logic::PositionKey;
using korvalen::logic::WHITE;
using korvalen::play::CPUPlayer;

constexpr const char* initialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* afterE4Fen = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";

struct KeyBoard {
    explicit KeyBoard(const char* fen) {
        board = korvalen::test::boardFromFen(fen, &white, &black);
    }
    CPUPlayer white{WHITE, 2, false};
    CPUPlayer black{BLACK, 2, false};
    // Declared after the players because the board is given their addresses: members are destroyed
    // in reverse order, so the board goes first and never outlives them.
    std::unique_ptr<korvalen::logic::Board> board;
};

TEST(PositionKeyTest, HashesOfTheInitialPositionAndAfterE4) {
    struct Case {
        const char* fen;
        std::uint32_t buckets;
        std::uint32_t hash;
    };
    // The same placement is hashed for two bucket counts, since the hash is already reduced to a
    // bucket number: the initial position gives 39 of 97 but 5269 of 12317.
    for (const Case& c : {Case{initialFen, 97, 39}, Case{initialFen, 12317, 5269},
                          Case{afterE4Fen, 97, 1}, Case{afterE4Fen, 12317, 9992}}) {
        KeyBoard position(c.fen);
        const PositionKey key(*position.board, 7, c.buckets);
        EXPECT_EQ(key.hash(), c.hash) << c.fen << " mod " << c.buckets;
        EXPECT_EQ(key.tag(), 7);
        // The table hashes the raw codes without a tag, so this agreement also shows that the tag
        // of 7 has no part in the hash.
        EXPECT_EQ(TranspositionTable(c.buckets).hashOf(position.board->codes()), c.hash);
    }
}

TEST(PositionKeyTest, SquaresAreTheBoardCodes) {
    KeyBoard position(initialFen);
    const PositionKey key(*position.board, 0, 97);
    // Index 0 is a1, so the white pieces come first. The codes of a kind in its two colours add up
    // to 14: rooks 11 and 3, knights 9 and 5, kings 13 and 1, pawns 8 and 6.
    const std::int8_t firstRank[8] = {11, 9, 10, 12, 13, 10, 9, 11};
    const std::int8_t lastRank[8] = {3, 5, 4, 2, 1, 4, 5, 3};
    for (int file = 0; file < 8; ++file) {
        EXPECT_EQ(key.squares()[file], firstRank[file]);
        EXPECT_EQ(key.squares()[8 + file], 8);
        EXPECT_EQ(key.squares()[48 + file], 6);
        EXPECT_EQ(key.squares()[56 + file], lastRank[file]);
    }
    for (int square = 16; square < 48; ++square)
        EXPECT_EQ(key.squares()[square], 0);
    // A book record of the same codes gives the same key.
    const PositionKey fromBytes(key.squares(), 97);
    // This constructor is given no tag, so the keys are compared by placement alone and not with
    // matches.
    EXPECT_EQ(fromBytes.hash(), 39u);
    EXPECT_TRUE(fromBytes.samePlacement(key));
}

TEST(PositionKeyTest, EmptyBoardAndSingleBucketHashToZero) {
    const std::int8_t empty[64] = {};
    // Empty squares have code 0 and add nothing, whatever the bucket count.
    for (std::uint32_t buckets : {1u, 2u, 97u, 12317u, 1000003u})
        EXPECT_EQ(PositionKey(empty, buckets).hash(), 0u) << buckets;
    KeyBoard position(initialFen);
    // With one bucket any placement must land in bucket 0, the only valid index.
    EXPECT_EQ(PositionKey(*position.board, 0, 1).hash(), 0u);
}

TEST(PositionKeyTest, TheTablesHashEqualsTheKeysForEveryPlacement) {
    // The fixed seed repeats the same placements on each run, so a failure can be reproduced.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> code(0, 13);
    std::int8_t codes[64];
    // The sizes cover both ends, a single bucket and the largest table allowed, with powers of two
    // and other numbers between them, since a quicker way to reduce the sum could go wrong for
    // some divisors only.
    for (std::uint32_t buckets :
         {1u, 2u, 97u, 12317u, 13107u, 1u << 20, TranspositionTable::MAX_SIZE}) {
        const korvalen::engine::classic::BucketHash hash(buckets);
        for (int trial = 0; trial < 200; ++trial) {
            for (std::int8_t& c : codes) {
                const int drawn = code(random);
                // No piece has code 7, which lies between Black's 1 to 6 and White's 8 to 13, so a
                // drawn 7 becomes an empty square.
                c = static_cast<std::int8_t>(drawn == 7 ? 0 : drawn);
            }
            ASSERT_EQ(hash(codes), PositionKey::hashOf(codes, buckets)) << buckets;
        }
    }
}

TEST(PositionKeyTest, MatchesNeedTheSamePlacementAndATagAtLeastTheProbes) {
    KeyBoard position(initialFen);
    KeyBoard other(afterE4Fen);
    const PositionKey five(*position.board, 5, 97);
    const PositionKey three(*position.board, 3, 97);
    // The test is one-sided: the key it is called on plays the stored entry and the argument the
    // probe. A result from depth 5 serves a search of depth 3, but not the other way round.
    EXPECT_TRUE(five.matches(three));
    EXPECT_FALSE(three.matches(five));
    EXPECT_TRUE(five.matches(five));
    EXPECT_TRUE(three.matches(three));
    EXPECT_FALSE(five.matches(PositionKey(*other.board, 3, 97)));
    // Signed tags: the depths below zero of the capture extension compare as numbers.
    EXPECT_TRUE(PositionKey(*position.board, 0, 97).matches(PositionKey(*position.board, -2, 97)));
    // Taken as an unsigned byte, -2 would be 254 and would pass for deeper than 0.
    EXPECT_FALSE(PositionKey(*position.board, -2, 97).matches(PositionKey(*position.board, 0, 97)));
}

TEST(PositionKeyTest, TheSideToMoveIsNotInTheKey) {
    KeyBoard white(initialFen);
    KeyBoard black("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
    const PositionKey whiteKey(*white.board, 4, 12317);
    const PositionKey blackKey(*black.board, 4, 12317);
    EXPECT_EQ(whiteKey.hash(), blackKey.hash());
    EXPECT_TRUE(whiteKey.matches(blackKey));
}

// The table keeps the side next to the key: the same placement with the other side to move is
// another position.
TEST(TranspositionTableTest, EntriesAnswerOnlyTheirSideToMove) {
    KeyBoard position(initialFen);
    TranspositionTable table(12317);
    // The key carries its bucket number, so it must be built with the size of the table it is used
    // on; a key made for another size would name the wrong bucket.
    const PositionKey key(*position.board, 4, table.size());
    table.store(key, WHITE, 33, Bound::Exact);
    ASSERT_NE(table.probe(key, WHITE), nullptr);
    EXPECT_EQ(table.probe(key, WHITE)->score, 33);
    EXPECT_EQ(table.probe(key, BLACK), nullptr);
}

TEST(TranspositionTableTest, ANewTableAnswersNothing) {
    TranspositionTable table(97);
    for (const char* fen : {initialFen, afterE4Fen}) {
        KeyBoard position(fen);
        // The negative depth matters: an unused entry must not pass as deep enough even for the
        // lowest probe.
        for (int depth : {-5, 0, 3})
            for (const korvalen::logic::Color side : {WHITE, BLACK})
                EXPECT_EQ(
                    table.probe(PositionKey(*position.board, static_cast<std::int8_t>(depth), 97),
                                side),
                    nullptr)
                    << fen << " " << depth;
    }
}

TEST(TranspositionTableTest, AnEntryAnswersItsDepthAndShallowerProbes) {
    KeyBoard position(initialFen);
    TranspositionTable table(12317);
    table.store(PositionKey(*position.board, 3, table.size()), WHITE, -12, Bound::Lower);
    for (int depth : {3, 2, 1, 0, -1}) {
        const TableEntry* entry = table.probe(
            PositionKey(*position.board, static_cast<std::int8_t>(depth), 12317), WHITE);
        ASSERT_NE(entry, nullptr) << depth;
        EXPECT_EQ(entry->score, -12);
        EXPECT_EQ(entry->bound, Bound::Lower);
    }
    // One ply deeper than the stored 3 is already refused, since the entry did not look that far.
    EXPECT_EQ(table.probe(PositionKey(*position.board, 4, 12317), WHITE), nullptr);
}

TEST(TranspositionTableTest, AStoreAlwaysReplacesTheBucket) {
    KeyBoard first(initialFen);
    KeyBoard second(afterE4Fen);
    // With a single bucket the two positions must collide, whatever their hashes would be in a
    // larger table.
    TranspositionTable table(1);
    const PositionKey deep(*first.board, 9, 1);
    const PositionKey shallow(*second.board, 1, 1);
    table.store(deep, WHITE, 5, Bound::Exact);
    table.store(shallow, BLACK, 6, Bound::Upper);
    // The depth 9 entry is lost to one of depth 1: a store does not weigh depths, and the old
    // position is simply no longer found.
    EXPECT_EQ(table.probe(deep, WHITE), nullptr);
    const TableEntry* kept = table.probe(shallow, BLACK);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->score, 6);
    EXPECT_TRUE(kept->key.samePlacement(shallow));

    // Also a shallower entry of the same placement replaces a deeper one.
    table.store(deep, WHITE, 5, Bound::Exact);
    table.store(PositionKey(*first.board, 2, 1), WHITE, 7, Bound::Exact);
    // The placement and side still fit, but the entry now has depth 2, too shallow for a probe at
    // 9.
    EXPECT_EQ(table.probe(deep, WHITE), nullptr);
    const TableEntry* shallower = table.probe(PositionKey(*first.board, 2, 1), WHITE);
    ASSERT_NE(shallower, nullptr);
    EXPECT_EQ(shallower->key.tag(), 2);
    EXPECT_EQ(shallower->score, 7);
}

TEST(TranspositionTableTest, ClearAndResizeEmptyTheTable) {
    KeyBoard position(initialFen);
    TranspositionTable table(97);
    table.store(PositionKey(*position.board, 3, 97), WHITE, 1, Bound::Exact);
    table.clear();
    EXPECT_EQ(table.probe(PositionKey(*position.board, 3, 97), WHITE), nullptr);
    // Stored again so that resize has an entry to drop; otherwise the empty probe after it would
    // only repeat the check of clear.
    table.store(PositionKey(*position.board, 3, 97), WHITE, 1, Bound::Exact);
    table.resize(12317);
    EXPECT_EQ(table.size(), 12317u);
    EXPECT_EQ(table.probe(PositionKey(*position.board, 3, 12317), WHITE), nullptr);
    // The table's own hash must follow the new size: the same codes gave 39 with 97 buckets.
    EXPECT_EQ(table.hashOf(position.board->codes()), 5269u);
    // A size of 0 is raised to 1, so there is a bucket to index and no division by zero in the
    // hash.
    table.resize(0);
    EXPECT_EQ(table.size(), 1u);
}

TEST(TranspositionTableTest, ABoundSettlesOnlyTheWindowsItDecides) {
    struct Case {
        Bound bound;
        int score;
        int alpha;
        int beta;
        bool answers;
    };
    // An exact score answers any window, even 500 against a beta of 100. A bound answers only when
    // it lies on or beyond the edge it proves, so one point short, 99 or -99, is not enough. An
    // entry without a bound never answers, though its 0 lies inside the window.
    for (const Case& c : {
             Case{Bound::Exact, 10, -100, 100, true},
             Case{Bound::Exact, 500, -100, 100, true},
             Case{Bound::Lower, 100, -100, 100, true},   // failed high at or above beta
             Case{Bound::Lower, 99, -100, 100, false},   // might still be inside the window
             Case{Bound::Upper, -100, -100, 100, true},  // failed low at or below alpha
             Case{Bound::Upper, -99, -100, 100, false},
             Case{Bound::None, 0, -100, 100, false},
         }) {
        TableEntry entry;
        entry.bound = c.bound;
        entry.score = c.score;
        EXPECT_EQ(entry.answers(c.alpha, c.beta), c.answers)
            << static_cast<int>(c.bound) << " " << c.score;
    }
}

}  // namespace
