/*
 * Turns record files into training positions, in two stages. loadSamples() reads the files in a
 * fixed order, keeps the quiet records that unpack, drops repeated positions and only then splits
 * the rest into training and held-back sets. Records stay packed until makeSample() unpacks one
 * and builds its inputs and target. The score scale is fitted between the stages on packed
 * records, with the same win-chance curve that the targets use.
 */
#include "samples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/full/nnue/network.h"

namespace korvalen::train {

namespace full = engine::full;

namespace {

constexpr std::size_t FLAGS_BYTE = 29;
// One of these bits is enough to drop a record.
constexpr std::uint8_t UNQUIET = full::FLAG_IN_CHECK | full::FLAG_CAPTURE | full::FLAG_PROMOTION |
                                 full::FLAG_OPENING | full::FLAG_MATE;
// Counted in records, not bytes: 1,048,576 records a read.
constexpr std::size_t READ_CHUNK = 1 << 20;
// The records kept, and the run of each.
struct Kept {
    std::vector<PackedRecord> records;
    // Parallel to `records`: runs[i] belongs to records[i], so both must be filled, moved and
    // shortened together.
    std::vector<std::uint32_t> runs;
};

std::vector<std::string> dataFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        // A path that does not exist is no directory either, so it passes as a file and is
        // reported when it fails to open.
        if (!std::filesystem::is_directory(path)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> inFolder;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            if (entry.is_regular_file() && entry.path().extension() == ".bin")
                inFolder.push_back(entry.path().string());
        }
        // The order of a directory listing is unspecified. Sorting fixes the run numbers, which
        // records a limit keeps and which duplicate counts as the first.
        std::sort(inFolder.begin(), inFolder.end());
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    return files;
}

// Appends the quiet, readable records of a file; a partial record at its end (a file still
// being written) is left out.
bool readQuietRecords(const std::string& path, std::uint64_t limit, std::uint64_t run, Kept& kept,
                      LoadReport& report) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               std::fclose);
    if (!file) return false;
    std::vector<PackedRecord> chunk(READ_CHUNK);
    full::TrainingRecord unpacked;
    std::size_t count;
    while (kept.records.size() < limit &&
           (count = std::fread(chunk.data(), sizeof(PackedRecord), chunk.size(), file.get())) > 0) {
        // `report.read` runs on over all files, so this is the index of the chunk's first record
        // in the whole input.
        const std::uint64_t first = report.read;
        report.read += count;
        for (std::size_t i = 0; i < count && kept.records.size() < limit; ++i) {
            // The flag is tested on the packed byte, which spares unpacking the records that are
            // dropped anyway. "Damaged" therefore counts only quiet records.
            if ((chunk[i][FLAGS_BYTE] & UNQUIET) != 0) {
                ++report.unquiet;
            } else if (!full::unpackRecord(chunk[i], unpacked)) {
                ++report.damaged;
            } else {
                kept.records.push_back(chunk[i]);
                // Dropped records count towards the index, so a run is a fixed stretch of the
                // input: with runs of 4096, record 10000 is in run 2.
                kept.runs.push_back(static_cast<std::uint32_t>((first + i) / run));
            }
        }
    }
    return true;
}

// Keeps the first record of each position, in the order read.
void dropDuplicates(Kept& kept, LoadReport& report) {
    std::vector<PackedRecord>& records = kept.records;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        keys[i] = {positionKey(records[i]), static_cast<std::uint32_t>(i)};
    // Sorting pairs puts equal keys side by side with the lowest index first, so all but the first
    // are marked. Keys A, B, A sort to (A,0), (A,2), (B,1), and record 2 is dropped.
    std::sort(keys.begin(), keys.end());
    std::vector<bool> duplicate(records.size(), false);
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (keys[i].first == keys[i - 1].first) duplicate[keys[i].second] = true;
    }
    keys = {};
    std::size_t count = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (duplicate[i]) continue;
        // Compacts in place; `count` never passes `i`, so no record is overwritten before it is
        // read.
        records[count] = records[i];
        kept.runs[count++] = kept.runs[i];
    }
    report.duplicates += records.size() - count;
    records.resize(count);
    kept.runs.resize(count);
}

// 0.5 + 0.5 * tanh(x / 2) is sigmoid(x): a score of 400 with a scale of 400 gives about 0.73.
float winChance(double score, double scale) {
    // Through tanh, which cannot overflow on the scores of won positions.
    return static_cast<float>(0.5 + 0.5 * std::tanh(score / (2.0 * scale)));
}

// The low byte comes first, and the cast restores the sign: bytes 0x9c, 0xff make 65436, which
// becomes -100.
int recordScore(const PackedRecord& record) {
    return static_cast<std::int16_t>(record[24] | (record[25] << 8));
}

int recordResult(const PackedRecord& record) {
    return static_cast<std::int8_t>(record[28]);
}

}  // namespace

