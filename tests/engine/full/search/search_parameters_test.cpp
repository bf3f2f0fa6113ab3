// The search's margins and reductions: constants in the normal program, options that hold
// their values within range in a tuning build.
#include "engine/full/search/search_parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace korvalen::engine::full {
namespace {

#ifdef KORVALEN_TUNING

TEST(SearchParametersTest, ATuningBuildListsEveryParameterAtItsValueWithinItsRange) {
    std::size_t listed = 0;
// Entry number `listed` of the table is matched to the macro's entry at the same place, so both
// must keep one order. NAME is read as the parameter's current value, which must still be its
// default here.
#define KORVALEN_CHECK_PARAMETER(NAME, VALUE, MIN, MAX, STEP)        \
    EXPECT_EQ(tunableSearchParameters()[listed].name, #NAME);        \
    EXPECT_EQ(tunableSearchParameters()[listed].defaultValue, NAME); \
    EXPECT_TRUE(MIN <= VALUE && VALUE <= MAX && STEP > 0) << #NAME;  \
    ++listed;
    KORVALEN_SEARCH_PARAMETERS(KORVALEN_CHECK_PARAMETER)
#undef KORVALEN_CHECK_PARAMETER
    EXPECT_EQ(tunableSearchParameters().size(), listed);
}

TEST(SearchParametersTest, SettingHoldsTheValueWithinTheRange) {
    const std::string name = "REVERSE_FUTILITY_MARGIN";
    const auto parameters = tunableSearchParameters();
    const auto found =
        std::find_if(parameters.begin(), parameters.end(),
                     [&](const SearchParameter& entry) { return entry.name == name; });
    ASSERT_NE(found, parameters.end());
    const SearchParameter margin = *found;
    struct Case {
        int asked;
        int held;
    };
    // Were the range 20 to 200, these would ask for 21, 300 and -80 and expect 21, 200 and 20. The
    // first case needs max above min.
    for (const Case& c : {Case{margin.min + 1, margin.min + 1}, Case{margin.max + 100, margin.max},
                          Case{margin.min - 100, margin.min}}) {
        // A value out of range is clamped and still reported as set; false is for an unknown name.
        ASSERT_TRUE(setSearchParameter(name, c.asked));
        EXPECT_EQ(REVERSE_FUTILITY_MARGIN, c.held) << c.asked;
    }
    EXPECT_FALSE(setSearchParameter("NO_SUCH_MARGIN", 1));
    // The last case left the margin at its minimum, and the value outlives this test.
    setSearchParameter(name, margin.defaultValue);
}

#else

TEST(SearchParametersTest, TheNormalProgramOffersNoneAndKeepsItsConstants) {
    EXPECT_TRUE(tunableSearchParameters().empty());
    // Even a real parameter's name is refused here.
    EXPECT_FALSE(setSearchParameter("REVERSE_FUTILITY_MARGIN", 100));
    // Compiles only while the margin is a constant expression.
    static_assert(REVERSE_FUTILITY_MARGIN > 0, "a compile-time constant");
}

#endif

}  // namespace
}  // namespace korvalen::engine::full
