// The book loader over any bytes as a book file, and the engine's probe of what it loaded: an
// engine session plays from the initial position with the book on, so that book moves that do
// not fit are met.
#include <sstream>

#include "app/input_reader.h"
#include "app/protocol/uci_driver.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalen;
    fuzz::MemoryFile book(data, size);
    app::InputReader input("uci\nsetoption name BookFile value " + book.path() +
                           "\nposition startpos\ngo depth 1\n"
                           "position startpos moves e2e4\ngo depth 1\n"
                           "position startpos moves d2d4 d7d5\ngo depth 1\n");
    std::ostringstream out;
    app::runUci(input, out, fuzz::fuzzCaps());
    return 0;
}
