#include "engine/book/opening_book.h"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/book/location.h"
#include "engine/book/polyglot_book.h"
#include "engine/book/record.h"
#include "logic/board.h"
#include "logic/log.h"
#include "logic/move.h"
#include "logic/position_key.h"

namespace korvalen::engine::book {

namespace {

struct BookEntry {
    std::unique_ptr<logic::Move> move;
    std::unique_ptr<PositionKey> key;
};

// Entries in insertion order: the newest is at the back and is asked first.
using Bucket = std::vector<BookEntry>;
using Buckets = std::array<Bucket, OpeningBook::bucketCount>;

Buckets* liveBuckets = nullptr;
bool bookLoaded = false;
bool randomBookChoice = false;
// Set while the book is a Polyglot book; the buckets are empty then.
bool polyglotLoaded = false;

PolyglotBook& polyglot() {
    static PolyglotBook book;
    return book;
}

// Made on the first insert, when a move and a key already exist. Whatever their allocators
// keep in static storage is therefore set up before the buckets, and so outlives them: the
// buckets delete their entries at exit while those allocators still work.
Buckets& buckets() {
    static Buckets made;
    liveBuckets = &made;
    return made;
}

void discardEntries() {
    polyglot().clear();
    polyglotLoaded = false;
    if (liveBuckets == nullptr) return;
    for (Bucket& bucket : *liveBuckets)
        bucket.clear();
}

void tell(std::string* problem, const std::string& text) {
    if (problem != nullptr) *problem = text;
}

std::size_t bucketOf(const PositionKey& key) {
    return key.hash() % OpeningBook::bucketCount;
}

void insertRecord(const BookRecord& record) {
    auto* key = new PositionKey(record.codes.data(), OpeningBook::bucketCount);
    key->setTag(OpeningBook::LOADED_TAG);
    OpeningBook::insert(key, new logic::Move(record.to, record.from, 0));
}

// Reads the records of our own format from the start of the open file. False unless the file
// ended exactly after a record and at least one record went into the book.
bool loadRecords(std::FILE* file, const std::string& path, std::string* problem) {
    std::size_t records = 0;
    int inserted = 0;
    BookRecord::Bytes bytes;
    while (true) {
        std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
        if (read < bytes.size()) {
            // A clean end lies exactly between two records; anything else (a partial record,
            // a read error such as a directory) is a failed load.
            if (std::ferror(file) != 0) {
                tell(problem, "the book " + path + " cannot be read");
                return false;
            }
            if (read != 0 || !std::feof(file)) {
                tell(problem, "the book " + path + " ends in a partial record");
                return false;
            }
            break;
        }
        if (++records > OpeningBook::MOST_RECORDS) {
            tell(problem, "the book " + path + " is larger than any book");
            return false;
        }
        BookRecord record = BookRecord::decode(bytes.data());
        // Squares off the board would make every later use of the move undefined; such a
        // record cannot come from our own tool, so it is dropped rather than mended.
        if (!record.namesBoardMove()) continue;
        insertRecord(record);
        ++inserted;
    }
    if (inserted == 0) tell(problem, "the book " + path + " holds no book move");
    return inserted > 0;
}

bool loadPolyglot(const std::string& path, std::string* problem) {
    std::string error;
    if (!polyglot().read(path, error)) {
        tell(problem, error);
        return false;
    }
    if (polyglot().size() == 0) {
        tell(problem, "the book " + path + " holds no book move");
        return false;
    }
    polyglotLoaded = true;
    return true;
}

// Reads the file into the book, in the format its first bytes tell. False when it cannot be
// used; then `problem` says why, unless the file does not exist.
bool loadFile(const std::string& path, std::string& problem) {
    discardEntries();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;

    // The format is told by the first bytes: square codes begin our records, a key a Polyglot
    // book. An empty file is ours, and holds nothing.
    std::array<unsigned char, 64> start;
    const std::size_t got = std::fread(start.data(), 1, start.size(), file);
    const bool ownFormat = std::ferror(file) != 0 || BookRecord::beginsRecords(start.data(), got);
    bool whole = false;
    if (ownFormat) {
        std::rewind(file);
        whole = loadRecords(file, path, &problem);
        std::fclose(file);
    } else {
        std::fclose(file);
        whole = loadPolyglot(path, &problem);
    }
    return whole;
}

}  // namespace

bool OpeningBook::load(const std::string& path, std::string* problem) {
    std::string told;
    const bool whole = loadFile(path, told);
    // What a damaged file holds is not to be trusted: the engine searches instead.
    if (!whole) discardEntries();
    if (problem != nullptr) {
        *problem = told;
    } else if (!told.empty()) {
        logic::logError(told + "; the engine searches instead");
    }
    if (whole) bookLoaded = true;
    return whole;
}

bool OpeningBook::loadDefault() {
    return load(findBook());
}

void OpeningBook::insert(PositionKey* key, logic::Move* move) {
    BookEntry entry{std::unique_ptr<logic::Move>(move), std::unique_ptr<PositionKey>(key)};
    if (key == nullptr || move == nullptr) return;
    buckets()[bucketOf(*key)].push_back(std::move(entry));
}

const logic::Move* OpeningBook::lookup(const PositionKey& probe) {
    if (!bookLoaded || liveBuckets == nullptr) return nullptr;
    const Bucket& bucket = (*liveBuckets)[bucketOf(probe)];
    for (auto entry = bucket.rbegin(); entry != bucket.rend(); ++entry) {
        if (entry->key->matches(probe)) return entry->move.get();
    }
    return nullptr;
}

std::vector<BookMove> OpeningBook::movesFor(const logic::Board& board) {
    std::vector<BookMove> moves;
    if (!bookLoaded) return moves;
    if (polyglotLoaded) {
        for (const PolyglotEntry& entry : polyglot().entriesFor(board.key())) {
            if (entry.weight == 0) continue;
            const PolyglotMove move = decodePolyglotMove(entry.move, board);
            moves.push_back({move.from, move.to, move.promotion, entry.weight});
        }
        return moves;
    }
    const PositionKey probe(board, PROBE_TAG, bucketCount);
    if (const logic::Move* move = lookup(probe)) moves.push_back({move->from(), move->to(), 0, 1});
    return moves;
}

bool OpeningBook::loaded() {
    return bookLoaded;
}

std::size_t OpeningBook::entryCount() {
    std::size_t count = polyglot().size();
    if (liveBuckets == nullptr) return count;
    for (const Bucket& bucket : *liveBuckets)
        count += bucket.size();
    return count;
}

void OpeningBook::setRandomChoice(bool random) {
    randomBookChoice = random;
}

bool OpeningBook::randomChoice() {
    return randomBookChoice;
}

}  // namespace korvalen::engine::book
