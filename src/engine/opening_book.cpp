#include "engine/opening_book.h"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/book_location.h"
#include "engine/book_record.h"
#include "engine/position_key.h"
#include "logic/log.h"
#include "logic/move.h"

namespace korvalen::engine {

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

// Made on the first insert, when a move and a key already exist. Whatever their allocators
// keep in static storage is therefore set up before the buckets, and so outlives them: the
// buckets delete their entries at exit while those allocators still work.
Buckets& buckets() {
    static Buckets made;
    liveBuckets = &made;
    return made;
}

void discardEntries() {
    if (liveBuckets == nullptr) return;
    for (Bucket& bucket : *liveBuckets)
        bucket.clear();
}

std::size_t bucketOf(const PositionKey& key) {
    return key.hash() % OpeningBook::bucketCount;
}

void insertRecord(const BookRecord& record) {
    auto* key = new PositionKey(record.codes.data(), OpeningBook::bucketCount);
    key->setTag(OpeningBook::loadedTag);
    OpeningBook::insert(key, new logic::Move(record.to, record.from, 0));
}

}  // namespace

bool OpeningBook::load(const std::string& path) {
    discardEntries();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;

    std::size_t records = 0;
    int inserted = 0;
    const char* damage = nullptr;
    BookRecord::Bytes bytes;
    while (damage == nullptr) {
        std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
        if (read < bytes.size()) {
            // A clean end lies exactly between two records; anything else (a partial record,
            // a read error such as a directory) is damage.
            if (read != 0 || !std::feof(file) || std::ferror(file))
                damage = "it does not end with a whole record";
            break;
        }
        if (++records > mostRecords) damage = "it is larger than any book";
        BookRecord record = BookRecord::decode(bytes.data());
        // Squares off the board would make every later use of the move undefined; such a
        // record cannot come from our own tool, so it is dropped rather than mended.
        if (damage != nullptr || !record.namesBoardMove()) continue;
        insertRecord(record);
        ++inserted;
    }
    std::fclose(file);

    if (damage != nullptr) {
        // What a damaged file holds is not to be trusted: the engine searches instead.
        discardEntries();
        logic::logError("the opening book " + path + " is not used: " + damage);
        return false;
    }
    if (inserted == 0) return false;
    bookLoaded = true;
    return true;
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

bool OpeningBook::loaded() {
    return bookLoaded;
}

std::size_t OpeningBook::entryCount() {
    std::size_t count = 0;
    if (liveBuckets == nullptr) return count;
    for (const Bucket& bucket : *liveBuckets)
        count += bucket.size();
    return count;
}

}  // namespace korvalen::engine
