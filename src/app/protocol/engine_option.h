#pragma once
// An option of the engine as the protocols offer it to a front end: its name, its type, its
// default and range or choices, and what setting it does. The session declares each option
// once; each protocol writes the declarations in its own words.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvalen::app {

// A file is a string that names a file: XBoard front ends offer a file dialog for it, UCI ones
// take it as a string.
enum class OptionType { Check, Spin, Combo, String, File, Button };

// A value read for an option: `check` for a check, `spin` for a spin, `text` for a combo (the
// choice as declared), a string and a file.
struct OptionValue {
    bool check = false;
    std::int64_t spin = 0;
    std::string text;
};

struct EngineOption {
    std::string name;
    OptionType type;
    std::string defaultValue;  // as the option line writes it
    std::int64_t min = 0;      // spin only
    std::int64_t max = 0;
    std::vector<std::string> choices;  // combo only
    std::function<void(const OptionValue&)> apply;
};

}  // namespace korvalen::app
