#pragma once
// The bench: a fixed set of positions that both searches search without the book. The total node
// count to a fixed depth is a search's signature; it changes only when what the search does
// changes, so the bench tool prints it and a test holds it to the recorded figure.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/full/nnue/built_in_network.h"
#include "engine/search_limits.h"
#include "play/cpu_player.h"

namespace korvalen::play {

// The depth of the full search's signature, as tools/bench/signatures.txt records it.
inline constexpr int FULL_BENCH_DEPTH = 13;

struct BenchPosition {
    const char* name;
    const char* fen;
};

// The six perft positions and two quiet middlegames, in the order the bench searches them.
std::span<const BenchPosition> benchPositions();

// What the search of one position found.
struct BenchOutcome {
    std::uint64_t nodes = 0;
    double seconds = 0;
    std::string bestMove;  // protocol text, "none" without a legal move
    int depth = 0;         // of the last finished iteration
};

struct BenchRun {
    std::vector<BenchOutcome> outcomes;  // one a position, in the order of benchPositions()
    std::uint64_t totalNodes = 0;        // the signature, for a run to a fixed depth
    double totalSeconds = 0;
    int totalDepth = 0;
};

// Called as each position is done, so that a caller can show the run as it goes.
using BenchProgress = std::function<void(const BenchPosition&, const BenchOutcome&)>;

// How the full search is set up for the bench.
struct BenchSetup {
    int threads = 1;
    // nullptr: the hand-written evaluation.
    std::shared_ptr<const engine::full::Network> network = engine::full::builtInNetwork();
};

// Searches every bench position with a fresh engine player of this kind under these limits.
BenchRun runBench(SearchKind kind, const engine::SearchLimits& limits,
                  const BenchProgress& progress = {}, const BenchSetup& setup = {});

// The total nodes of a run to this depth.
std::uint64_t benchSignature(SearchKind kind, int depth);

}  // namespace korvalen::play