// Bytes 24 to 29, with the score, result and flags, stay out, so one position met in two games has
// one key.
std::uint64_t positionKey(const PackedRecord& record) {
    // The placement (bytes 0-23) and the side, rights and en-passant square (30-31), mixed.
    std::uint64_t key = 0x9e3779b97f4a7c15ULL;
    auto mix = [&key](std::uint64_t word) {
        key ^= word;
        key *= 0xbf58476d1ce4e5b9ULL;
        key ^= key >> 31;
    };
    for (int word = 0; word < 3; ++word) {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value |= std::uint64_t{record[word * 8 + i]} << (8 * i);
        mix(value);
    }
    mix(std::uint64_t{record[30]} | (std::uint64_t{record[31]} << 8));
    return key;
}

bool loadSamples(const std::vector<std::string>& paths, const HoldBack& holdBack,
                 std::uint64_t limit, SampleSet& samples, LoadReport& report,
                 std::string& problem) {
    Kept kept;
    for (const std::string& path : dataFiles(paths)) {
        // A limit of 0 becomes the largest number, and a run length of 0 becomes 1 because it is a
        // divisor. The limit counts positions before duplicates are dropped, so fewer may remain.
        if (!readQuietRecords(path, limit == 0 ? UINT64_MAX : limit,
                              std::max<std::uint64_t>(holdBack.run, 1), kept, report)) {
            problem = path + " cannot be read";
            return false;
        }
    }
    // Must come before the split, or one position could land in both sets.
    dropDuplicates(kept, report);
    for (std::size_t i = 0; i < kept.records.size(); ++i) {
        // A run's number mixed, so that the held-back runs spread over the files.
        const std::uint64_t mixed = (kept.runs[i] + 1) * 0x9e3779b97f4a7c15ULL;
        // Testing `every` first avoids a remainder by zero; 0 holds nothing back. The 1 added to
        // the run above keeps run 0 from mixing to 0, which would always be held back.
        const bool held = holdBack.every > 0 && (mixed >> 40) % holdBack.every == 0;
        (held ? samples.heldBack : samples.training).push_back(kept.records[i]);
    }
    return true;
}

double fittedScoreScale(const std::vector<PackedRecord>& records) {
    // Thins large sets to a million records or somewhat more: 3,500,000 give a step of 3.
    const std::size_t step = std::max<std::size_t>(records.size() / 1'000'000, 1);
    auto error = [&](double scale) {
        double total = 0;
        std::size_t count = 0;
        for (std::size_t i = 0; i < records.size(); i += step, ++count) {
            const double result = (recordResult(records[i]) + 1) / 2.0;
            const double predicted = winChance(recordScore(records[i]), scale);
            total += (predicted - result) * (predicted - result);
        }
        return total / std::max<std::size_t>(count, 1);
    };
    // The error has one minimum: a golden-section search.
    double low = 50, high = 1000;
    // Each round keeps 0.618 of the interval, so 40 rounds shrink the 950 between the bounds to
    // far below 0.001. The first compares K near 413 and 637.
    for (int i = 0; i < 40; ++i) {
        const double a = high - 0.618 * (high - low);
        const double b = low + 0.618 * (high - low);
        if (error(a) < error(b))
            high = b;
        else
            low = a;
    }
    return (low + high) / 2;
}

// The kings are found in a pass of their own, because a view's frame depends on its king's square
// and every input index depends on the frame.
void sampleInputs(const full::TrainingRecord& record, const full::KingBuckets& buckets,
                  Sample& sample) {
    int kings[2] = {0, 0};
    int pieces = 0;
    for (int square = 0; square < 64; ++square) {
        const full::Piece piece = record.board[square];
        if (piece == full::NO_PIECE) continue;
        ++pieces;
        if (full::typeOf(piece) == full::KING) kings[full::sideOf(piece)] = square;
    }
    for (int view = 0; view < 2; ++view) {
        const full::Side side = view == 0 ? record.sideToMove : ~record.sideToMove;
        const full::ViewFrame frame = full::viewFrame(buckets, side, kings[side]);
        int& count = sample.inputCount[view];
        count = 0;
        for (int square = 0; square < 64; ++square) {
            const full::Piece piece = record.board[square];
            if (piece == full::NO_PIECE) continue;
            // Kings are inputs as well. A view has 32 slots, so a record may hold no more than 32
            // pieces.
            sample.inputs[view][count++] =
                static_cast<std::uint16_t>(full::inputIndex(frame, side, piece, square));
        }
    }
    sample.outputBucket = full::outputBucket(pieces);
}

bool makeSample(const PackedRecord& record, const full::KingBuckets& buckets, const TargetMix& mix,
                Sample& sample) {
    full::TrainingRecord unpacked;
    if (!full::unpackRecord(record, unpacked)) return false;
    sampleInputs(unpacked, buckets, sample);
    const float result = static_cast<float>(unpacked.result + 1) / 2.0f;
    // A draw (0.5) scored 400, with K 400 and a result weight of 0.4, gives 0.4 * 0.5 + 0.6 *
    // 0.73, about 0.64.
    sample.target =
        static_cast<float>(mix.resultWeight * result +
                           (1.0 - mix.resultWeight) * winChance(unpacked.score, mix.scoreScale));
    return true;
}

}  // namespace korvalen::train
