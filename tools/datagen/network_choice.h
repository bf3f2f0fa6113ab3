#pragma once
// The network the games are played with: the one built in, or one read from a file, so that
// data can be made with a new network before it is built in. Known in the store by the short
// hash of its file.
#include <optional>
#include <string>

namespace korvalen::datagen {

struct NetworkInUse {
    std::string name;       // "built-in" or the file's path
    std::string shortHash;  // of the network file's bytes
};

// Makes the full search evaluate with the network of the file (the built-in one for an empty
// path); nothing, with `problem` saying why, when the file cannot be used.
std::optional<NetworkInUse> useNetwork(const std::string& path, std::string& problem);

}  // namespace korvalen::datagen
