#include "engine/core/assert.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace {

using engine::AssertMode;

// One call site checked as a release build checks it; the calls made of the condition.
bool checked(bool ok, int& evaluations) {
    return ENGINE_ASSERT_AS(AssertMode::log, (++evaluations, ok), "lifts", "cabin %d lost", 7);
}

TEST(EngineAssert, a_release_check_returns_its_condition_and_logs_a_site_once) {
    engine::LogCapture log;
    int evaluations = 0;
    EXPECT_TRUE(checked(true, evaluations));
    EXPECT_TRUE(log.text().empty());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(checked(false, evaluations));
    EXPECT_EQ(evaluations, 4);  // the condition once per check, message or not
    EXPECT_EQ(log.count("lifts: cabin 7 lost"), 1) << log.text();
    EXPECT_TRUE(log.contains("assert_test.cpp")) << log.text();
    EXPECT_TRUE(log.contains("++evaluations, ok")) << log.text();

    // Another call site has its own once.
    EXPECT_FALSE(ENGINE_ASSERT_AS(AssertMode::log, false, "lifts", "other site"));
    EXPECT_EQ(log.count("lifts: other site"), 1);
}

#ifdef NDEBUG
TEST(EngineAssert, checks_as_a_release_build_does) {
    engine::LogCapture log;
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(ENGINE_ASSERT(1 + 1 == 3, "maths", "sum is %d", 1 + 1));
    EXPECT_EQ(log.count("maths: sum is 2"), 1) << log.text();
}
#else
TEST(EngineAssertDeathTest, stops_a_debug_build_with_its_message) {
    EXPECT_DEATH((void)ENGINE_ASSERT(1 + 1 == 3, "maths", "sum is %d", 1 + 1), "maths: sum is 2");
}
#endif

}  // namespace
