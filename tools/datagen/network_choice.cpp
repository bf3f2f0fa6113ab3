/*
 * Points the full search at the built-in network or at one loaded from a file, and reports its
 * name and short hash.
 */
#include "network_choice.h"

#include <span>

#include "engine/full/nnue/network.h"
#include "sha256.h"

namespace korvalen::datagen {

std::optional<NetworkInUse> useNetwork(const std::string& path, std::string& problem) {
    namespace full = engine::full;
    if (path.empty()) {
        const std::span<const unsigned char> file = full::embeddedNetworkFile();
        full::setActiveNetwork(&full::embeddedNetwork());
        return NetworkInUse{"built-in", shortHash(sha256Hex(file.data(), file.size()))};
    }
    std::unique_ptr<full::Network> network = full::loadNetworkFile(path, problem);
    const std::optional<std::string> hash = sha256OfFile(path);
    // A file that loads but cannot be hashed is refused too, before the active network changes; a
    // message from loadNetworkFile is kept.
    if (!network || !hash) {
        if (problem.empty()) problem = "cannot be read";
        return std::nullopt;
    }
    full::setActiveNetwork(full::keepNetwork(std::move(network)));
    return NetworkInUse{path, shortHash(*hash)};
}

}  // namespace korvalen::datagen
