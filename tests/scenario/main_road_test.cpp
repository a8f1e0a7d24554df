// The main road played on the real game by keys alone: the route in scripts/main_road.json is
// a list of waypoints and actions, turned into a timed input script by road_script.h.
//
// Set VALMORA_ROAD_SHOTS=<folder> to render the same walk offscreen with a screenshot every
// half second into that folder (slow: minutes on a software renderer).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "scenario/road_script.h"
#include "support/image_compare.h"

using namespace road_script;

TEST(MainRoad, the_kitchen_box_goes_from_the_truck_to_the_kitchen_by_keys_alone) {
    auto dir = test_support::temp_dir("road");
    auto route = engine::load_json_file(fs::path(VALMORA_SOURCE_DIR) /
                                        "tests/scenario/scripts/main_road.json");
    ASSERT_TRUE(route.has_value());
    const std::string box = js::str(*route, "box");
    const double mass = item_mass(box);
    ASSERT_GT(mass, 0.0) << box << " has no mass in the item definitions";

    auto stride = measure_stride(dir);
    ASSERT_TRUE(stride.has_value());
    ASSERT_GT(stride->walk, 1.0);
    ASSERT_LT(stride->walk, 6.0);

    std::optional<fs::path> shots;
    if (const char* s = std::getenv("VALMORA_ROAD_SHOTS"); s && *s) shots = fs::path(s);
    Expanded ex = expand(*route, *stride, mass, dir, shots);
    engine::write_text_file_atomic(dir / "road.json", engine::dump_json(ex.script, 1));
    std::string args = headless(dir, dir / "road.json", dir / "road_final.json", ex.end_t);
    if (shots) {
        fs::create_directories(*shots);
        args.replace(0, std::string("--headless").size(), "--offscreen");
    }
    ASSERT_EQ(run_game(args), 0);

    auto load = [&](const std::string& name) { return engine::load_json_file(ex.dumps[name]); };
    auto taken = load("taken"), storey3 = load("storey3"), end = load("end");
    ASSERT_TRUE(taken && storey3 && end);

    const json* held_box = prop_of(*taken, box);
    ASSERT_NE(held_box, nullptr);
    EXPECT_EQ(js::str(js::obj(*taken, "player"), "held"), js::str(*held_box, "id"))
        << "the aim missed the box";
    EXPECT_EQ(js::str(js::obj(*storey3, "player"), "held"), js::str(*held_box, "id"))
        << "the box was lost on the way up";
    EXPECT_NEAR(vec_of(js::arr(js::obj(*storey3, "player"), "position")).y, 6.0f, 0.1f);

    const json* put = prop_of(*end, box);
    ASSERT_NE(put, nullptr);
    EXPECT_EQ(js::str(*put, "room"), "kitchen");
    EXPECT_FALSE(js::boolean(*put, "broken"));
    EXPECT_TRUE(js::get(js::obj(*end, "player"), "held").is_null());
    EXPECT_NEAR(vec_of(js::arr(js::obj(*end, "player"), "position")).y, 6.0f, 0.1f);
    if (!HasFailure()) fs::remove_all(dir);
}
