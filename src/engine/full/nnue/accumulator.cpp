#include "engine/full/nnue/accumulator.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVALEN_X86 1
#endif

namespace korvalen::engine::full {

namespace {

// Sixteen neurons at a time through the compiler's vector extensions: on the baseline x86-64
// processor two SSE2 registers, in the AVX2 versions below one register. The rows of the
// network and of the accumulators are 64-byte aligned, so every chunk of them is aligned.
using Int16Lanes = std::int16_t __attribute__((vector_size(32), may_alias));
using Int32Lanes = std::int32_t __attribute__((vector_size(64)));
constexpr int LANES = 16;
static_assert(HIDDEN % LANES == 0);

// The rows of one side's view that a move adds and takes away: at most three pieces change.
struct RowChanges {
    const std::int16_t* added[3];
    const std::int16_t* removed[3];
    int addedCount = 0;
    int removedCount = 0;
};

[[gnu::always_inline]] inline const Int16Lanes& lanesAt(const std::int16_t* from) {
    return *reinterpret_cast<const Int16Lanes*>(from);
}

// Rows taken away first: then every sum on the way is the bias and rows of pieces that stand
// together in the parent or in the child, and the network's reader holds such sums in 16 bits.
[[gnu::always_inline]] inline void applyRows(const std::int16_t* parent, std::int16_t* child,
                                             const RowChanges& rows) {
    for (int chunk = 0; chunk < HIDDEN; chunk += LANES) {
        Int16Lanes lanes = lanesAt(parent + chunk);
        for (int i = 0; i < rows.removedCount; ++i)
            lanes -= lanesAt(rows.removed[i] + chunk);
        for (int i = 0; i < rows.addedCount; ++i)
            lanes += lanesAt(rows.added[i] + chunk);
        *reinterpret_cast<Int16Lanes*>(child + chunk) = lanes;
    }
}

// The sum of clamp(value, 0, QA)^2 * weight over the neurons. The product of a clamped value
// and a weight fits 16 bits (the weights are at most 128 either way); the sums per lane
// stay far below the 32-bit limit, and the lanes add up in 64 bits.
[[gnu::always_inline]] inline std::int64_t squaredClippedDot(const std::int16_t* values,
                                                             const std::int16_t* weights) {
    const Int16Lanes zero = {};
    const Int16Lanes top = zero + static_cast<std::int16_t>(QA);
    Int32Lanes sums = {};
    for (int chunk = 0; chunk < HIDDEN; chunk += LANES) {
        Int16Lanes clipped = lanesAt(values + chunk);
        clipped = clipped < zero ? zero : clipped;
        clipped = clipped > top ? top : clipped;
        const Int16Lanes weighted = clipped * lanesAt(weights + chunk);
        sums += __builtin_convertvector(clipped, Int32Lanes) *
                __builtin_convertvector(weighted, Int32Lanes);
    }
    std::int64_t total = 0;
    for (int lane = 0; lane < LANES; ++lane)
        total += sums[lane];
    return total;
}

void applyRowsPortable(const std::int16_t* parent, std::int16_t* child, const RowChanges& rows) {
    applyRows(parent, child, rows);
}

std::int64_t squaredClippedDotPortable(const std::int16_t* values, const std::int16_t* weights) {
    return squaredClippedDot(values, weights);
}

#ifdef KORVALEN_X86
__attribute__((target("avx2"), flatten)) void applyRowsAvx2(const std::int16_t* parent,
                                                            std::int16_t* child,
                                                            const RowChanges& rows) {
    applyRows(parent, child, rows);
}

// With the multiply-add instruction: pairs of products summed into 32-bit lanes.
__attribute__((target("avx2"))) std::int64_t squaredClippedDotAvx2(const std::int16_t* values,
                                                                   const std::int16_t* weights) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi16(QA);
    __m256i sums = _mm256_setzero_si256();
    for (int chunk = 0; chunk < HIDDEN; chunk += LANES) {
        __m256i clipped = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + chunk));
        clipped = _mm256_min_epi16(_mm256_max_epi16(clipped, zero), top);
        const __m256i weight =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + chunk));
        const __m256i weighted = _mm256_mullo_epi16(clipped, weight);
        sums = _mm256_add_epi32(sums, _mm256_madd_epi16(clipped, weighted));
    }
    alignas(32) std::int32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), sums);
    std::int64_t total = 0;
    for (const std::int32_t lane : lanes)
        total += lane;
    return total;
}

