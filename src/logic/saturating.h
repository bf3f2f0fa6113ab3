#pragma once
// Whole-number arithmetic that stops at the ends of its type instead of overflowing, for sums
// and products of numbers that come from outside (front ends, files) and may be as large as
// their type allows.
#include <concepts>
#include <limits>

namespace korvalen::logic {

template <std::integral Number>
constexpr Number saturatingAdd(Number a, Number b) {
    Number sum;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b < 0 ? std::numeric_limits<Number>::min() : std::numeric_limits<Number>::max();
}

template <std::integral Number>
constexpr Number saturatingSubtract(Number a, Number b) {
    Number difference;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b > 0 ? std::numeric_limits<Number>::min() : std::numeric_limits<Number>::max();
}

template <std::integral Number>
constexpr Number saturatingMultiply(Number a, Number b) {
    Number product;
    if (!__builtin_mul_overflow(a, b, &product)) return product;
    return (a < 0) != (b < 0) ? std::numeric_limits<Number>::min()
                              : std::numeric_limits<Number>::max();
}

}  // namespace korvalen::logic
