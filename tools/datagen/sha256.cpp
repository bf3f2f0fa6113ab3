/*
 * Computes SHA-256 over bytes that arrive in pieces of any size. The bytes gather in a 64-byte
 * block, and each full block is folded into the eight-word state; at the end come the padding, the
 * length and the printing of the state. An object serves one digest: hex feeds the padding through
 * add, so it must come last and only once.
 */
#include "sha256.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace korvalen::datagen {

namespace {

constexpr std::array<std::uint32_t, 64> ROUND_CONSTANTS = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// The count must lie from 1 to 31; at 0 the left shift would be by 32, which is undefined.
constexpr std::uint32_t rotateRight(std::uint32_t value, int bits) {
    return (value >> bits) | (value << (32 - bits));
}

// The digest taken a 64-byte block at a time; the tail and the length padding at the end.
class Sha256 {
public:
    void add(const unsigned char* bytes, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            block_[filled_++] = bytes[i];
            if (filled_ == block_.size()) compressBlock();
        }
        length_ += size;
    }

    std::string hex() {
        // Taken before the padding, because add counts those bytes in length_ too.
        const std::uint64_t bits = length_ * 8;
        const unsigned char marker = 0x80;
        add(&marker, 1);
        const unsigned char zero = 0;
        // Leaves the last 8 bytes of a block for the length. Three input bytes and the marker get
        // 52 zeros; after 60 input bytes the marker is byte 61, so the zeros finish that block and
        // go on to 56 in a new one.
        while (filled_ != 56)
            add(&zero, 1);
        // Highest byte first. The eighth byte fills the block, so its add compresses it and state_
        // is final.
        for (int shift = 56; shift >= 0; shift -= 8) {
            const auto byte = static_cast<unsigned char>(bits >> shift);
            add(&byte, 1);
        }
        std::string text;
        for (const std::uint32_t word : state_) {
            char digits[9];
            std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(word));
            text += digits;
        }
        return text;
    }

private:
    void compressBlock() {
        std::array<std::uint32_t, 64> schedule{};
        // Reads the block as big-endian words. Widening to 32 bits before the shift keeps a byte
        // of 0x80 or more out of the sign bit of an int.
        for (int i = 0; i < 16; ++i)
            schedule[i] = std::uint32_t{block_[4 * i]} << 24 |
                          std::uint32_t{block_[4 * i + 1]} << 16 |
                          std::uint32_t{block_[4 * i + 2]} << 8 | std::uint32_t{block_[4 * i + 3]};
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t w15 = schedule[i - 15];
            const std::uint32_t w2 = schedule[i - 2];
            const std::uint32_t s0 = rotateRight(w15, 7) ^ rotateRight(w15, 18) ^ (w15 >> 3);
            const std::uint32_t s1 = rotateRight(w2, 17) ^ rotateRight(w2, 19) ^ (w2 >> 10);
            schedule[i] = schedule[i - 16] + s0 + schedule[i - 7] + s1;
        }
        std::array<std::uint32_t, 8> v = state_;
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t s1 =
                rotateRight(v[4], 6) ^ rotateRight(v[4], 11) ^ rotateRight(v[4], 25);
            const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
            // The unsigned sums wrap modulo 2^32, as the digest requires.
            const std::uint32_t t1 = v[7] + s1 + choice + ROUND_CONSTANTS[i] + schedule[i];
            const std::uint32_t s0 =
                rotateRight(v[0], 2) ^ rotateRight(v[0], 13) ^ rotateRight(v[0], 22);
            const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const std::uint32_t t2 = s0 + majority;
            // The right side is built from the old values before the assignment, so no element
            // sees a new one.
            v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        for (int i = 0; i < 8; ++i)
            state_[i] += v[i];
        filled_ = 0;
    }

    std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<unsigned char, 64> block_{};
    std::size_t filled_ = 0;
    std::uint64_t length_ = 0;
};

struct FileCloser {
    // unique_ptr calls this only for a non-null pointer, so a failed fopen never reaches fclose.
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::string sha256Hex(const unsigned char* bytes, std::size_t size) {
    Sha256 digest;
    digest.add(bytes, size);
    return digest.hex();
}

std::optional<std::string> sha256OfFile(const std::string& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    Sha256 digest;
    std::array<unsigned char, 1 << 16> chunk;
    std::size_t read = 0;
    while ((read = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0)
        digest.add(chunk.data(), read);
    // fread returns 0 at the end and on an error alike; without this check a partly read file
    // would get the digest of its first bytes.
    if (std::ferror(file.get())) return std::nullopt;
    return digest.hex();
}

}  // namespace korvalen::datagen
