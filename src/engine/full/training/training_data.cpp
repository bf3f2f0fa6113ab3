#include "engine/full/training/training_data.h"

#include "engine/full/board/position.h"

namespace korvalen::engine::full {

namespace {

constexpr int MAX_PIECES = 32;
constexpr int PIECE_CODES = 12;
constexpr std::size_t PIECES_OFFSET = 8;
constexpr std::size_t SCORE_OFFSET = 24;
constexpr std::size_t MOVE_OFFSET = 26;
constexpr std::size_t RESULT_OFFSET = 28;
constexpr std::size_t FLAGS_OFFSET = 29;
constexpr std::size_t STATE_OFFSET = 30;
constexpr std::size_t EP_OFFSET = 31;

void putLittleEndian(PackedRecord& bytes, std::size_t offset, std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t getLittleEndian(const PackedRecord& bytes, std::size_t offset, int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= std::uint64_t{bytes[offset + i]} << (8 * i);
    return value;
}

char pieceLetter(Piece piece) {
    const char letter = "pnbrqk"[typeOf(piece)];
    return sideOf(piece) == WHITE_SIDE ? static_cast<char>(letter - 'a' + 'A') : letter;
}

}  // namespace

TrainingRecord recordOf(const Position& position) {
    TrainingRecord record;
    for (int square = 0; square < 64; ++square)
        record.board[square] = position.pieceOn(square);
    record.sideToMove = position.sideToMove();
    record.castling = position.castlingRights();
    record.epSquare = position.epSquare();
    return record;
}

std::string recordFen(const TrainingRecord& record) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const Piece piece = record.board[rank * 8 + file];
            if (piece == NO_PIECE) {
                ++empty;
                continue;
            }
            if (empty > 0) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += pieceLetter(piece);
        }
        if (empty > 0) fen += static_cast<char>('0' + empty);
        if (rank > 0) fen += '/';
    }
    fen += record.sideToMove == WHITE_SIDE ? " w " : " b ";
    if (record.castling == 0) fen += '-';
    if ((record.castling & WHITE_OO) != 0) fen += 'K';
    if ((record.castling & WHITE_OOO) != 0) fen += 'Q';
    if ((record.castling & BLACK_OO) != 0) fen += 'k';
    if ((record.castling & BLACK_OOO) != 0) fen += 'q';
    if (record.epSquare == NO_SQ) {
        fen += " -";
    } else {
        fen += ' ';
        fen += static_cast<char>('a' + fileOfSquare(record.epSquare));
        fen += static_cast<char>('1' + rankOfSquare(record.epSquare));
    }
    return fen + " 0 1";
}

PackedRecord packRecord(const TrainingRecord& record) {
    PackedRecord bytes{};
    Bitboard occupancy = 0;
    int count = 0;
    for (int square = 0; square < 64; ++square) {
        const Piece piece = record.board[square];
        if (piece == NO_PIECE) continue;
        occupancy |= squareBit(square);
        // Beyond 32 pieces the position is no game's; the extra ones are dropped.
        if (count == MAX_PIECES) break;
        bytes[PIECES_OFFSET + count / 2] |= static_cast<std::uint8_t>(piece << (4 * (count % 2)));
        ++count;
    }
    putLittleEndian(bytes, 0, occupancy, 8);
    putLittleEndian(bytes, SCORE_OFFSET, static_cast<std::uint16_t>(record.score), 2);
    putLittleEndian(bytes, MOVE_OFFSET, record.move.bits(), 2);
    bytes[RESULT_OFFSET] = static_cast<std::uint8_t>(static_cast<std::int8_t>(record.result));
    bytes[FLAGS_OFFSET] = record.flags;
    bytes[STATE_OFFSET] = static_cast<std::uint8_t>((record.sideToMove == BLACK_SIDE ? 1 : 0) |
                                                    ((record.castling & 15) << 1));
    bytes[EP_OFFSET] = static_cast<std::uint8_t>(record.epSquare);
    return bytes;
}

bool unpackRecord(const PackedRecord& bytes, TrainingRecord& record) {
    Bitboard occupancy = getLittleEndian(bytes, 0, 8);
    if (countBits(occupancy) > MAX_PIECES) return false;
    record.board.fill(NO_PIECE);
    for (int count = 0; occupancy != 0; ++count) {
        const int square = popLowest(occupancy);
        const int code = (bytes[PIECES_OFFSET + count / 2] >> (4 * (count % 2))) & 15;
        if (code >= PIECE_CODES) return false;
        record.board[square] = static_cast<Piece>(code);
    }
    const std::uint8_t state = bytes[STATE_OFFSET];
    const int epSquare = bytes[EP_OFFSET];
    if ((state >> 5) != 0 || epSquare > NO_SQ) return false;
    record.sideToMove = (state & 1) != 0 ? BLACK_SIDE : WHITE_SIDE;
    record.castling = (state >> 1) & 15;
    record.epSquare = epSquare;
    record.score = static_cast<std::int16_t>(getLittleEndian(bytes, SCORE_OFFSET, 2));
    record.move =
        CompactMove::fromBits(static_cast<std::uint16_t>(getLittleEndian(bytes, MOVE_OFFSET, 2)));
    record.result = static_cast<std::int8_t>(bytes[RESULT_OFFSET]);
    record.flags = bytes[FLAGS_OFFSET];
    return true;
}

TrainingWriter::TrainingWriter(const std::string& path, bool append)
    : file_(std::fopen(path.c_str(), append ? "ab" : "wb")) {}

TrainingWriter::~TrainingWriter() {
    if (file_ != nullptr) std::fclose(file_);
}

bool TrainingWriter::write(const TrainingRecord& record) {
    const PackedRecord bytes = packRecord(record);
    return file_ != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool TrainingWriter::flush() {
    return file_ != nullptr && std::fflush(file_) == 0;
}

bool TrainingWriter::close() {
    if (file_ == nullptr) return false;
    const bool flushed = std::fflush(file_) == 0 && std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return flushed && closed;
}

TrainingReader::TrainingReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}

TrainingReader::~TrainingReader() {
    if (file_ != nullptr) std::fclose(file_);
}

bool TrainingReader::next(TrainingRecord& record) {
    if (file_ == nullptr || damaged_) return false;
    PackedRecord bytes{};
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file_);
    if (read == 0) return false;
    if (read < bytes.size() || !unpackRecord(bytes, record)) {
        damaged_ = true;
        return false;
    }
    return true;
}

}  // namespace korvalen::engine::full
