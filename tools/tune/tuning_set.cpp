/*
 * Turns training records into one sparse table of evaluation coefficients for the tuner. Records
 * are first filtered on a single thread, then split into contiguous ranges that worker threads
 * trace into separate sets. After all workers have joined, the sets are appended in range order,
 * so the result keeps the order of the files whatever the thread count. Values stored for the side
 * to move are flipped to white's view on the way.
 */
#include "tuning_set.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>

#include "engine/full/board/position.h"
#include "engine/full/eval/evaluation.h"
#include "engine/full/training/training_data.h"
#include "logic/board.h"

namespace korvalen::tune {

namespace {

namespace full = engine::full;

std::vector<full::TrainingRecord> readQuiet(const std::vector<std::string>& files,
                                            std::size_t limit, int maxScore) {
    std::vector<full::TrainingRecord> kept;
    for (const std::string& file : files) {
        full::TrainingReader reader(file);
        if (!reader.isOpen()) std::fprintf(stderr, "cannot read %s\n", file.c_str());
        for (full::TrainingRecord record; reader.next(record);) {
            if (!record.isQuiet() || std::abs(record.score) > maxScore) continue;
            kept.push_back(record);
            // The limit counts across all files together, so later files may never be opened. It
            // applies before tracing, and a record whose board can't be built is dropped there, so
            // the final set can be smaller.
            if (limit != 0 && kept.size() >= limit) return kept;
        }
        if (reader.damaged())
            std::fprintf(stderr, "%s: damaged record, rest skipped\n", file.c_str());
    }
    return kept;
}

// The traces of records [begin, end) into a set of their own.
TuningSet traceRange(const std::vector<full::TrainingRecord>& records, std::size_t begin,
                     std::size_t end) {
    TuningSet set;
    auto position = std::make_unique<full::Position>();
    full::EvalTrace trace;
    for (std::size_t i = begin; i < end; ++i) {
        const full::TrainingRecord& record = records[i];
        std::string error;
        std::unique_ptr<logic::Board> board(
            logic::Board::fromFen(full::recordFen(record), nullptr, nullptr, &error));
        if (!board) continue;
        position->setFromBoard(*board);
        full::traceEvaluation(*position, trace);
        const bool white = record.sideToMove == full::WHITE_SIDE;
        const float result = static_cast<float>(white ? record.result : -record.result);
        // Must come before the coefficients are added, since the current entry count becomes the
        // position's first index. With Black to move and a result of 1, the negated -1 maps to 0,
        // a loss for White; a draw gives 0.5.
        set.positions.push_back(TunedPosition{
            static_cast<std::uint32_t>(set.entries.size()), static_cast<std::uint8_t>(trace.phase),
            0.5F + 0.5F * result, static_cast<float>(white ? record.score : -record.score)});
        for (int weight = 0; weight < full::WEIGHT_COUNT; ++weight) {
            const float coefficient = trace.coefficients[weight];
            if (coefficient == 0) continue;
            set.entries.push_back(
                Coefficient{static_cast<std::uint16_t>(weight),
                            static_cast<std::int16_t>(std::lround(coefficient * 100))});
        }
    }
    return set;
}

}  // namespace

TuningSet loadTuningSet(const std::vector<std::string>& files, std::size_t limit, int maxScore,
                        int threads) {
    const std::vector<full::TrainingRecord> records = readQuiet(files, limit, maxScore);
    std::vector<TuningSet> parts(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // Neighbouring ranges share their bound, so no record is lost or traced twice: 10 records
        // on 4 threads give 0-2, 2-5, 5-7 and 7-10.
        const std::size_t begin = records.size() * t / threads;
        const std::size_t end = records.size() * (t + 1) / threads;
        // Each worker writes only its own slot of the presized vector, so no lock is needed. The
        // loop's values are captured by copy because they change or end while the worker runs.
        workers.emplace_back([&, t, begin, end] { parts[t] = traceRange(records, begin, end); });
    }
    for (std::thread& worker : workers)
        worker.join();
    TuningSet set;
    for (TuningSet& part : parts) {
        // Taken before this part's entries are appended: with 500 entries already merged, a first
        // index of 20 becomes 520.
        const auto offset = static_cast<std::uint32_t>(set.entries.size());
        for (TunedPosition position : part.positions) {
            position.first += offset;
            set.positions.push_back(position);
        }
        set.entries.insert(set.entries.end(), part.entries.begin(), part.entries.end());
        part = TuningSet{};
    }
    return set;
}

}  // namespace korvalen::tune
