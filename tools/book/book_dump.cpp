/*
 * Turns book records back into text by mapping square codes to FEN letters, compressing empty
 * squares and writing the move as two squares. `dumpBook` reads the file one fixed-size record at
 * a time and sends each through `recordLine`, which joins the output of the small helpers. Values
 * out of range are shown rather than rejected, so a damaged record still gets its line.
 */
#include "book_dump.h"

#include <cstdio>
#include <ostream>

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

bool dumpBook(const std::string& path, std::ostream& out, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    BookRecord::Bytes bytes;
    std::size_t read = 0;
    while ((read = std::fread(bytes.data(), 1, bytes.size(), file)) == bytes.size())
        out << recordLine(BookRecord::decode(bytes.data())) << '\n';
    // The error state must be taken before `fclose`, after which the stream may not be used.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) error = "cannot read " + path;
    // A last read of zero bytes is the regular end; one to size minus one bytes mean a cut record.
    if (!failed && read != 0)
        error = path + " ends inside a record: " + std::to_string(read) + " bytes left over";
    return error.empty();
}

}  // namespace korvalen::engine::book
