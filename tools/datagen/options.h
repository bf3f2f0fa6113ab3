#pragma once
// The command line of korvalen-datagen.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "self_play.h"
#include "starts.h"

namespace korvalen::datagen {

struct Options {
    std::string out;       // the file to write, unless the store is
    bool store = false;    // a new file in the store
    std::string storeDir;  // the store's folder given on the command line
    std::string openings;  // an EPD file of openings
    std::string book;      // the book of the book starts; the program's own when empty
    std::string network;   // a network file; the built-in network when empty
    std::string syzygy;    // the folders of Syzygy tables that adjudicate; none when empty
    std::string buildId;   // the build named in the manifest; this program's when empty
    std::uint64_t games = 0;
    std::uint64_t positions = 0;
    int threads = 1;
    std::uint64_t seed = 1;
    std::size_t hashMegabytes = 2;
    std::size_t filterMegabytes = 1024;
    bool append = false;
    SelfPlaySettings play;
    StartSettings starts;
};

// The usage text, ending in a line end.
const char* usageText();
// The usage text and a line on each option, with its default.
std::string helpText();
// The options of the command line; nothing for a command line that is none, with `problem`
// saying what is wrong when a single option is.
std::optional<Options> parseOptions(int argc, char** argv, std::string& problem);

}  // namespace korvalen::datagen
