#include "book_dump.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "engine/book/opening_book.h"
#include "engine/book/polyglot_book.h"

namespace korvalen::engine::book {

namespace {

// The FEN letter of a square code: 8..13 white pawn..king, 6..1 black pawn..king.
char pieceLetter(std::int8_t code) {
    static constexpr char letters[] = "kqrbnp?PNBRQK";
    if (code < 1 || code > 13 || code == 7) return '?';
    return letters[code - 1];
}

char moverSide(const BookRecord& record) {
    if (record.from < 0 || record.from >= 64) return '-';
    const std::int8_t code = record.codes[static_cast<std::size_t>(record.from)];
    if (code >= 8 && code <= 13) return 'w';
    if (code >= 1 && code <= 6) return 'b';
    return '-';
}

std::string squareText(logic::Square square) {
    if (square < 0 || square >= 64) return '(' + std::to_string(square) + ')';
    return {static_cast<char>('a' + logic::fileOf(square)),
            static_cast<char>('1' + logic::rankOf(square))};
}

}  // namespace

std::string placementText(const BookRecord& record) {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const std::int8_t code =
                record.codes[static_cast<std::size_t>(logic::squareAt(file, rank))];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty > 0) text += static_cast<char>('0' + empty);
            empty = 0;
            text += pieceLetter(code);
        }
        if (empty > 0) text += static_cast<char>('0' + empty);
        if (rank > 0) text += '/';
    }
    return text;
}

std::string recordLine(const BookRecord& record) {
    return placementText(record) + ' ' + moverSide(record) + ' ' + squareText(record.from) +
           squareText(record.to);
}

namespace {

// Lists the file's records, which the caller has found to be our own, at most MOST_RECORDS.
bool dumpRecords(std::FILE* file, const std::string& path, std::ostream& out, std::string& error) {
    BookRecord::Bytes bytes;
    std::size_t read = 0;
    std::size_t listed = 0;
    while (listed < OpeningBook::MOST_RECORDS &&
           (read = std::fread(bytes.data(), 1, bytes.size(), file)) == bytes.size()) {
        out << recordLine(BookRecord::decode(bytes.data())) << '\n';
        ++listed;
    }
    if (std::ferror(file) != 0) error = "cannot read " + path;
    if (error.empty() && listed == OpeningBook::MOST_RECORDS && std::fgetc(file) != EOF)
        error = path + " grew beyond " + std::to_string(listed) + " records while it was listed";
    if (error.empty() && read != 0 && read != bytes.size())
        error = path + " ends inside a record: " + std::to_string(read) + " bytes left over";
    return error.empty();
}

// Lists the entries of a Polyglot book, at most MOST_ENTRIES, in the file's order.
bool dumpPolyglot(std::FILE* file, const std::string& path, std::ostream& out, std::string& error) {
    std::array<unsigned char, PolyglotBook::ENTRY_SIZE> bytes;
    std::size_t read = 0;
    std::size_t listed = 0;
    while (listed < PolyglotBook::MOST_ENTRIES &&
           (read = std::fread(bytes.data(), 1, bytes.size(), file)) == bytes.size()) {
        out << polyglotLine(decodePolyglotEntry(bytes.data())) << '\n';
        ++listed;
    }
    if (std::ferror(file) != 0) error = "cannot read " + path;
    if (error.empty() && listed == PolyglotBook::MOST_ENTRIES && std::fgetc(file) != EOF)
        error = path + " grew beyond " + std::to_string(listed) + " entries while it was listed";
    if (error.empty() && read != 0 && read != bytes.size())
        error =
            path + " ends inside a Polyglot entry: " + std::to_string(read) + " bytes left over";
    return error.empty();
}

}  // namespace

std::string polyglotLine(const PolyglotEntry& entry) {
    char key[17];
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(entry.key));
    return std::string(key) + ' ' + polyglotFileMoveText(entry.move) + " weight " +
           std::to_string(entry.weight);
}

bool dumpBook(const std::string& path, std::ostream& out, std::string& error) {
    // Only a file has a length to check before anything is listed: a device may never end.
    std::error_code failure;
    if (!std::filesystem::is_regular_file(path, failure)) {
        error = std::filesystem::exists(path, failure) ? path + " is not a regular file"
                                                       : "cannot open " + path;
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, failure);
    std::FILE* file = failure ? nullptr : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    // The format is told by the first bytes, as the engine tells it when it loads a book.
    std::array<unsigned char, 64> start;
    const std::size_t got = std::fread(start.data(), 1, start.size(), file);
    const bool ownFormat = BookRecord::beginsRecords(start.data(), got);
    std::rewind(file);
    bool whole = false;
    if (ownFormat && size / BookRecord::SIZE > OpeningBook::MOST_RECORDS) {
        error = path + " is larger than any book: more than " +
                std::to_string(OpeningBook::MOST_RECORDS) + " records";
    } else if (!ownFormat && size / PolyglotBook::ENTRY_SIZE > PolyglotBook::MOST_ENTRIES) {
        error = path + " is larger than any Polyglot book: more than " +
                std::to_string(PolyglotBook::MOST_ENTRIES) + " entries";
    } else {
        whole =
            ownFormat ? dumpRecords(file, path, out, error) : dumpPolyglot(file, path, out, error);
    }
    std::fclose(file);
    return whole;
}

}  // namespace korvalen::engine::book
