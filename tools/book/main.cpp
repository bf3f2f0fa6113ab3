// korvalen-book: makes and lists opening books, and the opening positions walked through one.
//   korvalen-book import POLYGLOT.bin OUT [--depth N] [--share PERCENT]
//   korvalen-book slice POLYGLOT.bin OUT.bin [--depth N] [--share PERCENT]
//   korvalen-book dump FILE
//   korvalen-book openings BOOK [--plies PLIES] [--count COUNT] [--seed SEED]
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "book_dump.h"
#include "book_import.h"
#include "book_openings.h"
#include "engine/book/opening_book.h"
#include "engine/book/polyglot_book.h"
#include "logic/number_text.h"

namespace {

using korvalen::engine::book::BookRecord;
using korvalen::engine::book::ImportReport;
using korvalen::engine::book::ImportSettings;
using korvalen::engine::book::OpeningsSettings;
using korvalen::engine::book::PolyglotEntry;

// Exit status for a command line that cannot be understood; a command that was understood but
// failed in its work returns 1 instead.
constexpr int USAGE_STATUS = 2;

// The numbers in parentheses are plain text. Those of openings repeat the defaults of
// OpeningsSettings, so a change there has to be made here too.
constexpr const char* USAGE =
    "usage: korvalen-book import POLYGLOT.bin OUT [--depth N] [--share PERCENT]\n"
    "       korvalen-book slice POLYGLOT.bin OUT.bin [--depth N] [--share PERCENT]\n"
    "       korvalen-book dump FILE\n"
    "       korvalen-book openings BOOK [--plies PLIES] [--count COUNT] [--seed SEED]\n"
    "\n"
    "import    writes our book OUT from a Polyglot book: a walk from the initial position\n"
    "          through the moves of both sides whose weight is at least --share PERCENT (25)\n"
    "          of the position's best, one record per position after fewer than --depth N\n"
    "          (16) half-moves, with the position's best move\n"
    "slice     writes the Polyglot entries the same walk reads to OUT.bin: a small Polyglot\n"
    "          book that imports with these settings as the whole one does\n"
    "dump      lists a book, one entry a line: ours as placement, side and move, a Polyglot\n"
    "          book as key, move and weight\n"
    "openings  writes --count COUNT (200) distinct positions after --plies PLIES (8)\n"
    "          half-moves as EPD lines, walked from the initial position through the moves\n"
    "          BOOK knows (it offers them, or they lead to a position it holds), each drawn\n"
    "          evenly; the same --seed SEED (1) gives the same lines\n";

// Returns the status so that a caller can print the help and leave in one statement, as in "return
// usage()".
int usage() {
    std::cerr << USAGE;
    return USAGE_STATUS;
}

// A whole decimal number in [low, high], or -1.
int parseNumber(const std::string& text, int low, int high) {
    // The -1 can mark a refused text only while no range reaches below 0; a range with negative
    // numbers would need another sign of failure.
    return static_cast<int>(korvalen::logic::readNumber(text, {low, high}).value_or(-1));
}

// A command's options, "--name value" each, are numbers in their ranges.
struct NumberOption {
    // Compared with the whole argument, so it includes the leading dashes.
    const char* name;
    int low;
    int high;
    // Where the number goes. It belongs to the caller, keeps its default when the option is not
    // given, and must live until parseOptions returns.
    int* value;
};

// Reads the arguments in pairs, name then value. An option given twice keeps its last value. On
// false the targets may already be changed: "--depth 12 --share" stores 12, then fails at i = 2
// because the value at index 3 does not exist. The callers therefore drop their settings and show
// the usage.
bool parseOptions(const std::vector<std::string>& options, std::vector<NumberOption> known) {
    for (std::size_t i = 0; i < options.size(); i += 2) {
        if (i + 1 >= options.size()) return false;
        auto option = std::find_if(known.begin(), known.end(), [&](const NumberOption& each) {
            return options[i] == each.name;
        });
        if (option == known.end()) return false;
        *option->value = parseNumber(options[i + 1], option->low, option->high);
        // A refused value has already overwritten the target with -1, so going on from here would
        // run with that number.
        if (*option->value < 0) return false;
    }
    return true;
}

// A share of 0 is accepted, while a depth has to be at least 1. Settings not named in the options
// keep the values they came with.
bool parseSettings(const std::vector<std::string>& options, ImportSettings& settings) {
    return parseOptions(options, {{"--depth", 1, 100, &settings.depth},
                                  {"--share", 0, 100, &settings.sharePercent}});
}

// Opening with "wb" empties a file that already exists, so a failure after that point leaves a
// partial file in place of the old one.
bool writeRecords(const std::string& path, const std::vector<BookRecord>& records) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = true;
    for (const BookRecord& record : records) {
        const BookRecord::Bytes bytes = record.encode();
        // After one failed write the && skips the later ones, but the loop runs to its end so that
        // the file is still closed below.
        written = written && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    // fclose comes first in the condition so that it runs even when a write failed. Its result
    // counts because buffered bytes may reach the disk only here, for instance when the disk is
    // full.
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

// The entries as a Polyglot book holds them: sorted by key, the order of the walk within a key,
// big-endian, the learn field 0.
bool writeEntries(const std::string& path, std::vector<PolyglotEntry> entries) {
    // The entries are taken by value because they are reordered here, while the caller's report is
    // const. The sort has to be stable to keep the walk's order among equal keys: keys 7a, 3b, 7c
    // become 3b, 7a, 7c.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = true;
    for (const PolyglotEntry& entry : entries) {
        const auto bytes = korvalen::engine::book::encodePolyglotEntry(entry);
        written = written && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    return std::fclose(file) == 0 && written;
}

// import and slice: the walk through a Polyglot book, written as our book or as the entries
// it read.
int runWalk(const std::vector<std::string>& args, bool slice) {
    if (args.size() < 2) return usage();
    ImportSettings settings;
    // The size check above makes begin() + 2 valid; with exactly two arguments the option list is
    // empty and the defaults stand.
    if (!parseSettings({args.begin() + 2, args.end()}, settings)) return usage();

    korvalen::engine::book::PolyglotBook polyglot;
    std::string error;
    if (!polyglot.read(args[0], error)) {
        std::cerr << "korvalen-book: " << error << '\n';
        return 1;
    }
    // A file that was read but has no entries gets its own message, before a walk that could find
    // nothing.
    if (polyglot.size() == 0) {
        std::cerr << "korvalen-book: " << args[0] << " holds no entry; no book written\n";
        return 1;
    }
    const ImportReport report = korvalen::engine::book::importPolyglot(polyglot, settings);
    // An empty book would load as none: the engine would search without a word.
    if (report.records.empty()) {
        // The counts are printed on this failure too, since they can show why nothing came out,
        // such as moves refused as illegal or of weight 0.
        printReport(report, settings);
        std::cerr << "korvalen-book: " << args[0]
                  << " has no move for the initial position or after it; no book written\n";
        return 1;
    }
    // The output is opened only now, after every check, so a bad input or an empty result leaves
    // an existing file at that path untouched.
    const bool written =
        slice ? writeEntries(args[1], report.entriesRead) : writeRecords(args[1], report.records);
    if (!written) {
        std::cerr << "korvalen-book: cannot write " << args[1] << '\n';
        return 1;
    }
    printReport(report, settings);
    if (slice) std::cerr << "entries written: " << report.entriesRead.size() << '\n';
    return 0;
}

int runOpenings(const std::vector<std::string>& args) {
    if (args.empty()) return usage();
    OpeningsSettings settings;
    // NumberOption writes through an int pointer, so the 64-bit seed passes through an int. The
    // upper limit of 1,000,000,000 fits in a 32-bit int, and the range starts at 0, so the cast
    // back loses nothing.
    int seed = static_cast<int>(settings.seed);
    if (!parseOptions({args.begin() + 1, args.end()}, {{"--plies", 1, 100, &settings.plies},
                                                       {"--count", 1, 1'000'000, &settings.count},
                                                       {"--seed", 0, 1'000'000'000, &seed}}))
        return usage();
    settings.seed = static_cast<std::uint64_t>(seed);
    korvalen::engine::book::OpeningBook book;
    std::string problem;
    // The load can fail without giving a reason; the message then falls back to saying that the
    // file cannot be opened.
    if (!book.load(args[0], &problem)) {
        std::cerr << "korvalen-book: " << (problem.empty() ? "cannot open " + args[0] : problem)
                  << '\n';
        return 1;
    }
    const std::vector<std::string> openings = korvalen::engine::book::bookOpenings(book, settings);
    for (const std::string& opening : openings)
        std::cout << opening << '\n';
    // Flushed before the message below, so that the lines come out ahead of it when both streams
    // go to one terminal.
    std::cout.flush();
    // A short result is still printed in full but ends with status 1, so a script can notice it:
    // with --count 200 and 150 distinct openings found, 150 lines come out, then the message.
    if (static_cast<int>(openings.size()) == settings.count) return 0;
    std::cerr << "korvalen-book: " << args[0] << " gave only " << openings.size()
              << " distinct openings of " << settings.plies << " half-moves\n";
    return 1;
}

int runDump(const std::vector<std::string>& args) {
    if (args.size() != 1) return usage();
    std::string error;
    // The dump goes straight to standard output, so whatever was written before an error stays
    // there; the status tells whether the listing is whole.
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
    // Help that was asked for goes to standard output with status 0, unlike the same text after a
    // mistake. It is recognised only in the place of the command.
    if (command == "--help") {
        std::cout << USAGE;
        return 0;
    }
    // The program name and the command are left out, so args[0] is the first operand of each
    // command.
    const std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "import") return runWalk(args, false);
    if (command == "slice") return runWalk(args, true);
    if (command == "dump") return runDump(args);
    if (command == "openings") return runOpenings(args);
    return usage();
}
