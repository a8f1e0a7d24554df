// The flat's fixtures against the real game, each run from a script of scripts/fixtures_*.json
// and confirmed by the state dump: the TV mounted on its bracket, a window shattered by a
// thrown chair, the lift carrying the player with a box in hand up to storey 3, and the
// entrance door opened into a carried box without knocking it out of the hands.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/io/json.h"
#include "engine/render/image.h"
#include "support/game_run.h"
#include "support/image_compare.h"

namespace fs = std::filesystem;
using engine::json;
namespace js = engine::js;

namespace {

// One run of a script of scripts/fixtures_*.json, headless or drawn offscreen at a size.
class ScriptRun : public test_support::GameRun {
public:
    explicit ScriptRun(const std::string& name, const std::string& offscreen_size = "")
        : GameRun("fixtures_" + name),
          _ok(play_file(
                  "fixtures_" + name + ".json", 0.0,
                  offscreen_size.empty() ? "--headless" : "--offscreen --size=" + offscreen_size)
                  .has_value()) {}
    bool ok() const { return _ok; }
    std::optional<json> dump(const std::string& name) const { return load(name); }

private:
    bool _ok;
};

const json& player_of(const json& dump) {
    return js::obj(dump, "player");
}
const json& fixture_state(const json& dump, const std::string& id) {
    return js::obj(js::obj(js::obj(dump, "fixtures"), id), "state");
}
std::string first_prompt(const json& dump) {
    const json& p = js::arr(player_of(dump), "prompts");
    return p.empty() ? std::string() : js::str(p[0], "t");
}
const json* prop_of(const json& dump, const std::string& def) {
    for (const json& p : js::arr(dump, "props"))
        if (js::str(p, "def") == def) return &p;
    return nullptr;
}
double coord(const json& a, size_t i) {
    return a.is_array() && a.size() > i ? js::as_num(a[i]) : 1e9;
}
const json* task_of(const json& dump, const std::string& id) {
    for (const json& t : js::arr(dump, "tasks"))
        if (js::str(t, "id") == id) return &t;
    return nullptr;
}

}  // namespace

TEST(FixturesScenario, the_tv_from_the_truck_goes_onto_its_mount_in_the_hall) {
    ScriptRun run("tv");
    ASSERT_TRUE(run.ok());
    auto aim = run.dump("aim.json"), carry = run.dump("carry.json"),
         at_mount = run.dump("at_mount.json"), mounted = run.dump("mounted.json");
    ASSERT_TRUE(aim && carry && at_mount && mounted);
    const json* tv = prop_of(*carry, "tv");
    ASSERT_NE(tv, nullptr);
    EXPECT_EQ(first_prompt(*aim), "Взять: Телевизор · 12 кг");
    EXPECT_EQ(js::str(player_of(*carry), "held"), js::str(*tv, "id"));
    EXPECT_FALSE(js::boolean(fixture_state(*at_mount, "fx42"), "mounted"));
    EXPECT_EQ(first_prompt(*at_mount), "Повесить телевизор");

    EXPECT_TRUE(js::boolean(fixture_state(*mounted, "fx42"), "mounted"));
    EXPECT_TRUE(js::get(player_of(*mounted), "held").is_null());
    const json* on_wall = prop_of(*mounted, "tv");
    ASSERT_NE(on_wall, nullptr);
    EXPECT_FALSE(js::boolean(*on_wall, "broken"));
    // Held 0.1 m out from the bracket on the hall's east wall, screen to the room.
    const json& pos = js::arr(*on_wall, "pos");
    EXPECT_NEAR(coord(pos, 0), 14.69 - 0.1, 0.02);
    EXPECT_NEAR(coord(pos, 1), 7.3, 0.02);
    EXPECT_NEAR(coord(pos, 2), -22.2, 0.02);
    const json* task = task_of(*mounted, "tv");
    ASSERT_NE(task, nullptr);
    EXPECT_TRUE(js::boolean(*task, "done"));
}

TEST(FixturesScenario, a_chair_thrown_at_the_hall_window_shatters_it_into_glass_shards) {
    ScriptRun run("window");
    ASSERT_TRUE(run.ok());
    auto carry = run.dump("carry.json"), broken = run.dump("broken.json");
    ASSERT_TRUE(carry && broken);
    ASSERT_FALSE(js::get(player_of(*carry), "held").is_null()) << "the chair was not picked up";
    EXPECT_EQ(js::integer(fixture_state(*carry, "fx20"), "hp"), 7);

    const json& win = fixture_state(*broken, "fx20");
    EXPECT_TRUE(js::boolean(win, "broken"));
    EXPECT_FALSE(js::boolean(win, "open"));
    EXPECT_EQ(js::integer(js::obj(*broken, "stats"), "thrown"), 1);
    EXPECT_GE(js::integer(js::obj(*broken, "stats"), "broken"), 1);
    // The pane's eighteen shards, on top of whatever the chair itself burst into.
    EXPECT_GE(js::integer(js::obj(*broken, "shards"), "glass"), 18);
    // The empty frame lets the player climb out.
    const json& prompts = js::arr(player_of(*broken), "prompts");
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(js::str(prompts.back(), "k"), "Space");
}

