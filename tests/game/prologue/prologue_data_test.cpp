/*
 * Checks how the prologue's data is read from JSON, held, written back and validated against a
 * road. Bad input is never fatal here: a broken record is dropped, a broken road gives way to the
 * built-in layout, and a missing file reads as empty data. Most tests parse a literal and look at
 * what survived; those about roads go on to build a Road from the result. The store test works on
 * real files in a temporary folder.
 */
#include "game/prologue/prologue_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/prologue/road.h"

namespace {
using engine::json;
using game::PrologueData;

// The text must be well-formed JSON, since the result is dereferenced unchecked; only its content
// may be wrong.
PrologueData parse(const char* text) {
    return PrologueData::from_json(*engine::parse_json(text), "test");
}

TEST(PrologueData, a_non_object_is_empty_with_one_warning) {
    // The counter is shared by the whole process, so the test compares the difference and not the
    // total.
    long before = engine::log_warning_count();
    PrologueData d = PrologueData::from_json(json::array({1, 2}), "test");
    EXPECT_EQ(engine::log_warning_count() - before, 1);
    EXPECT_FALSE(d.road);
    EXPECT_TRUE(d.obstacles.empty() && d.stations.empty() && d.cones.empty());
    EXPECT_FALSE(d.repair_closed);
}

TEST(PrologueData, a_bad_road_falls_back_to_the_layout) {
    // In turn: lists of unequal length, an entry that is not a number, a px that is not a list,
    // and no px at all. Each leaves the road unset, so build reports that it is not exact.
    for (const char* text : {
             R"({"road": {"px": [0, 1, 2], "pz": [0, 1]}})",
             R"({"road": {"px": [0, 1, "2"], "pz": [0, 1, 2]}})",
             R"({"road": {"px": 5, "pz": [0, 1, 2]}})",
             R"({"road": {"pz": [0, 1, 2]}})",
         }) {
        PrologueData d = parse(text);
        EXPECT_FALSE(d.road) << text;
        EXPECT_FALSE(game::Road::build(d).exact) << text;
    }
    // Faults in the heights or the named places do not cost the road itself: only the null place
    // is dropped, and repair stays.
    PrologueData ok = parse(R"({"road": {"px": [0, 0, 0], "pz": [0, 5, 10], "py": [1, "x"],
                                        "S": {"repair": 4, "bad": null}}})");
    ASSERT_TRUE(ok.road);
    EXPECT_EQ(ok.road->py, std::vector<float>{1.0f});  // heights end at the bad entry
    EXPECT_EQ(ok.road->S.size(), 1u);
    EXPECT_TRUE(game::Road::build(ok).exact);
}

TEST(PrologueData, bad_records_are_skipped_naming_list_and_index) {
    // Of six obstacles three stay: the box without a type, read as an aabb, the circle with a
    // radius and the obb. The box of zero width, the circle without a radius and the bare string
    // go. The second parked car lacks H, the second station lacks most of its frame, and
    // repairClosed lacks s1.
    PrologueData d = parse(R"({
        "obstacles": [
            {"x0": 0, "x1": 1, "z0": 0, "z1": 1},
            {"type": "aabb", "x0": 1, "x1": 1, "z0": 0, "z1": 1},
            {"type": "circle", "x": 1, "z": 2},
            {"type": "circle", "x": 1, "z": 2, "r": 3},
            {"type": "obb", "x": 1, "z": 2, "hx": 1, "hz": 2, "yaw": 0.5},
            "junk"
        ],
        "hazards": [{"kind": "bump", "s": 10, "d": 0, "r": 1}, {"kind": "pothole", "s": 3}],
        "cones": [[1, 0, 2], [1, 0], [1, "y", 2]],
        "parked": [{"pos": [0, 0, 0], "dims": {"L": 4, "W": 2, "H": 1.5}, "yaw": 0,
                    "cap": [1, 1, 1]},
                   {"pos": [0, 0, 0], "dims": {"L": 4, "W": 2}, "yaw": 0, "cap": [1, 1, 1]}],
        "stations": [{"kind": "shop", "F": {"o": [0, 0, 0], "t": [0, 0, 1], "right": [1, 0, 0],
                                             "ya": 0},
                      "pumps": [{"pos": [1, 0, 1], "spot": [2, 0, 1], "working": false},
                                {"pos": [1, 0, 1]}, {"pos": [1, 0, 1], "spot": [2, "x", 1]}]},
                     {"kind": "shop", "F": {"o": [0, 0, 0]}, "pumps": []}],
        "repairClosed": {"s0": 10}
    })");
    ASSERT_EQ(d.obstacles.size(), 3u);
    // JSON text has no way to write infinity, so the radius is put in after parsing.
    json inf = json::parse(R"({"obstacles": [{"type": "circle", "x": 1, "z": 2}]})");
    inf["obstacles"][0]["r"] = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(PrologueData::from_json(inf, "test").obstacles.empty());
    EXPECT_TRUE(d.obstacles[0].is_aabb());
    EXPECT_TRUE(d.obstacles[1].is_circle());
    EXPECT_FLOAT_EQ(d.obstacles[2].yaw, 0.5f);
    ASSERT_EQ(d.hazards.size(), 1u);
    // The record gives no half, so this is the default, as are the parked car's fuel and the
    // station's brand name below.
    EXPECT_FLOAT_EQ(d.hazards[0].half, 7.2f);
    EXPECT_EQ(d.cones.size(), 1u);
    ASSERT_EQ(d.parked.size(), 1u);
    EXPECT_FLOAT_EQ(d.parked[0].fuel, 0.5f);
    ASSERT_EQ(d.stations.size(), 1u);
    EXPECT_EQ(d.stations[0].brand.name, "АЗС");
    ASSERT_EQ(d.stations[0].pumps.size(), 1u);  // the pumps without a usable spot go alone
    EXPECT_FALSE(d.stations[0].pumps[0].working);
    EXPECT_FALSE(d.repair_closed);
}

