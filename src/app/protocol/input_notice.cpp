/*
 * Joins fixed words with the caller's pieces into one sentence: name and value pass through
 * printable first, while `taken` goes in unescaped.
 */
#include "app/protocol/input_notice.h"

#include <cstdio>

namespace korvalen::app {

std::string printable(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would compare below 0x20 and be escaped;
        // unsigned, they pass unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
            continue;
        }
        // Backslash, x, two hex digits and the closing NUL: byte 0x1b becomes \x1b.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        shown += escaped;
    }
    return shown;
}

std::string numberRange(std::int64_t min, std::int64_t max) {
    return "a number from " + std::to_string(min) + " to " + std::to_string(max);
}

std::string refusedValue(std::string_view name, std::string_view value, std::string_view taken) {
    return "refused " + printable(name) + " value \"" + printable(value) +
           "\": " + std::string(taken);
}

// Nothing is clamped here: `held` is printed as the caller worked it out.
std::string heldValue(std::string_view name, std::string_view value, std::int64_t held,
                      std::string_view taken) {
    return printable(name) + " value " + printable(value) + " held at " + std::to_string(held) +
           ": " + std::string(taken);
}

}  // namespace korvalen::app
