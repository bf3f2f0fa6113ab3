#pragma once
// How a search uses the Syzygy tables: which tables, from what remaining depth and up to how
// many men it probes inside its tree, and whether it keeps to the fifty-move rule (a cursed win
// is then a draw).
#include <memory>

#include "engine/full/tablebase/material.h"
#include "engine/full/tablebase/tablebases.h"

namespace korvalen::engine::full {

inline constexpr int DEFAULT_PROBE_DEPTH = 1;
inline constexpr int MOST_PROBE_DEPTH = 100;

struct TablebaseSettings {
    // None, or none found: the search probes nothing and searches as it always did.
    std::shared_ptr<const Tablebases> tables;
    int probeDepth = DEFAULT_PROBE_DEPTH;
    // Positions of more men are never probed; 0 probes none.
    int probeLimit = MOST_TABLE_MEN;
    bool fiftyMoveRule = true;

    bool any() const { return tables && tables->tables() > 0; }
};

}  // namespace korvalen::engine::full
