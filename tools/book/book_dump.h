#pragma once
// Lists the records of a book file readably, one line each. Our own format: the placement as
// in FEN, the side whose piece stands on the origin square (w, b, or - when none), and the move
// text. A Polyglot book: the key in hex, the move as the file writes it, and its weight.
#include <iosfwd>
#include <string>

#include "engine/book/polyglot_book.h"
#include "engine/book/record.h"

namespace korvalen::engine::book {

// The placement field of a FEN; a code that names no piece shows as '?'.
std::string placementText(const BookRecord& record);
// The record's line of the listing.
std::string recordLine(const BookRecord& record);
// A Polyglot entry's line: "463b96181691fc9c e2e4 weight 100".
std::string polyglotLine(const PolyglotEntry& entry);
// Writes the listing of the file to `out`, in the format its first bytes tell (as the engine
// tells it). False, with the reason in `error`, when the file cannot be read, is no regular
// file, is larger than any book of its format (nothing is listed then), or ends inside a
// record (the whole records before it are listed).
bool dumpBook(const std::string& path, std::ostream& out, std::string& error);

}  // namespace korvalen::engine::book
