// The training data records: every field through the bytes and back, the positions that test
// the packing (castling rights, en passant, promotions, a full and a bare board), files with a
// partial or damaged record, and the sample of self-play data kept as a fixture with its listing,
// which the Python reader's test reads too.
#include "engine/full/training/training_data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/full/score.h"
#include "logic/board.h"
#include "logic/move.h"
#include "support/engine_positions.h"
#include "support/program.h"
#include "support/temp_folder.h"
#include "support/test_data.h"

namespace {

namespace full = korvalen::engine::full;
using korvalen::test::BothPositions;

// The FEN is also the text expected back from recordFen, so a new case must be spelled exactly as
// recordFen writes it, with the counters at 0 1 as in the cases here. The other fields are copied
// into the record as they stand and need not follow from the position.
struct EdgeCase {
    const char* fen;
    full::CompactMove move;
    int score;
    int result;
    std::uint8_t flags;
};

// Squares count from a1 = 0 along each rank, so 12 to 28 is e2e4 and 36 to 43 is e5 takes d6 en
// passant. Castling is given by the king's own squares: 4 to 6 is e1g1, 60 to 58 is e8c8. Other
// tests pick entries 0 and 3 by index, so new cases belong at the end.
const EdgeCase EDGE_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", full::CompactMove(12, 28), 31, 0,
     full::FLAG_OPENING},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
     full::CompactMove(4, 6, full::CompactMove::CASTLING), -12, 1, 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", full::CompactMove(60, 58, full::CompactMove::CASTLING),
     -250, -1, 0},
    {"4k3/1P6/8/3pP3/8/8/6p1/4K2R w K d6 0 1",
     full::CompactMove(36, 43, full::CompactMove::EN_PASSANT), 400, 1, full::FLAG_CAPTURE},
    {"4k3/1P6/8/8/8/8/6p1/4K2R b K - 0 1",
     full::CompactMove(14, 6, full::CompactMove::PROMOTION, full::KNIGHT), -700, -1,
     full::FLAG_PROMOTION},
    {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
     full::CompactMove(49, 57, full::CompactMove::PROMOTION, full::QUEEN), full::MATE_SCORE - 3, 1,
     full::FLAG_PROMOTION | full::FLAG_MATE},
    {"7k/8/8/8/8/8/8/K7 b - - 0 1", full::CompactMove(63, 62), -(full::MATE_SCORE - 2), 0,
     full::FLAG_MATE},
};

// recordOf supplies the position; the four fields set after it come from the case, since a bare
// position says nothing of the move played or how the game went.
full::TrainingRecord recordOfCase(const EdgeCase& test) {
    const BothPositions both(test.fen);
    full::TrainingRecord record = full::recordOf(both.position);
    record.move = test.move;
    record.score = test.score;
    record.result = test.result;
    record.flags = test.flags;
    return record;
}

TEST(TrainingData, EveryFieldSurvivesThePacking) {
    for (const EdgeCase& test : EDGE_CASES) {
        const full::TrainingRecord record = recordOfCase(test);
        // Comparing the FEN before packing tells an error in recordOf or recordFen from one in the
        // byte format.
        EXPECT_EQ(full::recordFen(record), test.fen);
        full::TrainingRecord unpacked;
        ASSERT_TRUE(full::unpackRecord(full::packRecord(record), unpacked)) << test.fen;
        EXPECT_EQ(unpacked, record) << test.fen;
        EXPECT_EQ(full::recordFen(unpacked), test.fen);
    }
}

TEST(TrainingData, TheBytesAreTheDocumentedLayout) {
    // The initial position fills all 32 piece slots, and the negative score and result set below
    // bring out sign and byte order, which small positive values would hide.
    full::TrainingRecord record = recordOfCase(EDGE_CASES[0]);
    record.score = -2;
    record.result = -1;
    const full::PackedRecord bytes = full::packRecord(record);
    // Occupancy: ranks 1, 2, 7 and 8.
    EXPECT_EQ(bytes[0], 0xff);
    // Each rank has one byte, from rank 1 up, so byte 2 is the empty rank 3.
    EXPECT_EQ(bytes[2], 0x00);
    EXPECT_EQ(bytes[7], 0xff);
    // a1 white rook (3), b1 white knight (1); a8 black rook (9), b8 black knight (7).
    EXPECT_EQ(bytes[8], 0x13);
    // Piece codes follow the occupied squares in order, two to a byte, the earlier one in the low
    // half. Ranks 1, 2 and 7 take 24 codes, which is bytes 8 to 19, so byte 20 holds a8 and b8: 9
    // low and 7 high give 0x79.
    EXPECT_EQ(bytes[20], 0x79);
    // In 16 bits -2 is 0xfffe, stored low byte first; the move in bytes 26 and 27 has the same
    // order.
    EXPECT_EQ(bytes[24], 0xfe);
    EXPECT_EQ(bytes[25], 0xff);
    EXPECT_EQ(bytes[26] | (bytes[27] << 8), full::CompactMove(12, 28).bits());
    EXPECT_EQ(bytes[28], 0xff);
    EXPECT_EQ(bytes[29], full::FLAG_OPENING);
    // The four castling rights fill bits 1 to 4, and bit 0 is clear here with White to move.
    EXPECT_EQ(bytes[30], 15 << 1);
    EXPECT_EQ(bytes[31], full::NO_SQ);
}

