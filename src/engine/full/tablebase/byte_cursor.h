#pragma once
// Reads a file's little-endian numbers in order and never past its end: a read beyond it gives
// zero and marks the cursor as overrun, which the reader asks once it has read a part.
#include <cstddef>
#include <cstdint>

namespace korvalen::engine::full {

class ByteCursor {
public:
    ByteCursor(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    std::uint8_t u8() { return static_cast<std::uint8_t>(take(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(take(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(take(4)); }
    // The bytes from here on, `count` of them skipped; nullptr when they pass the end.
    const unsigned char* skip(std::uint64_t count) {
        if (overrun_ || count > size_ - at_) {
            overrun_ = true;
            return nullptr;
        }
        const unsigned char* here = bytes_ + at_;
        at_ += static_cast<std::size_t>(count);
        return here;
    }
    // Skips to the next offset that is a multiple of `step` (a power of two).
    void align(std::size_t step) { skip((step - at_ % step) % step); }

    std::size_t offset() const { return at_; }
    bool overrun() const { return overrun_; }

private:
    std::uint64_t take(int count) {
        const unsigned char* here = skip(static_cast<std::uint64_t>(count));
        std::uint64_t value = 0;
        for (int i = 0; here != nullptr && i < count; ++i)
            value |= static_cast<std::uint64_t>(here[i]) << (8 * i);
        return value;
    }

    const unsigned char* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool overrun_ = false;
};

}  // namespace korvalen::engine::full