// Asked once, before main; the processor's features are read first, since the order of the
// program's initialisers is not known.
const bool HAS_AVX2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
bool useAvx2 = HAS_AVX2;
#endif

void applyRowsFastest(const std::int16_t* parent, std::int16_t* child, const RowChanges& rows) {
#ifdef KORVALEN_X86
    if (useAvx2) return applyRowsAvx2(parent, child, rows);
#endif
    applyRowsPortable(parent, child, rows);
}

std::int64_t squaredClippedDotFastest(const std::int16_t* values, const std::int16_t* weights) {
#ifdef KORVALEN_X86
    if (useAvx2) return squaredClippedDotAvx2(values, weights);
#endif
    return squaredClippedDotPortable(values, weights);
}

RowChanges rowChanges(const Network& network, const PieceChanges& changes, Side view) {
    RowChanges rows;
    for (int i = 0; i < changes.count; ++i) {
        const PieceChange& change = changes.list[i];
        if (change.from != NO_SQ)
            rows.removed[rows.removedCount++] =
                network.inputWeights[inputIndex(view, change.piece, change.from)];
        if (change.to != NO_SQ)
            rows.added[rows.addedCount++] =
                network.inputWeights[inputIndex(view, change.piece, change.to)];
    }
    return rows;
}

}  // namespace

void allowAvx2(bool allowed) {
#ifdef KORVALEN_X86
    useAvx2 = allowed && HAS_AVX2;
#else
    (void)allowed;
#endif
}

void refreshAccumulator(const Network& network, const Position& position, Accumulator& made) {
    for (const Side view : {WHITE_SIDE, BLACK_SIDE}) {
        std::int16_t* values = made.values[view];
        std::memcpy(values, network.inputBiases, sizeof network.inputBiases);
        Bitboard pieces = position.occupied();
        while (pieces != 0) {
            const int square = popLowest(pieces);
            RowChanges rows;
            rows.added[rows.addedCount++] =
                network.inputWeights[inputIndex(view, position.pieceOn(square), square)];
            applyRowsFastest(values, values, rows);
        }
    }
}

int networkOutput(const Network& network, const Accumulator& accumulator, Side toMove, int pieces) {
    const int bucket = outputBucket(pieces);
    const auto& weights = network.outputWeights[bucket];
    const std::int64_t sum = squaredClippedDotFastest(accumulator.values[toMove], weights[0]) +
                             squaredClippedDotFastest(accumulator.values[~toMove], weights[1]);
    const std::int64_t output = sum / QA + network.outputBiases[bucket];
    return static_cast<int>(output * OUTPUT_SCALE / (QA * QB));
}

int evaluateWithNetwork(const Network& network, const Position& position) {
    Accumulator accumulator;
    refreshAccumulator(network, position, accumulator);
    return networkOutput(network, accumulator, position.sideToMove(),
                         countBits(position.occupied()));
}

void AccumulatorStack::reset(const Network& network, const Position& position) {
    network_ = &network;
    top_ = 0;
    refreshAccumulator(network, position, entries_[0].accumulator);
    entries_[0].computed = true;
}

const Accumulator& AccumulatorStack::current() {
    int known = top_;
    while (!entries_[known].computed)
        --known;
    for (int ply = known + 1; ply <= top_; ++ply) {
        const Accumulator& parent = entries_[ply - 1].accumulator;
        Entry& entry = entries_[ply];
        for (const Side view : {WHITE_SIDE, BLACK_SIDE}) {
            applyRowsFastest(parent.values[view], entry.accumulator.values[view],
                             rowChanges(*network_, entry.changes, view));
        }
        entry.computed = true;
    }
    return entries_[top_].accumulator;
}

}  // namespace korvalen::engine::full
