// The flat's household simulations in the real game, driven by the input scripts
// tests/scenario/scripts/sims_*.json and confirmed by the state dump: a bathroom tap left
// running floods the bathroom and then the entrance; a toaster left on sets the kitchen alight
// and the extinguisher puts it out, leaving soot; the roller dipped in paint covers a hall wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/io/json.h"
#include "engine/render/image.h"
#include "support/game_run.h"
#include "support/image_compare.h"

namespace fs = std::filesystem;
namespace js = engine::js;
using engine::json;

namespace {

using test_support::GameRun;

double vol(const json& dump, const std::string& room) {
    return js::num(js::obj(js::obj(js::obj(dump, "water"), "rooms"), room), "vol");
}

const json& fixture_state(const json& dump, const std::string& id) {
    return js::obj(js::obj(js::obj(dump, "fixtures"), id), "state");
}

size_t burning(const json& dump) {
    return js::arr(js::obj(dump, "fire"), "burning").size();
}

std::string first_prompt(const json& dump) {
    const json& p = js::arr(js::obj(dump, "player"), "prompts");
    return p.empty() ? std::string() : js::str(p[0], "t");
}

}  // namespace

TEST(SimsScenario, a_bathroom_tap_left_running_floods_the_bathroom_then_the_entrance) {
    GameRun run("sims_scenario");
    auto last = run.play_file("sims_tap_flood.json", 110.0);
    ASSERT_TRUE(last.has_value());
    json aim = run.at("aim.json"), opened = run.at("opened.json"), over = run.at("basin_over.json"),
         deep = run.at("bathroom_deep.json");
    EXPECT_EQ(first_prompt(aim), "Открыть кран");
    // fx51 is the wash basin's tap: 20 s to fill, then 1 unit a second onto the floor.
    EXPECT_TRUE(js::boolean(fixture_state(opened, "fx51"), "on"));
    EXPECT_EQ(vol(opened, "bathroom"), 0.0);
    EXPECT_DOUBLE_EQ(js::num(fixture_state(over, "fx51"), "level"), 1.0);
    EXPECT_NEAR(vol(over, "bathroom"), 40.0 - 1.5 - 20.0, 1.5);
    EXPECT_EQ(vol(over, "entrance"), 0.0);
    // The bathroom overflows past 74.6 units (85 % of its floor wet), 0.6 a second through
    // the door; the entrance alone takes it, and the hall stays dry.
    EXPECT_GT(vol(deep, "bathroom"), vol(over, "bathroom"));
    EXPECT_EQ(vol(deep, "entrance"), 0.0);
    EXPECT_GT(vol(*last, "bathroom"), 74.6);
    EXPECT_GT(vol(*last, "entrance"), 3.0);
    EXPECT_EQ(vol(*last, "hall"), 0.0);
    EXPECT_GT(js::num(js::obj(*last, "water"), "total_area"),
              js::num(js::obj(deep, "water"), "total_area"));
}

TEST(SimsScenario, a_toaster_left_on_sets_the_kitchen_alight_and_the_extinguisher_puts_it_out) {
    GameRun run("sims_scenario");
    auto last = run.play_file("sims_toaster_fire.json", 58.0);
    ASSERT_TRUE(last.has_value());
    json aim = run.at("at_toaster.json"), took = run.at("took_extinguisher.json"),
         smoking = run.at("smoking.json"), lit = run.at("burning.json"),
         off = run.at("toaster_off.json"), sprayed = run.at("sprayed.json");
    EXPECT_EQ(first_prompt(aim), "Включить тостер");
    const json& slots = js::arr(js::obj(took, "player"), "slots");
    ASSERT_FALSE(slots.empty());
    EXPECT_EQ(js::as_str(slots[0]), "extinguisher");

    // 30 s on: smoke and the detector, no fire yet; 40 s: the kitchen by the toaster burns.
    EXPECT_TRUE(js::boolean(fixture_state(smoking, "fx60"), "smoking"));
    EXPECT_TRUE(js::boolean(fixture_state(smoking, "fx62"), "on"));
    EXPECT_EQ(burning(smoking), 0u);
    EXPECT_TRUE(js::boolean(fixture_state(lit, "fx60"), "fire_started"));
    ASSERT_GE(burning(lit), 1u);
    for (const json& n : js::arr(js::obj(lit, "fire"), "burning"))
        EXPECT_EQ(js::str(n, "room"), "kitchen");
    EXPECT_GT(js::num(js::obj(lit, "fire"), "total"), 0.5);

    // Switched off it stops feeding the fire; four seconds of spray put every node out, and
    // the soot of the node that burnt longer than 6 s stays.
    EXPECT_FALSE(js::boolean(fixture_state(off, "fx60"), "on"));
    EXPECT_EQ(burning(sprayed), 0u);
    EXPECT_GE(js::integer(js::obj(sprayed, "fire"), "soot"), 1);
    EXPECT_EQ(burning(*last), 0u);
    EXPECT_EQ(js::num(js::obj(*last, "fire"), "total"), 0.0);
    EXPECT_EQ(js::integer(js::obj(*last, "fire"), "soot"),
              js::integer(js::obj(sprayed, "fire"), "soot"));
    EXPECT_FALSE(js::boolean(fixture_state(*last, "fx62"), "on"));
}

