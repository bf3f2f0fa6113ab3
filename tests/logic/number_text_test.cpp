// Numbers read from text: whole numbers checked against a range, decimals scaled and held
// inside one, and no overflow whatever the digits.
#include "logic/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace korvalen::logic {
namespace {

constexpr std::int64_t LOWEST = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t HIGHEST = std::numeric_limits<std::int64_t>::max();

struct Case {
    const char* text;
    std::optional<std::int64_t> value;
};

TEST(NumberText, WholeNumbersInRangeOrNothing) {
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"100000", 100000},
        {"-7", -7},
        {"007", 7},
        {"100001", std::nullopt},  // above the range
        {"-8", std::nullopt},      // below it
        {"99999999999999999999999", std::nullopt},
        {"-99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5x", std::nullopt},
        {"1.5", std::nullopt},  // whole numbers only
        {"x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readNumber(c.text, {-7, 100000}), c.value) << c.text;
    EXPECT_EQ(readNumber("9223372036854775807", {LOWEST, HIGHEST}), HIGHEST);
    EXPECT_EQ(readNumber("9223372036854775808", {LOWEST, HIGHEST}), std::nullopt);
}

TEST(NumberText, DecimalsAreScaledCutAndHeldInTheRange) {
    struct ScaledCase {
        const char* text;
        std::int64_t unit;
        std::optional<std::int64_t> value;
    };
    const ScaledCase cases[] = {
        {"12", 1000, 12000},
        {"0.75", 1000, 750},
        {"0.7505", 1000, 750},  // below a thousandth: cut
        {"1.25", 1, 1},         // a whole unit drops the fraction
        {"-3.5", 10, -35},
        {"-0.25", 1, 0},
        {"2", 60000, 120000},
        {"1e3", 1, std::nullopt},
        {"1.", 1, std::nullopt},
        {".5", 1, std::nullopt},
        {"1.x", 1, std::nullopt},
        {"1.2.3", 1, std::nullopt},
        {"", 1, std::nullopt},
        // Beyond the range, however far: the nearer end.
        {"5000", 1000, 1000000},
        {"-5000", 1000, -1000000},
        {"99999999999999999999999", 1, 1000000},
        {"-99999999999999999999999.9", 1000, -1000000},
        {"18446744073709551615", 1000, 1000000},
    };
    for (const ScaledCase& c : cases)
        EXPECT_EQ(readDecimal(c.text, c.unit, {-1000000, 1000000}), c.value) << c.text;
    EXPECT_EQ(readDecimal("99999999999999999999999", 1, {LOWEST, HIGHEST}), HIGHEST);
    EXPECT_EQ(readDecimal("-99999999999999999999999", 1, {LOWEST, HIGHEST}), LOWEST);
}

}  // namespace
}  // namespace korvalen::logic