TEST(PrologueData, survives_its_own_round_trip) {
    PrologueData d = parse(R"({
        "road": {"px": [0, 0, 0], "pz": [0, 5, 10], "S": {"repair": 4}},
        "obstacles": [{"type": "circle", "x": 1, "z": 2, "r": 3}],
        "cones": [[1, 0, 2]],
        "repairClosed": {"s0": 1, "s1": 2},
        "tl": [{"dir": -1, "pos": [1, 2, 3], "yaw": 1}]
    })");
    PrologueData back = PrologueData::from_json(d.to_json(), "again");
    // Comparing the JSON covers each field that to_json writes without listing them here.
    EXPECT_EQ(back.to_json(), d.to_json());
    EXPECT_EQ(back.tl.at(0).dir, -1);
}

TEST(PrologueStore, reads_once_and_a_missing_file_is_empty) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("valmora_pd_" + std::to_string(::getpid()));
    fs::create_directories(dir / "data");
    engine::Files files(dir, dir / "user");
    game::PrologueStore store;
    EXPECT_TRUE(store.data(files).obstacles.empty());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next read.
    std::ofstream(dir / "data/prologue_data.json") << R"({"cones": [[0, 0, 0]]})";
    EXPECT_TRUE(store.data(files).cones.empty());  // held for the rest of the run
    // This reads the file directly, past the store, and so sees the cone that the store does not
    // show until it is cleared.
    EXPECT_EQ(game::read_prologue_data(files).cones.size(), 1u);
    store.clear();
    EXPECT_EQ(store.data(files).cones.size(), 1u);
    // The checks above are EXPECT and not ASSERT, so a failed one still lets the folder be
    // removed.
    fs::remove_all(dir);
}

TEST(PrologueData, validator_names_what_breaks_the_rules) {
    game::RoadData rd;
    rd.px = {0, 0, 0};
    rd.pz = {0, 100, 400};
    rd.S = {{"repair", 200.0f}};
    game::Road road = game::Road::from_data(rd);
    // Entries come in pairs just either side of a limit. The circles' near edges lie at x 25.15,
    // which passes, and 25.1, which fails; the pump spots at -8.25 and -8.3 do the same. The first
    // two cones share their x and differ only in z, so the place along the road decides.
    PrologueData d = parse(R"({
        "obstacles": [{"type": "circle", "x": 30, "z": 2, "r": 4.85},
                      {"type": "circle", "x": 30, "z": 2, "r": 4.9}],
        "cones": [[-5.25, 0, 150], [-5.25, 0, 291], [0, 0, 20]],
        "stations": [{"F": {"o": [0, 0, 0], "t": [0, 0, 1], "right": [1, 0, 0], "ya": 0},
                      "pumps": [{"pos": [12, 0, 50], "spot": [-8.25, 0, 50]},
                                {"pos": [12, 0, 50], "spot": [-8.3, 0, 50]}]}],
        "hazards": [{"kind": "puddle", "s": 50, "d": 9, "r": 1}]
    })");
    std::vector<std::string> errs = game::validate_prologue_data(d, road);
    // Errors come grouped by list: obstacles, pumps, cones, then hazards. The count must hold
    // before the entries are indexed.
    ASSERT_EQ(errs.size(), 5u);
    EXPECT_NE(errs[0].find("obstacles[1]"), std::string::npos);
    EXPECT_NE(errs[1].find("pumps[1]"), std::string::npos);
    EXPECT_NE(errs[2].find("cones[1]"), std::string::npos);
    EXPECT_NE(errs[3].find("cones[2]"), std::string::npos);
    EXPECT_NE(errs[4].find("hazards[0]"), std::string::npos);
}

}  // namespace

namespace {

TEST(PrologueData, extreme_roads_build_and_answer_without_failing) {
    // The first road has coordinates that fit a float but whose squares overflow it, and a named
    // place far beyond its length. The second has four equal points, so no segment gives a
    // direction.
    for (const char* text : {
             R"({"road": {"px": [0, 1e38, -1e38], "pz": [0, 1e38, 1e38], "length": 1e-30,
                          "S": {"repair": 1e30}}})",
             R"({"road": {"px": [5, 5, 5, 5], "pz": [5, 5, 5, 5]}})",
         }) {
        const game::Road road = game::Road::build(parse(text));
        EXPECT_TRUE(road.exact) << text;
        const game::RoadSample a = road.at(road.total / 2);
        EXPECT_TRUE(std::isfinite(a.dir.x) && std::isfinite(a.dir.y)) << text;
        // Nothing is asserted about these last two calls; they only have to return on such roads.
        road.project({1, 2}, 3);
        game::validate_prologue_data(parse(R"({"cones": [[0, 0, 0]]})"), road);
    }
}

}  // namespace
