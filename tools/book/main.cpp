// korvalen-book: makes and lists opening books.
//   korvalen-book import POLYGLOT.bin OUT [--depth N] [--share PERCENT]
//   korvalen-book dump FILE
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "book_dump.h"
#include "book_import.h"
#include "engine/book/polyglot_book.h"
#include "logic/number_text.h"

namespace {

using korvalen::engine::book::BookRecord;
using korvalen::engine::book::ImportReport;
using korvalen::engine::book::ImportSettings;

constexpr int USAGE_STATUS = 2;

constexpr const char* USAGE =
    "usage: korvalen-book import POLYGLOT.bin OUT [--depth N] [--share PERCENT]\n"
    "       korvalen-book dump FILE\n";

int usage() {
    std::cerr << USAGE;
    return USAGE_STATUS;
}

// A whole decimal number in [low, high], or -1.
int parseNumber(const std::string& text, int low, int high) {
    return static_cast<int>(korvalen::logic::readNumber(text, {low, high}).value_or(-1));
}

bool parseSettings(const std::vector<std::string>& options, ImportSettings& settings) {
    for (std::size_t i = 0; i < options.size(); i += 2) {
        if (i + 1 >= options.size()) return false;
        const std::string& name = options[i];
        const std::string& value = options[i + 1];
        if (name == "--depth") {
            settings.depth = parseNumber(value, 1, 100);
            if (settings.depth < 0) return false;
        } else if (name == "--share") {
            settings.sharePercent = parseNumber(value, 0, 100);
            if (settings.sharePercent < 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool writeRecords(const std::string& path, const std::vector<BookRecord>& records) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = true;
    for (const BookRecord& record : records) {
        const BookRecord::Bytes bytes = record.encode();
        written = written && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    return std::fclose(file) == 0 && written;
}

void printReport(const ImportReport& report, const ImportSettings& settings) {
    std::cerr << "depth " << settings.depth << " half-moves, moves within " << settings.sharePercent
              << "% of the best weight\n"
              << "positions visited: " << report.positionsVisited
              << ", out of book: " << report.positionsOutOfBook << '\n'
              << "book moves refused as illegal: " << report.illegalBookMoves
              << ", with weight 0: " << report.zeroWeightMoves << '\n'
              << "placements met again: " << report.placementClashes
              << " (other side to move: " << report.placementClashesOtherSide << ")\n"
              << "records written: " << report.records.size() << '\n';
}

int runImport(const std::vector<std::string>& args) {
    if (args.size() < 2) return usage();
    ImportSettings settings;
    if (!parseSettings({args.begin() + 2, args.end()}, settings)) return usage();

    korvalen::engine::book::PolyglotBook polyglot;
    std::string error;
    if (!polyglot.read(args[0], error)) {
        std::cerr << "korvalen-book: " << error << '\n';
        return 1;
    }
    if (polyglot.size() == 0) {
        std::cerr << "korvalen-book: " << args[0] << " holds no entry; no book written\n";
        return 1;
    }
    const ImportReport report = korvalen::engine::book::importPolyglot(polyglot, settings);
    // An empty book would load as none: the engine would search without a word.
    if (report.records.empty()) {
        printReport(report, settings);
        std::cerr << "korvalen-book: " << args[0]
                  << " has no move for the initial position or after it; no book written\n";
        return 1;
    }
    if (!writeRecords(args[1], report.records)) {
        std::cerr << "korvalen-book: cannot write " << args[1] << '\n';
        return 1;
    }
    printReport(report, settings);
    return 0;
}

int runDump(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    std::string error;
    const bool whole = korvalen::engine::book::dumpBook(args[0], std::cout, error);
    std::cout.flush();
    if (whole) return 0;
    std::cerr << "korvalen-book: " << error << '\n';
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string command = argv[1];
    if (command == "--help") {
        std::cout << USAGE;
        return 0;
    }
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "import") return runImport(args);
    if (command == "dump") return runDump(args);
    return usage();
}
