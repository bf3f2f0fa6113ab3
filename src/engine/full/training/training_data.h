#pragma once
// The positions of the engine's self-play games as training data: one fixed-size record per
// position, with the search's score, the move it played, the game's result and flags that let
// training skip positions whose score says little about the evaluation. The trainers in
// tools/ read the same bytes; this header is the format's one description.
//
// A file is a plain sequence of 32-byte records, every number little endian:
//
//   bytes  0..7   occupancy: bit i set when square i holds a piece (a1 = 0, b1 = 1, ..., h8 = 63)
//   bytes  8..23  the pieces of the occupied squares in ascending square order, 4 bits each, the
//                 first in the low nibble of byte 8; a piece is side * 6 + type (white 0..5,
//                 black 6..11; pawn, knight, bishop, rook, queen, king); unused nibbles are 0
//   bytes 24..25  score: int16, the search's score in centipawns from the side to move's view
//                 (a mate in n plies is 32000 - n, mated in n is -(32000 - n))
//   bytes 26..27  move: uint16, the move played, as the engine's compact move (origin bits 0-5,
//                 destination 6-11, promotion piece 12-13 as knight..queen, kind 14-15:
//                 normal, promotion, en passant, castling as the king's move)
//   byte  28      result: int8, the game's result from the side to move's view: 1 won, 0 drawn,
//                 -1 lost
//   byte  29      flags: uint8, the TrainingFlag bits below
//   byte  30      bit 0: black to move; bits 1-4: castling rights (white short, white long,
//                 black short, black long; in a Chess960 position those of the outermost rook
//                 on either side of the king, as X-FEN reads KQkq, unless a promoted rook
//                 stands beyond it); bits 5-7: 0
//   byte  31      en-passant square (0..63) when a pawn of the side to move can take on it,
//                 else 64
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/full/board/bitboard.h"
#include "engine/full/board/compact_move.h"

namespace korvalen::engine::full {

class Position;

inline constexpr std::size_t TRAINING_RECORD_BYTES = 32;
using PackedRecord = std::array<std::uint8_t, TRAINING_RECORD_BYTES>;

enum TrainingFlag : std::uint8_t {
    FLAG_IN_CHECK = 1,   // the side to move is in check
    FLAG_CAPTURE = 2,    // the move played captures
    FLAG_PROMOTION = 4,  // the move played promotes
    FLAG_OPENING = 8,    // one of the game's first plies
    FLAG_MATE = 16,      // the score is a mate score
};
// The flags of positions whose score says little about a static evaluation: training on
// quiet positions skips them.
inline constexpr std::uint8_t NOT_QUIET =
    FLAG_IN_CHECK | FLAG_CAPTURE | FLAG_PROMOTION | FLAG_OPENING | FLAG_MATE;

struct TrainingRecord {
    std::array<Piece, 64> board{};  // NO_PIECE on empty squares
    Side sideToMove = WHITE_SIDE;
    int castling = 0;  // the CastlingBit rights of the position
    int epSquare = NO_SQ;
    int score = 0;
    CompactMove move;
    int result = 0;
    std::uint8_t flags = 0;

    bool operator==(const TrainingRecord&) const = default;
    bool has(TrainingFlag flag) const { return (flags & flag) != 0; }
    bool isQuiet() const { return (flags & NOT_QUIET) == 0; }
};

// The position's placement, side, castling rights and en-passant square; score, move, result
// and flags are left for the caller.
TrainingRecord recordOf(const Position& position);
// The record's position as FEN, with a half-move clock of 0 and move number 1.
std::string recordFen(const TrainingRecord& record);

PackedRecord packRecord(const TrainingRecord& record);
// False when the bytes cannot be a record: a piece code above 11, more than 32 pieces, a
// square or a side byte out of range.
bool unpackRecord(const PackedRecord& bytes, TrainingRecord& record);

// Appends records to a file; the file is closed when the writer goes, unless close() did.
class TrainingWriter {
public:
    // `append` keeps what the file holds.
    TrainingWriter(const std::string& path, bool append);
    ~TrainingWriter();
    TrainingWriter(const TrainingWriter&) = delete;
    TrainingWriter& operator=(const TrainingWriter&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    bool write(const TrainingRecord& record);
    // Puts what was written on the disk; false on a write error.
    bool flush();
    // Flushes and closes the file; false on a write error, now or before.
    bool close();

private:
    std::FILE* file_ = nullptr;
};

class TrainingReader {
public:
    explicit TrainingReader(const std::string& path);
    ~TrainingReader();
    TrainingReader(const TrainingReader&) = delete;
    TrainingReader& operator=(const TrainingReader&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    // The next record; false at the end of the file, at a partial record or a damaged one
    // (`damaged()` then tells which).
    bool next(TrainingRecord& record);
    bool damaged() const { return damaged_; }

private:
    std::FILE* file_ = nullptr;
    bool damaged_ = false;
};

}  // namespace korvalen::engine::full
