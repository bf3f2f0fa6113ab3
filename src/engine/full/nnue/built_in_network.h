#pragma once
// The network built into the program: the build copies data/network.nnue into a generated
// source (cmake/embed_file.cmake), so that the program carries it on every platform.
#include <memory>
#include <span>

#include "engine/full/nnue/network.h"

namespace korvalen::engine::full {

// The bytes of the file, from the generated source.
std::span<const unsigned char> builtInNetworkFile();
// The network, read and checked on first use and shared by every caller, which it never
// changes. One that does not read is a broken build: the program says so on standard error and
// ends with status 1 rather than play with a network of zeros. Programs ask for it first thing,
// so that such a build stops at start-up.
std::shared_ptr<const Network> builtInNetwork();

}  // namespace korvalen::engine::full
