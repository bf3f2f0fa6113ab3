#pragma once
// The training positions: the records of korvalen-datagen's files read into memory, the ones the
// search's score says little about dropped (in check, a capture or promotion played, in the
// opening, a mate score), each position once, and a share held back to measure the network on.
// A position becomes the network's inputs only when a batch needs it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/full/nnue/features.h"
#include "engine/full/training/training_data.h"

namespace korvalen::train {

using engine::full::PackedRecord;

struct SampleSet {
    std::vector<PackedRecord> training;
    std::vector<PackedRecord> heldBack;
};

struct LoadReport {
    std::uint64_t read = 0;
    std::uint64_t unquiet = 0;
    std::uint64_t damaged = 0;
    std::uint64_t duplicates = 0;
};

// Which records measure the network: one run of `run` records in `every`, runs as the files
// hold them. A game's positions stand together there; the positions of one game, alike in
// placement and all of its result, would otherwise be on both sides and let the held-back loss
// reward learning games by heart.
struct HoldBack {
    int every = 100;
    std::uint32_t run = 4096;
};

// The records of the files, and of the *.bin files of the folders, among `paths`, each position
// once (its first record), some held back; at most `limit` positions are kept when it is not
// 0. False with `problem` when a file cannot be read.
bool loadSamples(const std::vector<std::string>& paths, const HoldBack& holdBack,
                 std::uint64_t limit, SampleSet& samples, LoadReport& report, std::string& problem);

// The key of a record's position: its placement, side, castling rights and en-passant square.
std::uint64_t positionKey(const PackedRecord& record);

// The K of sigmoid(score / K) that best foretells the games' results (least squares).
double fittedScoreScale(const std::vector<PackedRecord>& records);

// A position as the network's inputs: both views' active inputs (the side to move's first),
// the output bucket and the target win chance.
struct Sample {
    std::uint16_t inputs[2][32];
    int inputCount[2] = {0, 0};
    int outputBucket = 0;
    float target = 0;
};

struct TargetMix {
    double resultWeight = 0.4;  // the game's result's share; the rest is the score's
    double scoreScale = 400;    // K
};

// False when the record cannot be read (which the loader has already dropped).
bool makeSample(const PackedRecord& record, const engine::full::KingBuckets& buckets,
                const TargetMix& mix, Sample& sample);
// The inputs of a record's position, without a target.
void sampleInputs(const engine::full::TrainingRecord& record,
                  const engine::full::KingBuckets& buckets, Sample& sample);

}  // namespace korvalen::train
