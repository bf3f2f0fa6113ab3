/*
 * Expands the parameter list into variables and a table of their addresses in a tuning build, so
 * that values can be changed by name; otherwise the parameters are constants and both functions
 * offer nothing.
 */
#include "engine/full/search/search_parameters.h"

#include <algorithm>
#include <array>

namespace korvalen::engine::full {

#ifdef KORVALEN_TUNING

#define KORVALEN_DEFINE_PARAMETER(NAME, VALUE, MIN, MAX, STEP) int NAME = VALUE;
KORVALEN_SEARCH_PARAMETERS(KORVALEN_DEFINE_PARAMETER)
#undef KORVALEN_DEFINE_PARAMETER

namespace {

struct Tunable {
    SearchParameter parameter;
    int* value;
};

// The name views a string literal, so it stays valid for the whole run.
#define KORVALEN_LIST_PARAMETER(NAME, VALUE, MIN, MAX, STEP) \
    Tunable{{#NAME, VALUE, MIN, MAX}, &NAME},
const Tunable TUNABLES[] = {KORVALEN_SEARCH_PARAMETERS(KORVALEN_LIST_PARAMETER)};
#undef KORVALEN_LIST_PARAMETER

// The returned span needs the descriptors side by side, without the pointers between them.
const auto PARAMETERS = [] {
    std::array<SearchParameter, std::size(TUNABLES)> made{};
    for (std::size_t i = 0; i < made.size(); ++i)
        made[i] = TUNABLES[i].parameter;
    return made;
}();

}  // namespace

std::span<const SearchParameter> tunableSearchParameters() {
    return PARAMETERS;
}

// An out-of-range value still succeeds: 9 for LMR_MOVES stores 4 and returns true.
bool setSearchParameter(std::string_view name, int value) {
    for (const Tunable& tunable : TUNABLES) {
        if (tunable.parameter.name != name) continue;
        *tunable.value = std::clamp(value, tunable.parameter.min, tunable.parameter.max);
        return true;
    }
    return false;
}

#else

std::span<const SearchParameter> tunableSearchParameters() {
    return {};
}

bool setSearchParameter(std::string_view, int) {
    return false;
}

#endif

}  // namespace korvalen::engine::full
