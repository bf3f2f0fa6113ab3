#pragma once
// The parameters of the win/draw/loss model (wdl_model.h), fitted by tools/wdl/fit_wdl.py to the
// results of 1000000 self-play positions; the script writes this file.

namespace korvalen::engine::full {

// a(t) and b(t), cubic in t = material / 78, lowest power first.
inline constexpr double WDL_MIDPOINT[4] = {540.691, -2075.79, 3064.19, -1459.66};
inline constexpr double WDL_SPREAD[4] = {216.524, -680.228, 1188.33, -572.226};

}  // namespace korvalen::engine::full
