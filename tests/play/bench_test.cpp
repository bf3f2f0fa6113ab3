// The bench signatures recorded beside the bench tool: both searches must still need exactly the
// recorded nodes for the bench positions at the recorded depths. The figures are deterministic,
// so any difference is a change of what the search does.
#include "play/bench.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace {

using korvalen::play::benchSignature;
using korvalen::play::SearchKind;

constexpr const char* SIGNATURE_FILE = KORVALEN_SOURCE_DIR "/tools/bench/signatures.txt";

struct Signature {
    int depth = 0;
    std::uint64_t nodes = 0;
};

// The records by search name; lines starting with # are comments.
std::map<std::string, Signature> readSignatures() {
    std::map<std::string, Signature> signatures;
    std::ifstream file(SIGNATURE_FILE);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string search;
        Signature signature;
        if (fields >> search >> signature.depth >> signature.nodes)
            signatures[search] = signature;
        else
            ADD_FAILURE() << SIGNATURE_FILE << ": unreadable line \"" << line << "\"";
    }
    return signatures;
}

std::optional<Signature> recorded(const std::string& search) {
    const std::map<std::string, Signature> signatures = readSignatures();
    const auto found = signatures.find(search);
    if (found == signatures.end()) return std::nullopt;
    return found->second;
}

TEST(BenchSignature, ClassicSearchNeverChanges) {
    const std::optional<Signature> record = recorded("classic");
    ASSERT_TRUE(record) << SIGNATURE_FILE << " has no line for the classic search";
    EXPECT_EQ(benchSignature(SearchKind::Classic, record->depth), record->nodes)
        << "The classic search has changed: its bench signature at depth " << record->depth
        << " is fixed and must never change. Undo the change of the classic search; do not "
           "edit the classic figure in tools/bench/signatures.txt.";
}

TEST(BenchSignature, FullSearchMatchesItsRecord) {
    const std::optional<Signature> record = recorded("full");
    ASSERT_TRUE(record) << SIGNATURE_FILE << " has no line for the full search";
    const std::uint64_t nodes = benchSignature(SearchKind::Full, record->depth);
    EXPECT_EQ(nodes, record->nodes)
        << "The full search's bench signature at depth " << record->depth << " is now " << nodes
        << ". If the change of the search is meant, record the new figure in "
           "tools/bench/signatures.txt in the same commit, with the self-play SPRT that "
           "justifies it; otherwise find what changed the search.";
}

}  // namespace
