#pragma once
// SHA-256 of a file or of bytes in memory, for naming the network a data file was made with:
// the same digest `sha256sum` prints, so that a network can be told by its file anywhere.
#include <cstddef>
#include <optional>
#include <string>

namespace korvalen::datagen {

// The digest as 64 lower-case hex digits.
std::string sha256Hex(const unsigned char* bytes, std::size_t size);
// The digest of the file's content; nothing when it cannot be read.
std::optional<std::string> sha256OfFile(const std::string& path);

// The short form data files and networks are known by: the digest's first 12 hex digits.
inline std::string shortHash(const std::string& hex) {
    return hex.substr(0, 12);
}

}  // namespace korvalen::datagen
