/*
 * Turns the embedded bytes into one network, held in a function-local static.
 */
#include "engine/full/nnue/built_in_network.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace korvalen::engine::full {

std::shared_ptr<const Network> builtInNetwork() {
    // Threads that make the first call together wait here while one runs the initialiser.
    static const std::shared_ptr<const Network> network = [] {
        std::string problem;
        std::shared_ptr<const Network> read = readNetwork(builtInNetworkFile(), problem);
        if (!read) {
            // `problem` is a predicate, such as "is not a network file", completing this sentence.
            std::cerr << "korvalen: the built-in network " << problem
                      << "; the program was built with a broken data/network.nnue\n";
            std::exit(1);
        }
        return read;
    }();
    return network;
}

}  // namespace korvalen::engine::full
