#pragma once
// Numbers written as text, as FEN, the front ends and the tools' command lines write them:
// decimal digits with an optional minus sign, filling the whole text (no blanks, no plus sign).
// Nothing here overflows: a number with too many digits is as far out as its sign says.
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvalen::logic {

struct NumberRange {
    std::int64_t min;
    std::int64_t max;
};

// A whole number within the range; nothing for a text that is no whole number or a number
// outside the range.
std::optional<std::int64_t> readNumber(std::string_view text, NumberRange range);

// A number that may have a fraction ("12", "-3", "0.75"), times `unit` (a power of ten) and cut
// toward zero: "0.75" in thousandths is 750, and with `unit` 1 the fraction is dropped. A value
// outside the range is brought to the nearer end of it; nothing for a text that is no number.
std::optional<std::int64_t> readDecimal(std::string_view text, std::int64_t unit,
                                        NumberRange range);

}  // namespace korvalen::logic
