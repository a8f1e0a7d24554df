/*
 * Pins the static helpers of U through inputs and expected results: number and time text,
 * positions read from JSON, damping, random draws, colours and angles. The table loops print the
 * failing input after a mismatch. Malformed positions and colours must yield a fixed fallback
 * value, not an exception.
 */
#include "game/core/u.h"

#include <gtest/gtest.h>

namespace {

using engine::json;
using game::U;

const std::string NB = "\u202F";

// Rounding comes before grouping, so 999999.5 becomes 1000000 and gains a second separator. A
// value that rounds to zero loses its sign: -0.4 gives 0, while -0.5 gives -1.
TEST(FormatNumber, groups_thousands_with_a_narrow_space_and_rounds_halves_away) {
    struct Case {
        double n;
        std::string want;
    } cases[] = {
        {1234567, "1" + NB + "234" + NB + "567"},
        {-1500.4, "-1" + NB + "500"},
        {999, "999"},
        {1000, "1" + NB + "000"},
        {0.5, "1"},
        {-0.5, "-1"},
        {-0.4, "0"},
        {0, "0"},
        {999999.5, "1" + NB + "000" + NB + "000"},
    };
    for (const Case& c : cases) EXPECT_EQ(U::format_number(c.n), c.want) << c.n;
}

// 3725 s is 62 * 60 + 5, hence 62:05 with no hours part; 59.9 is cut to 59, not rounded up to
// 1:00.
TEST(FormatTime, whole_seconds_never_below_zero_and_minutes_unwrapped) {
    EXPECT_EQ(U::format_time(59.9), "0:59");
    EXPECT_EQ(U::format_time(-3), "0:00");
    EXPECT_EQ(U::format_time(3725), "62:05");
    EXPECT_EQ(U::format_time(60), "1:00");
}

// An absent member counts as 0 on its own, but a member that is not a number spoils the whole
// vector: x "1" with y 2 gives (0, 0, 0), not (0, 2, 0). Arrays need three numbers; a fourth is
// ignored.
TEST(V3, reads_every_position_form_and_zeroes_malformed_ones) {
    struct Case {
        const char* text;
        glm::vec3 want;
    } cases[] = {
        {R"({"v3": [1, 2, 3]})", {1, 2, 3}},
        {R"({"x": 1, "z": 3})", {1, 0, 3}},
        {R"([1, 2, 3])", {1, 2, 3}},
        {R"([1, 2, 3, 4])", {1, 2, 3}},
        {R"({"x": 1.5, "y": -2, "z": 0.25})", {1.5f, -2, 0.25f}},
        {R"([1, 2])", {0, 0, 0}},
        {R"([1, "a", 3])", {0, 0, 0}},
        {R"({"v3": [1, 2]})", {0, 0, 0}},
        {R"({"v3": "nope"})", {0, 0, 0}},
        {R"({"x": "1", "y": 2})", {0, 0, 0}},
        {R"("1,2,3")", {0, 0, 0}},
        {R"(null)", {0, 0, 0}},
        {R"(7)", {0, 0, 0}},
        {R"({})", {0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(U::v3(json::parse(c.text)), c.want) << c.text;
    EXPECT_EQ(U::v3(glm::vec3(4, 5, 6)), glm::vec3(4, 5, 6));
}

TEST(Damp, zero_time_stays_and_a_huge_rate_arrives) {
    EXPECT_DOUBLE_EQ(U::damp(1, 5, 3, 0), 1);
    EXPECT_NEAR(U::damp(1, 5, 1e9, 1), 5, 1e-12);
    // Two half steps equal one whole step: frame-rate independent.
    EXPECT_NEAR(U::damp(U::damp(0, 1, 4, 0.05), 1, 4, 0.05), U::damp(0, 1, 4, 0.1), 1e-12);
}

TEST(RandomHelpers, pick_of_empty_is_none_and_rand_stays_in_range) {
    engine::Rng rng(7);
    EXPECT_FALSE(U::pick(rng, std::vector<int>{}).has_value());
    std::vector<int> list{1, 2, 3};
    for (int i = 0; i < 100; ++i) {
        auto v = U::pick(rng, list);
        ASSERT_TRUE(v);
        EXPECT_TRUE(*v >= 1 && *v <= 3);
        double r = U::rand(rng, -2, 2);
        EXPECT_TRUE(r >= -2 && r <= 2);
    }
}

TEST(Colors, hex_forms_and_malformed_text) {
    EXPECT_EQ(U::color("#ff0000"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(U::color("#0f0"), glm::vec4(0, 1, 0, 1));
    EXPECT_EQ(U::color("zz"), glm::vec4(1));
    // The literal lies just below pi, so three times it less a full turn lands just under +pi
    // instead of flipping to -pi.
    EXPECT_NEAR(U::wrap_angle(3 * 3.14159265358979), 3.14159265358979, 1e-9);
    EXPECT_NEAR(U::wrap_angle(-0.5), -0.5, 1e-12);
}

}  // namespace
