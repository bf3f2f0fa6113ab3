// The XBoard driver of version 2 over a whole command sequence, from the line after protover:
// each input is the standard input of one session, the engine's answers go to a buffer.
#include <sstream>

#include "app/input_reader.h"
#include "app/protocol/xboard2_driver.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalen;
    app::InputReader input(fuzz::textOf(data, size));
    std::ostringstream out;
    app::runXBoard2(input, out, fuzz::fuzzCaps());
    return 0;
}
