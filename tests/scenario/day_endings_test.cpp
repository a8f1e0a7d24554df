// Ways a day ends short of success, played on the real game: the client arriving on his own
// at the deadline, and a tap left open until the water soaks through to the neighbours.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "scenario/road_script.h"
#include "support/image_compare.h"

using namespace road_script;

namespace {

constexpr double DEADLINE = 1200.0;   // s of game time before the client comes on his own
constexpr double FLOOD_LIMIT = 45.0;  // m² of wet floor that makes the flood
constexpr double FLOOD_END = 5.5;     // s from the flood to the end of the day

const json* line_of(const json& report, const std::string& text) {
    for (const json& l : js::arr(report, "lines"))
        if (js::str(l, "text") == text) return &l;
    return nullptr;
}

const json* line_starting(const json& report, const std::string& prefix) {
    for (const json& l : js::arr(report, "lines"))
        if (js::str(l, "text").rfind(prefix, 0) == 0) return &l;
    return nullptr;
}

// The game's own Russian text for a key such as "eval.late".
std::string ru_text(const std::string& group, const std::string& key) {
    auto ru = engine::load_json_file(fs::path(VALMORA_GAME_DIR) / "data" / "i18n" / "ru.json");
    return ru ? js::str(js::obj(*ru, group), key) : std::string();
}

json tap(double t) {
    return json::array({key(t, "KeyE", true), key(t + 0.1, "KeyE", false)});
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

TEST(DayEndings, an_open_tap_floods_the_flat_and_the_day_ends_soon_after) {
    auto dir = test_support::temp_dir("flood");
    // Before the bathroom's wash basin (fx51), looking down at its handle.
    json s = json::array();
    s.push_back({{"t", 0.5}, {"cmd", "teleport"}, {"pos", {4.9, 6.0, -29.0}}, {"yaw_deg", 0.0}});
    s.push_back(look(0.8, 0.0, -47.0));
    for (const json& k : tap(1.2)) s.push_back(k);
    s.push_back({{"t", 3.0}, {"cmd", "dump"}, {"file", (dir / "opened.json").string()}});
    constexpr double FROM = 200.0, TO = 420.0, EVERY = 0.5;
    for (double t = FROM; t <= TO; t += EVERY) {
        char name[32];
        std::snprintf(name, sizeof name, "w%05.1f.json", t);
        s.push_back({{"t", t}, {"cmd", "dump"}, {"file", (dir / name).string()}});
    }
    engine::write_text_file_atomic(dir / "flood.json", engine::dump_json(s));
    ASSERT_EQ(run_game(headless(dir, dir / "flood.json", dir / "final.json", TO + 2.0)), 0);

    auto opened = engine::load_json_file(dir / "opened.json");
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(js::str(*opened, "state"), "playing");

    // The first moment past the limit and the first moment of the ending.
    std::optional<double> wet_t, end_t;
    for (double t = FROM; t <= TO && !end_t; t += EVERY) {
        char name[32];
        std::snprintf(name, sizeof name, "w%05.1f.json", t);
        auto d = engine::load_json_file(dir / name);
        if (!d) continue;  // the day's end stops nothing, but be lenient with a missing dump
        if (!wet_t && js::num(js::obj(*d, "water"), "total_area") > FLOOD_LIMIT)
            wet_t = js::num(*d, "time");
        if (js::str(*d, "state") == "ending") end_t = js::num(*d, "time");
    }
    ASSERT_TRUE(wet_t.has_value()) << "the wet area never passed " << FLOOD_LIMIT << " m²";
    ASSERT_TRUE(end_t.has_value()) << "the day never ended";
    EXPECT_NEAR(*end_t - *wet_t, FLOOD_END, 2 * EVERY + 0.1);

    auto d = engine::load_json_file(dir / "final.json");
    ASSERT_TRUE(d.has_value());
    const json& report = js::obj(*d, "report");
    EXPECT_EQ(js::str(report, "ending"), "flood");
    EXPECT_EQ(js::num(report, "total"), 0.0);
    EXPECT_GT(js::num(report, "debt"), 0.0);
    const json* water = line_starting(report, "Вода:");
    ASSERT_NE(water, nullptr);
    EXPECT_LT(js::num(*water, "value"), 0.0);
    if (!HasFailure()) fs::remove_all(dir);
}
