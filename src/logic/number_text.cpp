#include "logic/number_text.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "logic/saturating.h"

namespace korvalen::logic {

namespace {

constexpr std::uint64_t MOST = std::numeric_limits<std::uint64_t>::max();
// The largest magnitude of a positive signed 64-bit number.
constexpr auto LARGEST = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits and sign of a number, its size held as an unsigned magnitude that stops at MOST.
struct Scanned {
    bool negative = false;
    std::uint64_t magnitude = 0;
    std::string_view fraction;  // the digits after a decimal point
};

// Reads an optional minus sign and one or more digits, then, when `fractions` allows it, a point
// and one or more digits; nothing unless that is the whole text.
std::optional<Scanned> scan(std::string_view text, bool fractions) {
    Scanned number;
    const char* at = text.data();
    const char* end = at + text.size();
    number.negative = at != end && *at == '-';
    if (number.negative) ++at;
    if (at == end || !isDigit(*at)) return std::nullopt;
    auto [stop, error] = std::from_chars(at, end, number.magnitude);
    if (error == std::errc::result_out_of_range) number.magnitude = MOST;
    if (stop == end) return number;
    if (!fractions || *stop != '.') return std::nullopt;
    number.fraction = std::string_view(stop + 1, static_cast<std::size_t>(end - stop - 1));
    if (number.fraction.empty() ||
        !std::all_of(number.fraction.begin(), number.fraction.end(), isDigit))
        return std::nullopt;
    return number;
}

// The signed value, held at the ends of the signed 64 bits.
std::int64_t toSigned(bool negative, std::uint64_t magnitude) {
    if (magnitude > LARGEST) {
        return negative ? std::numeric_limits<std::int64_t>::min()
                        : std::numeric_limits<std::int64_t>::max();
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
}

}  // namespace

std::optional<std::int64_t> readNumber(std::string_view text, NumberRange range) {
    std::optional<Scanned> number = scan(text, false);
    if (!number) return std::nullopt;
    const std::int64_t value = toSigned(number->negative, number->magnitude);
    // Beyond the signed 64 bits no range reaches.
    if (number->magnitude > LARGEST || value < range.min || value > range.max) return std::nullopt;
    return value;
}

std::optional<std::int64_t> readDecimal(std::string_view text, std::int64_t unit,
                                        NumberRange range) {
    std::optional<Scanned> number = scan(text, true);
    if (!number) return std::nullopt;
    std::uint64_t magnitude =
        saturatingMultiply(number->magnitude, static_cast<std::uint64_t>(unit));
    // Each digit of the fraction is worth a tenth of the one before; those below 1 are cut.
    std::uint64_t place = static_cast<std::uint64_t>(unit);
    for (char digit : number->fraction) {
        place /= 10;
        if (place == 0) break;
        magnitude = saturatingAdd(magnitude, static_cast<std::uint64_t>(digit - '0') * place);
    }
    return std::clamp(toSigned(number->negative, magnitude), range.min, range.max);
}

}  // namespace korvalen::logic
