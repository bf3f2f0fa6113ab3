#pragma once
// SHA-256 (FIPS 180-4), by which a network is named: the digest of its file is the one that
// `sha256sum` prints, so that a user can tell which file the engine plays with.
#include <array>
#include <span>
#include <string>

namespace korvalen::engine::full {

using Sha256Digest = std::array<unsigned char, 32>;

Sha256Digest sha256(std::span<const unsigned char> bytes);
// The digest in lower-case hexadecimal, 64 digits.
std::string hexDigits(const Sha256Digest& digest);

}  // namespace korvalen::engine::full
