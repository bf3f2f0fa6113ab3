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
// network and of the accumulators are 64-byte aligned and a whole number of HIDDEN_STEP long,
// so every chunk of them is aligned.
using Int16Lanes = std::int16_t __attribute__((vector_size(32), may_alias));
using Int32Lanes = std::int32_t __attribute__((vector_size(64)));
constexpr int LANES = 16;
static_assert(HIDDEN_STEP % LANES == 0);

// The rows of one view that are added and taken away: at most three pieces change in a move,
// and every piece when a view is made afresh.
struct RowChanges {
    static constexpr int MOST = 32;
    const std::int16_t* added[MOST];
    const std::int16_t* removed[MOST];
    int addedCount = 0;
    int removedCount = 0;
};

[[gnu::always_inline]] inline const Int16Lanes& lanesAt(const std::int16_t* from) {
    return *reinterpret_cast<const Int16Lanes*>(from);
}

// Rows taken away first: then every sum on the way is the bias and rows of pieces that stand
// together in the parent or in the child.
[[gnu::always_inline]] inline void applyRows(const std::int16_t* parent, std::int16_t* child,
                                             const RowChanges& rows, int width) {
    for (int chunk = 0; chunk < width; chunk += LANES) {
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
// stay below the 32-bit limit for MAX_HIDDEN neurons, and the lanes add up in 64 bits.
[[gnu::always_inline]] inline std::int64_t squaredClippedDot(const std::int16_t* values,
                                                             const std::int16_t* weights,
                                                             int width) {
    const Int16Lanes zero = {};
    const Int16Lanes top = zero + static_cast<std::int16_t>(QA);
    Int32Lanes sums = {};
    for (int chunk = 0; chunk < width; chunk += LANES) {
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

void applyRowsPortable(const std::int16_t* parent, std::int16_t* child, const RowChanges& rows,
                       int width) {
    applyRows(parent, child, rows, width);
}

std::int64_t squaredClippedDotPortable(const std::int16_t* values, const std::int16_t* weights,
                                       int width) {
    return squaredClippedDot(values, weights, width);
}

#ifdef KORVALEN_X86
__attribute__((target("avx2"), flatten)) void applyRowsAvx2(const std::int16_t* parent,
                                                            std::int16_t* child,
                                                            const RowChanges& rows, int width) {
    applyRows(parent, child, rows, width);
}

// With the multiply-add instruction: pairs of products summed into 32-bit lanes.
__attribute__((target("avx2"))) std::int64_t squaredClippedDotAvx2(const std::int16_t* values,
                                                                   const std::int16_t* weights,
                                                                   int width) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi16(QA);
    __m256i sums = _mm256_setzero_si256();
    for (int chunk = 0; chunk < width; chunk += LANES) {
        __m256i clipped = _mm256_load_si256(reinterpret_cast<const __m256i*>(values + chunk));
        clipped = _mm256_min_epi16(_mm256_max_epi16(clipped, zero), top);
        const __m256i weight = _mm256_load_si256(reinterpret_cast<const __m256i*>(weights + chunk));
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

void applyRowsFastest(const std::int16_t* parent, std::int16_t* child, const RowChanges& rows,
                      int width) {
#ifdef KORVALEN_X86
    if (useAvx2) return applyRowsAvx2(parent, child, rows, width);
#endif
    applyRowsPortable(parent, child, rows, width);
}

std::int64_t squaredClippedDotFastest(const std::int16_t* values, const std::int16_t* weights,
                                      int width) {
#ifdef KORVALEN_X86
    if (useAvx2) return squaredClippedDotAvx2(values, weights, width);
#endif
    return squaredClippedDotPortable(values, weights, width);
}

RowChanges rowChanges(const Network& network, const PieceChanges& changes, Side view,
                      const ViewFrame& frame) {
    RowChanges rows;
    for (int i = 0; i < changes.count; ++i) {
        const PieceChange& change = changes.list[i];
        if (change.from != NO_SQ)
            rows.removed[rows.removedCount++] =
                network.inputRow(inputIndex(frame, view, change.piece, change.from));
        if (change.to != NO_SQ)
            rows.added[rows.addedCount++] =
                network.inputRow(inputIndex(frame, view, change.piece, change.to));
    }
    return rows;
}

// The rows of the pieces in `from` that `to` lacks (taken away) and those `to` has more.
RowChanges rowsBetween(const Network& network, const PieceSets& from, const PieceSets& to,
                       Side view, const ViewFrame& frame) {
    RowChanges rows;
    for (int code = 0; code < 2 * PIECE_TYPES; ++code) {
        const auto piece = static_cast<Piece>(code);
        for (Bitboard gone = from[code] & ~to[code]; gone != 0;) {
            const int square = popLowest(gone);
            rows.removed[rows.removedCount++] =
                network.inputRow(inputIndex(frame, view, piece, square));
        }
        for (Bitboard come = to[code] & ~from[code]; come != 0;) {
            const int square = popLowest(come);
            rows.added[rows.addedCount++] =
                network.inputRow(inputIndex(frame, view, piece, square));
        }
    }
    return rows;
}

int kingSquareOf(const PieceSets& pieces, Side side) {
    return lowestSquare(pieces[makePiece(side, KING)]) & 63;
}

void applyChanges(const PieceChanges& changes, PieceSets& pieces) {
    for (int i = 0; i < changes.count; ++i) {
        const PieceChange& change = changes.list[i];
        if (change.from != NO_SQ) pieces[change.piece] &= ~squareBit(change.from);
    }
    for (int i = 0; i < changes.count; ++i) {
        const PieceChange& change = changes.list[i];
        if (change.to != NO_SQ) pieces[change.piece] |= squareBit(change.to);
    }
}

}  // namespace

void allowAvx2(bool allowed) {
#ifdef KORVALEN_X86
    useAvx2 = allowed && HAS_AVX2;
#else
    (void)allowed;
#endif
}

PieceSets pieceSetsOf(const Position& position) {
    PieceSets pieces{};
    for (Bitboard occupied = position.occupied(); occupied != 0;) {
        const int square = popLowest(occupied);
        pieces[position.pieceOn(square)] |= squareBit(square);
    }
    return pieces;
}

void refreshAccumulator(const Network& network, const Position& position, Accumulator& made) {
    const PieceSets pieces = pieceSetsOf(position);
    for (const Side view : {WHITE_SIDE, BLACK_SIDE}) {
        const ViewFrame frame = viewFrame(network.kingBuckets, view, position.kingSquare(view));
        applyRowsFastest(network.inputBiases.data(), made.values[view],
                         rowsBetween(network, PieceSets{}, pieces, view, frame), network.width);
    }
}

int networkOutput(const Network& network, const Accumulator& accumulator, Side toMove, int pieces) {
    const int bucket = outputBucket(pieces);
    const std::int64_t sum = squaredClippedDotFastest(accumulator.values[toMove],
                                                      network.outputRow(bucket, 0), network.width) +
                             squaredClippedDotFastest(accumulator.values[~toMove],
                                                      network.outputRow(bucket, 1), network.width);
    const std::int64_t output = sum / QA + network.outputBiases[bucket];
    return static_cast<int>(output * OUTPUT_SCALE / (QA * QB));
}

int evaluateWithNetwork(const Network& network, const Position& position) {
    Accumulator accumulator;
    refreshAccumulator(network, position, accumulator);
    return networkOutput(network, accumulator, position.sideToMove(),
                         countBits(position.occupied()));
}

void RefreshCache::reset(const Network& network) {
    entries_.resize(std::size_t(2) * network.kingBuckets.count * 2);
    for (Entry& entry : entries_) {
        std::memcpy(entry.values, network.inputBiases.data(), sizeof(std::int16_t) * network.width);
        entry.pieces = {};
    }
}

void RefreshCache::refresh(const Network& network, Side view, const ViewFrame& frame,
                           const PieceSets& pieces, std::int16_t* values) {
    const bool otherWing = (frame.squareFlip & 7) != 0;
    Entry& entry =
        entries_[(std::size_t(view) * network.kingBuckets.count + frame.bucket) * 2 + otherWing];
    applyRowsFastest(entry.values, entry.values,
                     rowsBetween(network, entry.pieces, pieces, view, frame), network.width);
    entry.pieces = pieces;
    std::memcpy(values, entry.values, sizeof(std::int16_t) * network.width);
}

void AccumulatorStack::reset(const Network& network, const Position& position) {
    // Made afresh: a network read later may stand where an earlier one stood.
    cache_.reset(network);
    network_ = &network;
    top_ = 0;
    Entry& root = entries_[0];
    refreshAccumulator(network, position, root.accumulator);
    root.pieces = pieceSetsOf(position);
    for (const Side view : {WHITE_SIDE, BLACK_SIDE})
        root.frames[view] = viewFrame(network.kingBuckets, view, position.kingSquare(view));
    root.computed = true;
}

void AccumulatorStack::computeFromParent(int ply) {
    const Entry& parent = entries_[ply - 1];
    Entry& entry = entries_[ply];
    entry.pieces = parent.pieces;
    applyChanges(entry.changes, entry.pieces);
    for (const Side view : {WHITE_SIDE, BLACK_SIDE}) {
        const ViewFrame frame =
            viewFrame(network_->kingBuckets, view, kingSquareOf(entry.pieces, view));
        entry.frames[view] = frame;
        if (frame == parent.frames[view]) {
            applyRowsFastest(parent.accumulator.values[view], entry.accumulator.values[view],
                             rowChanges(*network_, entry.changes, view, frame), network_->width);
        } else {
            cache_.refresh(*network_, view, frame, entry.pieces, entry.accumulator.values[view]);
        }
    }
    entry.computed = true;
}

const Accumulator& AccumulatorStack::current() {
    int known = top_;
    while (!entries_[known].computed)
        --known;
    for (int ply = known + 1; ply <= top_; ++ply)
        computeFromParent(ply);
    return entries_[top_].accumulator;
}

}  // namespace korvalen::engine::full
