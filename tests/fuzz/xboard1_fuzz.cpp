// The first version of the XBoard driver over a whole token sequence (protover in it hands over
// to version 2): each input is the standard input of one session, the answers go to a buffer.
#include <sstream>

#include "app/input_reader.h"
#include "app/protocol/xboard_driver.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvalen;
    app::InputReader input(fuzz::textOf(data, size));
    std::ostringstream out;
    // Its games are searched by the engine player, which has a depth limit and a clock but no
    // node limit: two plies keep a game short. Version 2 searches within the node limit.
    app::SearchCaps caps = fuzz::fuzzCaps();
    caps.maxDepth = 2;
    app::XBoardDriver driver(input, out, caps);
    driver.run();
    return 0;
}