TEST(TrainingData, DamagedBytesAreRefused) {
    // Each copy below departs from this record in one respect, so its refusal can be put down to
    // that change; the packing test shows that the untouched record unpacks.
    const full::PackedRecord good = full::packRecord(recordOfCase(EDGE_CASES[3]));
    full::TrainingRecord record;
    full::PackedRecord badPiece = good;
    badPiece[8] = 0xcc;  // piece code 12
    full::PackedRecord badSquare = good;
    badSquare[31] = 65;
    full::PackedRecord badState = good;
    // Bit 7 lies above the castling bits, which end at bit 4.
    badState[30] |= 0x80;
    full::PackedRecord tooMany = good;
    // This marks 64 squares as occupied, while bytes 8 to 23 have room for 32 piece codes.
    for (int i = 0; i < 8; ++i)
        tooMany[i] = 0xff;
    for (const full::PackedRecord& bytes : {badPiece, badSquare, badState, tooMany})
        EXPECT_FALSE(full::unpackRecord(bytes, record));
}

TEST(TrainingData, AFileReadsBackAsWrittenAndStopsAtAPartialRecord) {
    const korvalen::test::TempFolder folder;
    const std::string path = folder / "games.bin";
    std::vector<full::TrainingRecord> written;
    for (const EdgeCase& test : EDGE_CASES)
        written.push_back(recordOfCase(test));
    {
        // The block ends the writer's life before the file is opened again. The second writer
        // passes true and must add to the file, not replace it.
        full::TrainingWriter writer(path, false);
        for (const full::TrainingRecord& record : written)
            ASSERT_TRUE(writer.write(record));
    }
    {
        full::TrainingWriter more(path, true);
        ASSERT_TRUE(more.write(written.front()));
    }
    // The temporary stream closes at the end of this statement, so the stray bytes are in the file
    // before the reader opens it.
    std::ofstream(path, std::ios::binary | std::ios::app).write("\x01\x02\x03", 3);

    full::TrainingReader reader(path);
    ASSERT_TRUE(reader.isOpen());
    std::vector<full::TrainingRecord> read;
    for (full::TrainingRecord record; reader.next(record);)
        read.push_back(record);
    // Eight records are expected, the seven cases and the appended copy of the first: the fragment
    // ends the reading but costs none of the whole records before it.
    written.push_back(written.front());
    EXPECT_EQ(read, written);
    EXPECT_TRUE(reader.damaged());
    EXPECT_FALSE(full::TrainingReader(folder / "missing.bin").isOpen());
}

const std::string SAMPLE = korvalen::test::TEST_DATA + "selfplay-sample.bin";
const std::string SAMPLE_LISTING = korvalen::test::TEST_DATA + "selfplay-sample.txt";

// The listing of the sample says, record by record, what its bytes hold: the position, the move,
// the score, the result and the flags.
TEST(TrainingData, TheSelfPlaySampleReadsAsItsListing) {
    full::TrainingReader reader(SAMPLE);
    ASSERT_TRUE(reader.isOpen());
    std::vector<std::string> listed;
    // Lines starting with # are notes, not records; the others must match the text built below
    // character for character.
    for (const std::string& line :
         korvalen::test::outputLines(korvalen::test::fileContent(SAMPLE_LISTING)))
        if (!line.starts_with('#')) listed.push_back(line);
    std::vector<std::string> read;
    for (full::TrainingRecord record; reader.next(record);)
        read.push_back(full::recordFen(record) + ';' + record.move.text() + ';' +
                       std::to_string(record.score) + ';' + std::to_string(record.result) + ';' +
                       std::to_string(record.flags));
    EXPECT_FALSE(reader.damaged());
    // The count is pinned because two empty lists would also compare equal.
    EXPECT_EQ(read.size(), 247u);
    EXPECT_EQ(read, listed);
}

// A few self-play games of korvalen-datagen: each position is legal, its move one of its legal
// moves, the flags tell the truth, and the scores and results are those of a game.
TEST(TrainingData, TheSelfPlaySampleHoldsLegalPositionsWithPlausibleScores) {
    full::TrainingReader reader(SAMPLE);
    ASSERT_TRUE(reader.isOpen());
    int count = 0;
    int decided = 0;
    for (full::TrainingRecord record; reader.next(record); ++count) {
        const std::string fen = full::recordFen(record);
        std::string error;
        std::unique_ptr<korvalen::logic::Board> board(
            korvalen::logic::Board::fromFen(fen, nullptr, nullptr, &error));
        ASSERT_TRUE(board) << fen << ": " << error;
        std::unique_ptr<korvalen::logic::Move> move(board->findMoveByText(record.move.text()));
        ASSERT_TRUE(move) << fen << " " << record.move.text();
        const BothPositions both(fen);
        // Comparing for equality checks a flag both ways: one that is missing fails just as one
        // set without cause does.
        EXPECT_EQ(record.has(full::FLAG_IN_CHECK), both.position.inCheck()) << fen;
        EXPECT_EQ(record.has(full::FLAG_CAPTURE), both.position.isCapture(record.move)) << fen;
        EXPECT_EQ(record.has(full::FLAG_PROMOTION), record.move.isPromotion()) << fen;
        // A score of 5000 or more, for either side, passes only with the mate flag.
        EXPECT_TRUE(record.has(full::FLAG_MATE) || std::abs(record.score) < 5000) << fen;
        EXPECT_TRUE(record.result >= -1 && record.result <= 1) << fen;
        decided += record.result != 0 ? 1 : 0;
    }
    EXPECT_FALSE(reader.damaged());
    // An empty file would pass the loop without a single check, and results stuck at 0 would pass
    // its range test; these last two expectations rule out both.
    EXPECT_GE(count, 200);
    EXPECT_GT(decided, 0);
}

}  // namespace