TEST(SimsScenario, the_roller_dipped_in_the_ordered_paint_covers_part_of_a_hall_wall) {
    GameRun run("sims_scenario");
    auto last = run.play_file("sims_roller_paint.json", 10.6);
    ASSERT_TRUE(last.has_value());
    json took = run.at("took_roller.json"), bucket = run.at("at_bucket.json"),
         wall = run.at("at_wall.json"), half = run.at("half_way.json"),
         painted = run.at("painted.json");
    const json& slots = js::arr(js::obj(took, "player"), "slots");
    ASSERT_FALSE(slots.empty());
    EXPECT_EQ(js::as_str(slots[0]), "roller");
    const std::string ordered = js::str(js::obj(bucket, "paint"), "color");
    EXPECT_EQ(first_prompt(bucket).rfind("Макнуть валик", 0), 0u) << first_prompt(bucket);
    EXPECT_EQ(js::num(js::obj(wall, "paint"), "coverage"), 0.0);

    // Rolled over the east wall until the roller runs dry: the coverage of the ordered colour
    // rises while the roller works and stops with it; nothing else is painted.
    auto coverage = [](const json& d) { return js::num(js::obj(d, "paint"), "coverage"); };
    EXPECT_GT(coverage(half), 0.0);
    EXPECT_GT(coverage(painted), coverage(half));
    EXPECT_GT(coverage(painted), 40.0 / 1729.0);
    EXPECT_EQ(coverage(*last), coverage(painted));
    EXPECT_EQ(js::num(js::obj(*last, "paint"), "wrong_coverage"), 0.0);
    EXPECT_EQ(js::str(js::obj(*last, "paint"), "color"), ordered);
    for (const json& w : js::arr(js::obj(*last, "paint"), "walls")) {
        if (js::str(w, "id") == "east") continue;
        EXPECT_EQ(js::integer(w, "painted"), 0) << js::str(w, "id");
    }
}

// How the simulations look, from the game's own camera (offscreen, small frames): paint over
// part of the east wall, and a puddle over the hall's floor reflecting the room.
TEST(SimsScenario, a_half_painted_wall_and_a_flooded_floor_look_as_they_did) {
    // Only the part of the frame between the HUD's panels is compared: x, y, width, height.
    const struct {
        const char* script;
        const char* shot;
        int x, y, w, h;
    } shots[] = {{"sims_shot_paint.json", "half_painted_wall.png", 112, 44, 100, 104},
                 {"sims_shot_flood.json", "flooded_floor.png", 150, 84, 160, 72}};
    for (const auto& s : shots) {
        GameRun run("sims_scenario");
        if (!run.play_file(s.script, 1.4, "--offscreen --size=320x180") ||
            !fs::exists(run.dir / s.shot))
            GTEST_SKIP() << "no offscreen rendering here";
        auto img = engine::render::load_png(run.dir / s.shot);
        ASSERT_TRUE(img.has_value()) << s.shot;
        ASSERT_GE(img->width, s.x + s.w);
        ASSERT_GE(img->height, s.y + s.h);
        engine::render::Image part = engine::render::Image::filled(s.w, s.h, {0, 0, 0, 255});
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) part.set_pixel(x, y, img->pixel(s.x + x, s.y + y));
        fs::path golden =
            fs::path(VALMORA_SOURCE_DIR) / "tests/golden" / (std::string("sims_") + s.shot);
        EXPECT_EQ(test_support::check_golden(part, golden, 3.0, 0.02), "") << s.shot;
    }
}
