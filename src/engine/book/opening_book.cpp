#include "engine/book/opening_book.h"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/book/location.h"
#include "engine/book/record.h"
#include "logic/board.h"
#include "logic/move.h"
#include "logic/position_key.h"

namespace korvalen::engine::book {

struct OpeningBook::Entry {
    std::unique_ptr<logic::Move> move;
    std::unique_ptr<PositionKey> key;
};

namespace {

std::size_t bucketOf(const PositionKey& key) {
    return key.hash() % OpeningBook::bucketCount;
}

}  // namespace

OpeningBook::OpeningBook() = default;
OpeningBook::~OpeningBook() = default;

void OpeningBook::discardEntries() {
    polyglot_.clear();
    polyglotLoaded_ = false;
    for (Bucket& bucket : buckets_)
        bucket.clear();
}

// Reads the records of our own format from the start of the open file. False unless the file
// ended exactly after a record and at least one record went into the book.
bool OpeningBook::loadRecords(std::FILE* file, const std::string& path, std::string& problem) {
    std::size_t records = 0;
    int inserted = 0;
    BookRecord::Bytes bytes;
    while (true) {
        std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
        if (read < bytes.size()) {
            // A clean end lies exactly between two records; anything else (a partial record,
            // a read error such as a directory) is a failed load.
            if (std::ferror(file) != 0) {
                problem = "the book " + path + " cannot be read";
                return false;
            }
            if (read != 0 || !std::feof(file)) {
                problem = "the book " + path + " ends in a partial record";
                return false;
            }
            break;
        }
        if (++records > MOST_RECORDS) {
            problem = "the book " + path + " is larger than any book";
            return false;
        }
        BookRecord record = BookRecord::decode(bytes.data());
        // Squares off the board would make every later use of the move undefined; such a
        // record cannot come from our own tool, so it is dropped rather than mended.
        if (!record.namesBoardMove()) continue;
        auto* key = new PositionKey(record.codes.data(), bucketCount);
        key->setTag(LOADED_TAG);
        insert(key, new logic::Move(record.to, record.from, 0));
        ++inserted;
    }
    if (inserted == 0) problem = "the book " + path + " holds no book move";
    return inserted > 0;
}

bool OpeningBook::loadPolyglot(const std::string& path, std::string& problem) {
    std::string error;
    if (!polyglot_.read(path, error)) {
        problem = error;
        return false;
    }
    if (polyglot_.size() == 0) {
        problem = "the book " + path + " holds no book move";
        return false;
    }
    polyglotLoaded_ = true;
    return true;
}

bool OpeningBook::loadFile(const std::string& path, std::string& problem) {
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
        whole = loadRecords(file, path, problem);
        std::fclose(file);
    } else {
        std::fclose(file);
        whole = loadPolyglot(path, problem);
    }
    return whole;
}

bool OpeningBook::load(const std::string& path, std::string* problem) {
    std::string told;
    const bool whole = loadFile(path, told);
    // What a damaged file holds is not to be trusted: the engine searches instead.
    if (!whole) discardEntries();
    if (problem != nullptr) *problem = told;
    if (whole) loaded_ = true;
    return whole;
}

bool OpeningBook::loadDefault(std::string* problem) {
    return load(findBook(), problem);
}

void OpeningBook::insert(PositionKey* key, logic::Move* move) {
    Entry entry{std::unique_ptr<logic::Move>(move), std::unique_ptr<PositionKey>(key)};
    if (key == nullptr || move == nullptr) return;
    buckets_[bucketOf(*key)].push_back(std::move(entry));
}

const logic::Move* OpeningBook::lookup(const PositionKey& probe) const {
    if (!loaded_) return nullptr;
    const Bucket& bucket = buckets_[bucketOf(probe)];
    for (auto entry = bucket.rbegin(); entry != bucket.rend(); ++entry) {
        if (entry->key->matches(probe)) return entry->move.get();
    }
    return nullptr;
}

std::vector<BookMove> OpeningBook::movesFor(const logic::Board& board) const {
    std::vector<BookMove> moves;
    if (!loaded_) return moves;
    if (polyglotLoaded_) {
        for (const PolyglotEntry& entry : polyglot_.entriesFor(board.key())) {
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

std::size_t OpeningBook::entryCount() const {
    std::size_t count = polyglot_.size();
    for (const Bucket& bucket : buckets_)
        count += bucket.size();
    return count;
}

}  // namespace korvalen::engine::book
