// The Polyglot import of the book tool over any bytes as a Polyglot book: the file is read or
// refused, and a short walk from the initial position follows its moves, legal or not.
#include <string>

#include "book_import.h"
#include "engine/book/polyglot_book.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalen;
    fuzz::MemoryFile file(data, size);
    engine::book::PolyglotBook polyglot;
    std::string error;
    if (!polyglot.read(file.path(), error)) {
        if (error.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    engine::book::ImportSettings settings;
    settings.depth = 6;
    settings.sharePercent = 10;
    engine::book::importPolyglot(polyglot, settings);
    return 0;
}
