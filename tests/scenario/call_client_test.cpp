// The done button pressed after a single box: the first press asks to confirm, the second
// calls the client, whose visit fails the day and pays only a capped share of the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "scenario/road_script.h"
#include "support/image_compare.h"

using namespace road_script;

namespace {

// rfind from position 0 can match only at the start of the text, which makes it a prefix test. The
// result points into the report, so the report must outlive it; null means no such line.
const json* line_starting(const json& report, const std::string& prefix) {
    for (const json& l : js::arr(report, "lines"))
        if (js::str(l, "text").rfind(prefix, 0) == 0) return &l;
    return nullptr;
}

}  // namespace

TEST(CallClient, the_client_called_after_one_box_fails_the_day_and_pays_a_capped_share) {
    auto dir = test_support::temp_dir("call");
    auto road = engine::load_json_file(fs::path(VALMORA_SOURCE_DIR) /
                                       "tests/scenario/scripts/main_road.json");
    auto call = engine::load_json_file(fs::path(VALMORA_SOURCE_DIR) /
                                       "tests/scenario/scripts/call_client.json");
    ASSERT_TRUE(road && call);
    // The call's steps are appended to a copy of the main road's, so the button is reached after
    // the box has been carried.
    json route = *road;
    for (const json& s : js::arr(*call, "steps")) route["steps"].push_back(s);
    const std::string box = js::str(route, "box");
    const double mass = item_mass(box);
    ASSERT_GT(mass, 0.0);

    auto stride = measure_stride(dir);
    ASSERT_TRUE(stride.has_value());
    Expanded ex = expand(route, *stride, mass, dir);
    engine::write_text_file_atomic(dir / "call.json", engine::dump_json(ex.script, 1));
    ASSERT_EQ(run_game(headless(dir, dir / "call.json", dir / "final.json", ex.end_t)), 0);

    auto end = engine::load_json_file(ex.dumps["end"]);
    auto at_button = engine::load_json_file(ex.dumps["at_button"]);
    auto asked = engine::load_json_file(ex.dumps["asked"]);
    auto final_dump = engine::load_json_file(dir / "final.json");
    ASSERT_TRUE(end && at_button && asked && final_dump);
    const json* put = prop_of(*end, box);
    ASSERT_NE(put, nullptr);
    // An assertion, so that a failure on the road stops here and is not taken for a fault in the
    // call.
    ASSERT_EQ(js::str(*put, "room"), "kitchen") << "the main road did not bring the box";
    EXPECT_EQ(js::str(*at_button, "state"), "playing");
    EXPECT_EQ(js::str(*asked, "state"), "playing") << "the first press must only ask to confirm";

    EXPECT_EQ(js::str(*final_dump, "state"), "ending");
    const json& report = js::obj(*final_dump, "report");
    EXPECT_EQ(js::str(report, "ending"), "fail");
    const json* boxes = line_starting(report, "Коробки:");
    ASSERT_NE(boxes, nullptr);
    EXPECT_EQ(js::num(*boxes, "value"), 900.0);
    const double earned = js::num(report, "earned");
    EXPECT_EQ(earned, 900.0);
    double fines = 0;
    // Penalty lines hold negative values; subtracting them gives a positive sum of fines.
    for (const json& l : js::arr(report, "lines"))
        if (js::boolean(l, "pen")) fines -= js::num(l, "value");
    // The pay is what is left after fines, at most 30 % of the earnings and at least 0. With 900
    // earned the cap is 270: no fines pay 270, fines of 700 pay 200, and fines of 1000 pay 0.
    EXPECT_EQ(js::num(report, "total"),
              std::max(0.0, std::min(earned - fines, std::round(0.3 * earned))));
    // After a failure the script and dumps stay on disk for inspection.
    if (!HasFailure()) fs::remove_all(dir);
}
