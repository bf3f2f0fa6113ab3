#pragma once
// The sentences that tell a front end's user what became of their input: a value refused, or
// held within the range it must lie in, and the input itself written back in them with its
// control bytes escaped, so that a NUL or an escape sequence sent to the engine never comes back
// raw.
#include <cstdint>
#include <string>
#include <string_view>

namespace korvalen::app {

// The text with every control byte (below a blank, and DEL) written as \xNN.
std::string printable(std::string_view text);

// "a number from 1 to 1024"
std::string numberRange(std::int64_t min, std::int64_t max);
// refused Hash value "lots": a number from 1 to 1024
std::string refusedValue(std::string_view name, std::string_view value, std::string_view taken);
// Hash value 0 held at 1: a number from 1 to 1024
std::string heldValue(std::string_view name, std::string_view value, std::int64_t held,
                      std::string_view taken);

}  // namespace korvalen::app
