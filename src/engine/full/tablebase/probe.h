#pragma once
// The true WDL and DTZ values of positions, from the raw tables: the captures of a position
// are searched (a table may hold too low a value where a capture is at least as good as any
// other move), en-passant captures, which the tables know nothing of, among them; a DTZ file
// that holds only the other side to move is read one ply further on.
//
// WDL values, for the side to move: 2 a win, 1 a win that the fifty-move rule turns into a
// draw (cursed), 0 a draw, -1 a loss the rule saves (blessed), -2 a loss, all with the
// half-move clock at 0. DTZ is the number of plies to the next capture or pawn move (or mate)
// with best play, signed as the WDL value, beyond 100 for a cursed win or blessed loss; -1
// for a checkmated side. The position is played on and left as it was.
#include <optional>

#include "engine/full/board/position.h"
#include "engine/full/tablebase/tablebases.h"

namespace korvalen::engine::full {

struct WdlProbe {
    int wdl = 0;
    // A capture or a pawn move is the best move (or the only ones the rules leave).
    bool zeroingIsBest = false;
};

// A capture or a pawn move: the fifty-move count starts again after it.
bool isZeroingMove(const Position& position, CompactMove move);
bool isCheckmate(const Position& position);

// Whether the tables can answer for the position: few enough men and no castling rights.
bool probeable(const Tablebases& tables, const Position& position);
// Nothing when the position is not probeable or a table it needs is missing.
std::optional<WdlProbe> probeWdl(const Tablebases& tables, Position& position);
std::optional<int> probeDtz(const Tablebases& tables, Position& position);

}  // namespace korvalen::engine::full
