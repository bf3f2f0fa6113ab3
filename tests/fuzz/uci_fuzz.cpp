// The UCI driver over a whole command sequence: each input is the standard input of one
// session, the engine's answers go to a buffer.
#include <sstream>

#include "app/input_reader.h"
#include "app/protocol/uci_driver.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalen;
    app::InputReader input(fuzz::textOf(data, size));
    std::ostringstream out;
    app::runUci(input, out, fuzz::fuzzCaps());
    return 0;
}
