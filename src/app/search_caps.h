#pragma once
// What every search of the program may do at most, whatever a front end asks for. The shipped
// program searches to the engine's own depth limit; the test build of the program thinks only
// a few plies, so that whole games in black-box tests take moments, and a harness that drives
// a session with arbitrary input may bound the nodes and the table as well.
#include <algorithm>
#include <cstdint>

#include "engine/classic/search.h"

namespace korvalen::app {

struct SearchCaps {
    int maxDepth = engine::DEFAULT_MAX_DEPTH;
    std::uint64_t maxNodes = 0;  // 0: no cap
    // The largest table a front end may ask for (the Hash option), in megabytes; 0: no cap.
    std::int64_t maxTableMegabytes = 0;

    // The limits, held within the caps.
    engine::SearchLimits applyTo(engine::SearchLimits limits) const {
        limits.maxDepth = std::min(limits.maxDepth, maxDepth);
        if (maxNodes != 0 && (limits.maxNodes == 0 || limits.maxNodes > maxNodes))
            limits.maxNodes = maxNodes;
        return limits;
    }
};

}  // namespace korvalen::app
