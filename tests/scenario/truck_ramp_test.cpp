// The parked truck in the real game: the loading state at start, the rear doors shut by E
// from the ramp, the cargo gate holding the player off the bed, and the bed open again.
#include <gtest/gtest.h>

#include "engine/io/json.h"
#include "engine/render/image.h"
#include "support/game_run.h"

namespace {

using engine::json;
namespace js = engine::js;

const json& truck_of(const json& d) {
    return js::obj(d, "truck");
}
double player_z(const json& d) {
    const json& p = js::arr(js::obj(d, "player"), "position");
    return p.size() == 3 ? js::as_num(p[2]) : 0.0;
}
std::string prompt_of(const json& d) {
    const json& p = js::arr(js::obj(d, "player"), "prompts");
    return p.empty() ? std::string() : js::str(p[0], "t");
}

TEST(TruckRamp, e_on_the_ramp_shuts_the_doors_the_gate_holds_and_e_again_lets_him_on) {
    test_support::GameRun run("truck_ramp");
    auto aim = [](double t) { return json{{"t", t}, {"cmd", "look"}, {"at", {0, 1.5, -11.8}}}; };
    json s = json::array();
    s.push_back({{"t", 2.0}, {"cmd", "teleport"}, {"pos", {0, 0.5, -13.2}}, {"yaw_deg", 180}});
    s.push_back(aim(2.3));
    s.push_back({{"t", 2.5}, {"cmd", "dump"}, {"file", "start.json"}});
    s.push_back({{"t", 2.6}, {"key", "KeyE"}, {"down", true}});
    s.push_back({{"t", 2.65}, {"key", "KeyE"}, {"down", false}});
    s.push_back({{"t", 4.5}, {"cmd", "dump"}, {"file", "shut.json"}});
    s.push_back({{"t", 4.6}, {"key", "KeyW"}, {"down", true}});
    s.push_back({{"t", 6.6}, {"key", "KeyW"}, {"down", false}});
    s.push_back({{"t", 6.7}, {"cmd", "dump"}, {"file", "held.json"}});
    s.push_back(aim(6.8));
    s.push_back({{"t", 7.0}, {"key", "KeyE"}, {"down", true}});
    s.push_back({{"t", 7.05}, {"key", "KeyE"}, {"down", false}});
    s.push_back({{"t", 7.5}, {"key", "KeyW"}, {"down", true}});
    s.push_back({{"t", 9.0}, {"key", "KeyW"}, {"down", false}});
    ASSERT_TRUE(run.play(s, 9.2));
    const json start = run.at("start.json"), shut = run.at("shut.json"), held = run.at("held.json"),
               end = run.at("last.json");

    const json& t0 = truck_of(start);
    EXPECT_TRUE(js::boolean(t0, "model"));
    EXPECT_TRUE(js::boolean(t0, "is_open"));
    EXPECT_TRUE(js::boolean(t0, "ramp"));
    EXPECT_FALSE(js::boolean(t0, "gate", true));
    EXPECT_EQ(prompt_of(start), "Закрыть кузов");

    const json& t1 = truck_of(shut);
    EXPECT_FALSE(js::boolean(t1, "is_open", true));
    EXPECT_FALSE(js::boolean(t1, "ramp", true));
    EXPECT_TRUE(js::boolean(t1, "gate"));
    for (const json& d : js::arr(t1, "rear")) EXPECT_EQ(js::num(d, "angle", -1), 0.0);
    EXPECT_EQ(js::arr(t1, "sounds"), json({"truck/rear_doors", "doorClose"}));
    EXPECT_EQ(prompt_of(shut), "Открыть кузов");

    // Two seconds of walking at the shut doors end before the rear plane.
    EXPECT_LT(player_z(held), -11.62);
    EXPECT_TRUE(js::boolean(truck_of(end), "is_open"));
    EXPECT_GT(player_z(end), -11.0);  // on the bed
}

// The free camera takes two different finite points; a coordinate past a float's range (1e39
// reads as infinity) is refused with a warning, as a missing one is, and the script says so.
TEST(TruckCamera, a_view_from_a_point_out_of_range_is_refused) {
    const struct {
        double x;
        int warnings;
    } cases[] = {{0.3, 0}, {1e39, 2}, {-1e39, 2}};  // its own and the script's
    for (const auto& c : cases) {
        test_support::GameRun run("truck_camera");
        json s = json::array();
        s.push_back(
            {{"t", 1.0}, {"cmd", "camera"}, {"pos", {c.x, 1.8, -17.0}}, {"at", {0, 1.8, -11}}});
        const auto end = run.play(s, 1.5);
        ASSERT_TRUE(end) << c.x;
        EXPECT_EQ(js::integer(*end, "warnings"), c.warnings) << c.x;
    }
}

// The shut rear from behind, cut to the doors so that the interface around them does not
// count: "КРОТО-" on the left-hand leaf as seen, "ВОЗ" on the right-hand one.
TEST(TruckLook, the_shut_rear_looks_as_it_did) {
    test_support::GameRun run("truck_rear");
    json s = json::array();
    s.push_back({{"t", 2.0}, {"cmd", "teleport"}, {"pos", {0, 0.5, -13.2}}, {"yaw_deg", 180}});
    s.push_back({{"t", 2.3}, {"cmd", "look"}, {"at", {0, 1.5, -11.8}}});
    s.push_back({{"t", 2.6}, {"key", "KeyE"}, {"down", true}});
    s.push_back({{"t", 2.65}, {"key", "KeyE"}, {"down", false}});
    s.push_back({{"t", 2.7}, {"cmd", "teleport"}, {"pos", {6, 0.5, -20}}, {"yaw_deg", 0}});
    s.push_back({{"t", 4.5}, {"cmd", "camera"}, {"pos", {0.3, 1.8, -17.0}}, {"at", {0, 1.8, -11}}});
    s.push_back({{"t", 4.8}, {"cmd", "screenshot"}, {"file", "rear.png"}});
    ASSERT_TRUE(run.play(s, 5.0, "--offscreen --size=1280x720"));
    auto img = engine::render::load_png(run.file("rear.png"));
    if (!img) GTEST_SKIP() << "no offscreen rendering on this machine";
    ASSERT_EQ(img->width, 1280);
    // The doors fill x 500..780, y 200..500; half size.
    const int x0 = 480, y0 = 180, w = 320, h = 320;
    engine::render::Image cut = engine::render::Image::filled(w / 2, h / 2, {0, 0, 0, 255});
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum +=
                            img->rgba[(size_t(y0 + 2 * y + dy) * 1280 + x0 + 2 * x + dx) * 4 + c];
                cut.rgba[(size_t(y) * (w / 2) + x) * 4 + c] = uint8_t((sum + 2) / 4);
            }
    const std::filesystem::path golden =
        std::filesystem::path(VALMORA_SOURCE_DIR) / "tests/golden/truck_rear.png";
    EXPECT_EQ(test_support::check_golden(cut, golden, 2.0, 0.01), "");
}

}  // namespace
