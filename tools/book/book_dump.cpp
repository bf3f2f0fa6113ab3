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
    // Indexed by code minus one: code 1 gives 'k', 6 gives 'p', 8 gives 'P' and 13 gives 'K'. The
    // '?' in the middle holds the place of the unused code 7.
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
            // A run of empty squares is written when a piece or the end of the rank closes it:
            // four empty, a white pawn, three empty gives "4P3".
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

// What tells the two formats apart in a listing.
struct Format {
    std::size_t entrySize;
    std::size_t most;   // entries a book of the format can hold
    const char* entry;  // the names of an entry, of several and of a book, in messages
    const char* entries;
    const char* book;
    std::string (*line)(const unsigned char* bytes);
};

std::string recordLineOf(const unsigned char* bytes) {
    return recordLine(BookRecord::decode(bytes));
}

std::string polyglotLineOf(const unsigned char* bytes) {
    return polyglotLine(decodePolyglotEntry(bytes));
}

const Format OWN_FORMAT = {BookRecord::SIZE, OpeningBook::MOST_RECORDS, "record", "records", "book",
                           recordLineOf};
const Format POLYGLOT_FORMAT = {PolyglotBook::ENTRY_SIZE, PolyglotBook::MOST_ENTRIES,
                                "Polyglot entry",         "entries",
                                "Polyglot book",          polyglotLineOf};

// Lists the file's entries, at most as many as a book holds (the file's length was checked,
// but it may grow meanwhile).
bool listEntries(std::FILE* file, const std::string& path, const Format& format, std::ostream& out,
                 std::string& error) {
    std::array<unsigned char, BookRecord::SIZE> bytes;
    static_assert(PolyglotBook::ENTRY_SIZE <= BookRecord::SIZE);
    std::size_t read = 0;
    std::size_t listed = 0;
    while (listed < format.most &&
           (read = std::fread(bytes.data(), 1, format.entrySize, file)) == format.entrySize) {
        out << format.line(bytes.data()) << '\n';
        ++listed;
    }
    if (std::ferror(file) != 0) {
        error = "cannot read " + path;
    } else if (listed == format.most && std::fgetc(file) != EOF) {
        error = path + " grew beyond " + std::to_string(listed) + " " + format.entries +
                " while it was listed";
    } else if (read != 0 && read != format.entrySize) {
        error = path + " ends inside a " + format.entry + ": " + std::to_string(read) +
                " bytes left over";
    }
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
    const Format& format =
        BookRecord::beginsRecords(start.data(), got) ? OWN_FORMAT : POLYGLOT_FORMAT;
    std::rewind(file);
    bool whole = false;
    if (size / format.entrySize > format.most) {
        error = path + " is larger than any " + format.book + ": more than " +
                std::to_string(format.most) + " " + format.entries;
    } else {
        whole = listEntries(file, path, format, out, error);
    }
    std::fclose(file);
    return whole;
}

}  // namespace korvalen::engine::book
