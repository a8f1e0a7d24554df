// Ways a day ends short of success, played on the real game: the client arriving on his own
// at the deadline, and a tap left open until the water soaks through to the neighbours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario/road_script.h"
#include "support/image_compare.h"

using namespace road_script;

namespace {

constexpr double DEADLINE = 1200.0;   // s of game time before the client comes on his own

const json* line_of(const json& report, const std::string& text) {
    for (const json& l : js::arr(report, "lines"))
        if (js::str(l, "text") == text) return &l;
    return nullptr;
}

// The game's own Russian text for a key such as "eval.late".
std::string ru_text(const std::string& group, const std::string& key) {
    auto ru = engine::load_json_file(fs::path(VALMORA_GAME_DIR) / "data" / "i18n" / "ru.json");
    return ru ? js::str(js::obj(*ru, group), key) : std::string();
}

}  // namespace

TEST(DayEndings, the_client_comes_on_his_own_at_the_deadline_and_fines_the_lateness) {
    auto dir = test_support::temp_dir("late");
    engine::write_text_file_atomic(dir / "idle.json", "[]");
    ASSERT_EQ(run_game(headless(dir, dir / "idle.json", dir / "final.json", DEADLINE + 80.0)), 0);
    auto d = engine::load_json_file(dir / "final.json");
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(js::str(*d, "state"), "ending");
    const json& report = js::obj(*d, "report");
    EXPECT_EQ(js::str(report, "ending"), "fail");
    const std::string late = ru_text("eval", "late");
    ASSERT_FALSE(late.empty());
    const json* fine = line_of(report, late);
    ASSERT_NE(fine, nullptr) << "no line \"" << late << "\" in the report";
    EXPECT_LT(js::num(*fine, "value"), 0.0);
    EXPECT_TRUE(js::boolean(*fine, "pen"));
    EXPECT_EQ(js::num(report, "total"), 0.0);
    if (!HasFailure()) fs::remove_all(dir);
}

