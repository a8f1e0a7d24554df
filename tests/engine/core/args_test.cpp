/*
 * Checks how command-line options split into names and values, which ones are reported as unknown,
 * and how bad numbers fall back to a default.
 */
#include "engine/core/args.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

using engine::Args;

TEST(Args, flags_and_values_split_at_first_equals) {
    Args a(std::vector<std::string>{"--autostart", "--room-name=a=b c", "--seed=42", "stray"});
    a.register_name("autostart");
    a.register_name("--room-name");
    EXPECT_TRUE(a.has("autostart"));
    EXPECT_TRUE(a.has("--autostart"));
    EXPECT_EQ(a.value("room-name").value(), "a=b c");
    EXPECT_FALSE(a.value("autostart").has_value());
    EXPECT_EQ(a.unknown(), (std::vector<std::string>{"--seed", "stray"}));
}

TEST(Args, malformed_numbers_log_once_and_give_the_default) {
    Args a(std::vector<std::string>{"--quit-after=abc", "--port=99999", "--size=", "--n=12"});
    engine::LogCapture cap;
    EXPECT_EQ(a.number("quit-after", 3.0, 0, 100), 3.0);
    EXPECT_EQ(a.integer("port", 24565, 1, 65535), 24565);
    EXPECT_EQ(a.integer("n", 0, 0, 100), 12);
    // "abc" is no number and 99999 is above 65535; --size= is never read, so it logs nothing.
    EXPECT_EQ(cap.count("bad value"), 2);
}
