#pragma once
// Lists the records of a book file readably, one line each: the placement as in FEN, the side
// whose piece stands on the origin square (w, b, or - when none), and the move text.
#include <iosfwd>
#include <string>

#include "engine/book/record.h"

namespace korvalen::engine::book {

// The placement field of a FEN; a code that names no piece shows as '?'.
std::string placementText(const BookRecord& record);
// The record's line of the listing.
std::string recordLine(const BookRecord& record);
// Writes the listing of the file to `out`; false, with the reason in `error`, when the file
// cannot be read or ends inside a record (the whole records before it are listed).
bool dumpBook(const std::string& path, std::ostream& out, std::string& error);

}  // namespace korvalen::engine::book