TEST(FixturesScenario, the_lift_carries_the_player_with_a_box_in_hand_to_storey_3) {
    ScriptRun run("lift_box");
    ASSERT_TRUE(run.ok());
    auto at_call = run.dump("at_call.json"), at_button = run.dump("at_button.json"),
         riding = run.dump("riding.json"), out = run.dump("out.json");
    ASSERT_TRUE(at_call && at_button && riding && out);
    const json* box = prop_of(*at_call, "box_bath");
    ASSERT_NE(box, nullptr);
    const std::string box_id = js::str(*box, "id");
    EXPECT_EQ(js::str(player_of(*at_call), "held"), box_id);
    EXPECT_EQ(first_prompt(*at_call), "Вызвать лифт");
    EXPECT_EQ(first_prompt(*at_button), "Этаж 3");

    const json& lift = fixture_state(*riding, "fx1");
    EXPECT_EQ(js::str(lift, "state"), "moving");
    EXPECT_EQ(js::integer(lift, "target"), 3);
    EXPECT_FALSE(js::boolean(lift, "doors_open"));
    EXPECT_EQ(js::str(player_of(*riding), "held"), box_id);
    EXPECT_NEAR(coord(js::arr(player_of(*riding), "position"), 1), js::num(lift, "y"), 0.1);

    const json& arrived = fixture_state(*out, "fx1");
    EXPECT_EQ(js::integer(arrived, "floor"), 3);
    EXPECT_TRUE(js::boolean(arrived, "doors_open"));
    EXPECT_EQ(js::str(player_of(*out), "held"), box_id);
    const json& pos = js::arr(player_of(*out), "position");
    EXPECT_NEAR(coord(pos, 1), 6.0, 0.1);
    EXPECT_GT(coord(pos, 2), -22.9);  // out of the shaft, on the landing
    const json* carried = prop_of(*out, "box_bath");
    ASSERT_NE(carried, nullptr);
    EXPECT_GT(coord(js::arr(*carried, "pos"), 1), 6.0);
    EXPECT_FALSE(js::boolean(*carried, "broken"));
}

TEST(FixturesScenario, the_entrance_door_swung_into_a_carried_box_leaves_it_in_hand) {
    ScriptRun run("door_box");
    ASSERT_TRUE(run.ok());
    auto before = run.dump("before.json"), opened = run.dump("opened.json"),
         clear = run.dump("clear.json"), inside = run.dump("inside.json");
    ASSERT_TRUE(before && opened && clear && inside);
    const json* box = prop_of(*before, "box_bath");
    ASSERT_NE(box, nullptr);
    const std::string box_id = js::str(*box, "id");
    ASSERT_EQ(js::str(player_of(*before), "held"), box_id);
    EXPECT_EQ(first_prompt(*before), "Открыть");

    // The leaf stops at the box instead of sweeping it round behind itself.
    EXPECT_EQ(js::str(player_of(*opened), "held"), box_id);
    const json* held = prop_of(*opened, "box_bath");
    ASSERT_NE(held, nullptr);
    EXPECT_GT(coord(js::arr(*held, "pos"), 0), -0.55);  // still on the doorway's side of the hinge
    const double stopped_at = js::num(fixture_state(*opened, "fx15"), "angle");
    EXPECT_GT(stopped_at, 0.2);
    EXPECT_LT(stopped_at, 1.5);

    // A step back and the door opens the rest of the way; then in, the box still in hand.
    EXPECT_GT(js::num(fixture_state(*clear, "fx15"), "angle"), 1.6);
    EXPECT_EQ(js::str(player_of(*inside), "held"), box_id);
    EXPECT_LT(coord(js::arr(player_of(*inside), "position"), 2), -18.5);
    const json* in = prop_of(*inside, "box_bath");
    ASSERT_NE(in, nullptr);
    EXPECT_FALSE(js::boolean(*in, "broken"));
}

// Drawn by the real renderer and compared with golden images (VALMORA_UPDATE_GOLDEN=1
// rewrites them); skipped where no offscreen GL context can be made.
TEST(FixturesLook, the_lift_cabin_and_a_shattered_window_look_as_they_did) {
    ScriptRun run("look", "256x144");
    auto cabin = engine::render::load_png(run.file("lift_cabin.png"));
    auto window = engine::render::load_png(run.file("shattered_window.png"));
    if (!run.ok() || !cabin || !window) GTEST_SKIP() << "no offscreen picture could be made";
    auto look = run.dump("look.json");
    ASSERT_TRUE(look);
    ASSERT_TRUE(js::boolean(fixture_state(*look, "fx20"), "broken"));
    const fs::path golden = fs::path(VALMORA_SOURCE_DIR) / "tests/golden";
    EXPECT_EQ(test_support::check_golden(*cabin, golden / "fixtures_lift_cabin.png"), "");
    EXPECT_EQ(test_support::check_golden(*window, golden / "fixtures_shattered_window.png"), "");
}
