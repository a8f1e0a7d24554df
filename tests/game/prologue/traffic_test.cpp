// The road traffic on a straight test road, seeded, with a clock the test advances: spawning
// and dropping, the light's cycle, contacts with the truck, and how the vehicles drive.
#include "game/prologue/traffic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/assets/model_node.h"
#include "engine/core/random.h"
#include "engine/io/json.h"
#include "game/prologue/drive_model.h"
#include "game/prologue/road.h"
#include "game/props/mesh_build.h"

namespace {

using game::Traffic;
using game::TrafficCar;
constexpr double H = 1.0 / 60.0;

// A template of a box body of that size, painted "npcPaint…".
std::unique_ptr<engine::Node3D> box_template(const std::string& name, float w, float h, float l) {
    auto t = std::make_unique<engine::Node3D>(name);
    game::MeshBuild b;
    b.box({w, h, l}, {{0, h / 2 + 0.2f, 0}, glm::quat(1, 0, 0, 0)}, "npcPaint_" + name);
    auto mesh = std::make_shared<engine::render::MeshData>(b.take(name));
    auto mat = std::make_shared<engine::render::MaterialDesc>();
    mat->name = "npcPaint_" + name;
    for (auto& s : mesh->surfaces) s.material = mat;
    t->make_child<engine::assets::ModelNode>("body", mesh);
    return t;
}

// A straight road along +z, 3 km long: lat grows toward -x.
struct Fixture {
    engine::Rng rng{7};
    game::Road road;
    game::PrologueData data;
    std::unique_ptr<Traffic> traffic;
    game::DriveModel truck;
    std::vector<std::string> lines;
    int honks = 0;
    std::vector<int> fines;

    explicit Fixture(bool lights = true, bool templates = true) {
        game::RoadData rd;
        rd.px = {0, 0, 0, 0, 0, 0, 0};
        rd.pz = {0, 500, 1000, 1500, 2000, 2500, 3000};
        if (lights) rd.S["lights"] = 1500;
        road = game::Road::from_data(rd);
        make(templates);
    }
    void make(bool templates = true) {
        game::TrafficHooks h;
        h.honk = [this](const glm::vec3&, double) { ++honks; };
        h.text = [](const std::string& k) { return k; };
        h.lines = [](const std::string& k) { return std::vector<std::string>{k}; };
        h.bubble = [this](const std::string& text, auto) { lines.push_back(text); };
        h.crash_fine = [this](int f) { fines.push_back(f); };
        traffic = std::make_unique<Traffic>(rng, std::move(h));
        std::unique_ptr<engine::Node3D> scene;
        if (templates) {
            scene = std::make_unique<engine::Node3D>("scene");
            auto* root = scene->make_child<engine::Node3D>("traffic");
            root->add_child(box_template("car", 1.8f, 1.3f, 4.5f));
            root->add_child(box_template("lorry", 2.5f, 3.2f, 9.0f))->set_position({6, 0, 0});
        }
        traffic->setup(road, data, std::move(scene));
    }
    void truck_at(float s, float lat, float v = 0) {
        truck.st.pos = road.lane_pos(s, lat);
        truck.st.heading = 0;
        truck.st.v = v;
    }
    float truck_s() const { return road.project(truck.st.pos).s; }
    float truck_lat() const { return road.project(truck.st.pos).lat; }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The truck moves on its own; the tests that need it still set v to 0.
            truck.st.pos += truck.forward() * truck.st.v * float(H);
            traffic->update(H, truck, truck_s(), truck_lat());
        }
    }
    // One vehicle alone on the road: the density target stays met by a full list of
    // parked far-off vehicles when `alone` is false; here the list holds only it.
    TrafficCar& spawn(float s, int lane, float v, bool lorry = false) {
        EXPECT_TRUE(traffic->spawn_at(s, lane, v, lorry));
        return traffic->cars().back();
    }
    TrafficCar* by_id(int id) {
        for (TrafficCar& c : traffic->cars())
            if (c.id == id) return &c;
        return nullptr;
    }
    int count(const std::string& line) const {
        return int(std::count(lines.begin(), lines.end(), line));
    }
};

// Keeps the automatic spawning out of a test: the road's budget is filled, but for `keep`
// places, with standing vehicles in the far oncoming lane near the truck.
void fill_far(Fixture& f, float s0, int keep) {
    for (int i = 0; int(f.traffic->cars().size()) < Traffic::MAX_CARS - keep; ++i) {
        TrafficCar& c = f.spawn(std::max(30.0f, s0 - 200.0f) + 25.0f * float(i), 3, 0);
        c.crashed = 1e6;  // stands where it is
    }
    f.traffic->initial_done = true;
}

TEST(Traffic, the_light_shows_green_16_s_yellow_3_s_red_12_s_from_the_first_step) {
    Fixture f;
    f.truck_at(100, 1.75f);
    fill_far(f, 100, 0);
    std::vector<std::pair<std::string, int>> runs;
    for (int i = 0; i < 31 * 60 + 2; ++i) {
        f.step();
        if (runs.empty() || runs.back().first != f.traffic->light_state)
            runs.push_back({f.traffic->light_state, 0});
        ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), 4u);  // green, yellow, red, then green again at 31 s
    EXPECT_EQ(runs[0].first, "green");
    EXPECT_NEAR(runs[0].second, 16 * 60, 1);
    EXPECT_EQ(runs[1].first, "yellow");
    EXPECT_NEAR(runs[1].second, 3 * 60, 1);
    EXPECT_EQ(runs[2].first, "red");
    EXPECT_NEAR(runs[2].second, 12 * 60, 1);
    // Without the place "lights": no heads, and green for good.
    Fixture plain(false);
    plain.truck_at(100, 1.75f);
    fill_far(plain, 100, 0);
    plain.step(20 * 60);
    EXPECT_FALSE(plain.traffic->has_light());
    EXPECT_EQ(plain.traffic->light_state, "green");
}

TEST(Traffic, a_light_record_for_one_direction_moves_that_head_only) {
    Fixture f;
    const auto defaults = f.traffic->light_heads();
    ASSERT_EQ(defaults.size(), 2u);
    // dir +1 at s 1491, 10 m to its right (lat +10 is -x); dir -1 at s 1509, lat -10.
    EXPECT_NEAR(defaults[0].x, -10.0f, 1e-3f);
    EXPECT_NEAR(defaults[0].z, 1491.0f, 1e-3f);
    EXPECT_NEAR(defaults[1].x, 10.0f, 1e-3f);
    EXPECT_NEAR(defaults[1].z, 1509.0f, 1e-3f);
    f.data.tl.push_back({1, {-14.0f, 3.0f, 1480.0f}, 0.5f});
    f.make();
    const auto moved = f.traffic->light_heads();
    EXPECT_NEAR(moved[0].x, -14.0f, 1e-3f);
    EXPECT_NEAR(moved[0].z, 1480.0f, 1e-3f);
    EXPECT_NEAR(moved[0].y, 0.0f, 1e-3f);  // the road's height stays
    EXPECT_EQ(moved[1], defaults[1]);
}

TEST(Traffic, the_first_spawn_near_the_factory_makes_six_tries_within_its_window) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        Fixture f;
        f.rng.reseed(seed);
        f.traffic->spawn_around(60);
        EXPECT_LE(f.traffic->cars().size(), 6u);
        EXPECT_GE(f.traffic->cars().size(), 1u);
        for (const TrafficCar& c : f.traffic->cars()) {
            EXPECT_GE(c.s, 45.0f);
            EXPECT_GE(c.s, 60.0f - 120.0f);
            EXPECT_LE(c.s, 60.0f + 380.0f);
            EXPECT_EQ(c.dir, c.lane < 2 ? 1 : -1);
            EXPECT_FLOAT_EQ(c.d, Traffic::LANE_D[c.lane]);
        }
        EXPECT_TRUE(f.traffic->initial_done);
    }
}

TEST(Traffic, the_road_never_holds_more_than_twelve_and_spawns_keep_their_distances) {
    Fixture f;
    f.truck_at(900, 1.75f, 20);
    for (int i = 0; i < 60 * 60; ++i) {
        f.step();
        ASSERT_LE(f.traffic->cars().size(), size_t(Traffic::MAX_CARS));
    }
    EXPECT_GE(f.traffic->cars().size(), 6u);
    for (const TrafficCar& c : f.traffic->cars()) {
        EXPECT_LT(c.s - f.truck_s(), 460.5f);
        EXPECT_GT(c.s - f.truck_s(), -230.5f);
    }
}

TEST(Traffic, a_vehicle_past_the_drop_range_goes_in_the_next_step) {
    struct Case {
        float ahead;
        bool kept;
    };
    for (const Case& k : {Case{459, true}, Case{461, false}, Case{-229, true}, Case{-231, false}}) {
        Fixture f;
        f.truck_at(1000, 1.75f);
        f.traffic->initial_done = true;
        TrafficCar& c = f.spawn(1000 + k.ahead, 3, 0);
        c.crashed = 100;
        const int id = c.id;
        for (int i = 0; i < Traffic::MAX_CARS - 1; ++i)
            f.spawn(1300 + 30.0f * float(i), 2, 0).crashed = 100;
        f.step();
        EXPECT_EQ(f.by_id(id) != nullptr, k.kept) << k.ahead;
    }
}

// The truck driving into the back of a standing car in its lane.
struct Contact {
    float vn;
    int fines, crash_lines, scrape_lines;
};

TEST(Traffic, a_slow_contact_scrapes_and_a_fast_one_crashes_with_the_fine) {
    for (const Contact& k : {Contact{2, 0, 0, 1}, Contact{5, 1, 1, 0}}) {
        Fixture f;
        f.truck_at(1000, 1.75f, k.vn);
        f.traffic->initial_done = true;
        TrafficCar& c = f.spawn(1000 + 3.7f + 2.25f - 0.05f, 0, 0, false);
        c.crashed = 1e-4;  // standing still, not driving
        c.honk_cd = 0;
        const int id = c.id;
        for (int i = 0; i < Traffic::MAX_CARS - 1; ++i)
            f.spawn(1300 + 30.0f * float(i), 2, 0).crashed = 100;
        const float hp = f.truck.st.hp;
        f.traffic->update(H, f.truck, f.truck_s(), f.truck_lat());
        TrafficCar* car = f.by_id(id);
        ASSERT_TRUE(car);
        EXPECT_EQ(int(f.fines.size()), k.fines) << k.vn;
        EXPECT_EQ(f.count("prologue.who.driver: prologue.road.crash"), k.crash_lines);
        EXPECT_EQ(f.count("prologue.who.driver: prologue.road.scrape"), k.scrape_lines);
        EXPECT_GE(f.honks, 1);
        EXPECT_FLOAT_EQ(f.truck.st.v, k.vn * 0.1f);  // square on: the speed drops by 0.9
        EXPECT_NEAR(f.truck.st.hp, hp - k.vn / 14 * 12, 1e-3f);  // the truck's impact
        if (k.fines) {
            EXPECT_EQ(f.fines[0], 500);
            EXPECT_GE(car->crashed, 10.0);
            EXPECT_LE(car->crashed, 20.0);
            EXPECT_EQ(car->st.blink, "hazard");
            EXPECT_TRUE(car->st.brake);
        } else {
            EXPECT_EQ(car->crashed, 0.0);
        }
    }
}

TEST(Traffic, two_crashes_with_one_car_within_ten_seconds_both_say_their_line) {
    Fixture f;
    f.truck_at(1000, 1.75f, 6);
    f.traffic->initial_done = true;
    TrafficCar& c = f.spawn(1000 + 3.7f + 2.25f - 0.05f, 0, 0);
    c.crashed = 1e-4;
    const int id = c.id;
    for (int i = 0; i < Traffic::MAX_CARS - 1; ++i)
        f.spawn(1300 + 30.0f * float(i), 2, 0).crashed = 100;
    f.traffic->update(H, f.truck, f.truck_s(), f.truck_lat());
    ASSERT_EQ(f.fines.size(), 1u);
    // Two seconds later the truck runs into it again.
    for (int i = 0; i < 120; ++i) f.traffic->update(H, f.truck, f.truck_s(), f.truck_lat());
    TrafficCar* car = f.by_id(id);
    ASSERT_TRUE(car);
    f.truck_at(car->s - 3.7f - car->L / 2 + 0.05f, 1.75f, 6);
    f.truck.st.crash_t = 0;
    f.traffic->update(H, f.truck, f.truck_s(), f.truck_lat());
    EXPECT_EQ(f.fines.size(), 2u);
    EXPECT_EQ(f.count("prologue.who.driver: prologue.road.crash"), 2);
}

TEST(Traffic, a_hit_pushes_the_car_away_from_the_truck) {
    Fixture f;
    f.truck_at(1000, 1.75f + 2.0f, 0);  // the truck beside the car, on its right
    f.traffic->initial_done = true;
    TrafficCar& c = f.spawn(1000, 0, 8);
    c.crashed = 0;
    const int id = c.id;
    for (int i = 0; i < Traffic::MAX_CARS - 1; ++i)
        f.spawn(1300 + 30.0f * float(i), 2, 0).crashed = 100;
    f.truck.st.heading = 0.3f;  // nosing into the car's flank
    f.truck.st.v = 8;
    for (int i = 0; i < 10 && f.fines.empty(); ++i)
        f.traffic->update(H, f.truck, f.truck_s(), f.truck_lat());
    TrafficCar* car = f.by_id(id);
    ASSERT_TRUE(car);
    EXPECT_LT(car->push, 0.0f);  // toward smaller lat, away from the truck
}

TEST(Traffic, a_car_closing_on_the_stopped_truck_stops_behind_it_honks_complains_and_pulls_out) {
    Fixture f;
    f.truck_at(1000, 1.75f);
    f.traffic->initial_done = true;
    TrafficCar& c = f.spawn(850, 0, 20);
    const int id = c.id;
    // Fillers in the other lane of its direction, to be moved away later.
    std::vector<int> fill;
    for (int i = 0; i < Traffic::MAX_CARS - 1; ++i) {
        TrafficCar& o = f.spawn(990 - 12.0f * float(i), 1, 0);
        o.crashed = 1e6;
        fill.push_back(o.id);
    }
    int honks_at_rest = -1;
    for (int i = 0; i < 60 * 30; ++i) {
        f.step();
        TrafficCar* car = f.by_id(id);
        ASSERT_TRUE(car);
        if (car->v < 0.01f && honks_at_rest < 0) honks_at_rest = f.honks;
    }
    TrafficCar* car = f.by_id(id);
    // Rest with its front 3.5 m short of the truck's rear (3.7 m behind its position).
    EXPECT_NEAR(car->s + car->L / 2, 1000 - 3.7f - 3.5f, 0.6f);
    EXPECT_GT(f.honks, honks_at_rest);
    EXPECT_GE(f.count("prologue.who.driver: prologue.road.blocked"), 1);
    EXPECT_EQ(car->lane, 0);  // the other lane is full
    // The other lane clears: it pulls out.
    for (int fid : fill)
        if (TrafficCar* o = f.by_id(fid)) o->s = 2900, o->lane = o->lane_from = 3, o->dir = -1;
    f.step(30);
    car = f.by_id(id);
    EXPECT_EQ(car->lane, 1);
    EXPECT_EQ(car->st.blink, "right");
}

TEST(Traffic, on_red_vehicles_stop_before_the_line_and_on_yellow_only_those_that_can) {
    {
        Fixture f;
        f.truck_at(1300, 1.75f);
        fill_far(f, 1300, 1);
        f.traffic->light_t = 20;  // red for 11 s more
        TrafficCar& c = f.spawn(1420, 0, 14);
        const int id = c.id;
        f.step(60 * 10);
        TrafficCar* car = f.by_id(id);
        ASSERT_TRUE(car);
        EXPECT_EQ(f.traffic->light_state, "red");
        EXPECT_NEAR(car->s + car->L / 2, 1500 - 9 - 3.5f, 0.6f);
    }
    struct Case {
        float to_line;
        bool stops;
    };
    // At 10 m/s a car stops when the line is more than 16.7 m ahead.
    for (const Case& k : {Case{18, true}, Case{15, false}}) {
        Fixture f;
        f.truck_at(1300, 1.75f);
        fill_far(f, 1300, 1);
        f.traffic->light_t = 16.0 - H / 2;  // yellow from the next step
        TrafficCar& c = f.spawn(1491 - k.to_line - 2.25f, 0, 10);
        c.v_des = 10;
        const int id = c.id;
        f.step(60 * 4);
        TrafficCar* car = f.by_id(id);
        ASSERT_TRUE(car);
        EXPECT_EQ(car->s + car->L / 2 > 1491, !k.stops) << k.to_line;
    }
}

TEST(Traffic, road_works_move_lane_one_over_or_stop_it_before_the_closure) {
    {
        Fixture f;
        f.data.repair_closed = game::RepairClosure{1400, 1500};
        f.make();
        f.truck_at(1200, 1.75f);
        fill_far(f, 1200, 1);
        TrafficCar& c = f.spawn(1300, 1, 15);
        const int id = c.id;
        f.step(60 * 4);
        EXPECT_EQ(f.by_id(id)->lane, 0);
    }
    Fixture f;
    f.data.repair_closed = game::RepairClosure{1400, 1500};
    f.make();
    f.truck_at(1200, 1.75f);
    fill_far(f, 1200, 3);
    TrafficCar& c = f.spawn(1300, 1, 15);
    const int id = c.id;
    // Lane 0 beside it is taken, by vehicles that keep pace with it.
    TrafficCar& a = f.spawn(1300, 0, 0);
    a.crashed = 1e6;
    const int ida = a.id;
    TrafficCar& b = f.spawn(1370, 0, 0);
    b.crashed = 1e6;
    const int idb = b.id;
    for (int i = 0; i < 60 * 20; ++i) {
        f.step();
        TrafficCar* car = f.by_id(id);
        f.by_id(ida)->s = car->s + 5;
        f.by_id(idb)->s = car->s - 12;
    }
    TrafficCar* car = f.by_id(id);
    EXPECT_EQ(car->lane, 1);
    EXPECT_LT(car->s + car->L / 2, 1400.0f);
    EXPECT_NEAR(car->v, 0.0f, 0.05f);
}

TEST(Traffic, a_lorry_behind_a_slower_one_overtakes_through_lane_zero_with_the_left_blinker) {
    Fixture f;
    f.truck_at(560, 5.25f);
    fill_far(f, 560, 2);
    TrafficCar& slow = f.spawn(700, 1, 10, true);
    slow.v_des = 10;
    TrafficCar& fast = f.spawn(620, 1, 18, true);
    const int id = fast.id;
    bool left_seen = false;
    int steps_blinking = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        f.step();
        TrafficCar* car = f.by_id(id);
        ASSERT_TRUE(car) << i;
        if (car->st.blink == "left") left_seen = true, ++steps_blinking;
        if (car->lane == 0 && !car->changing()) break;
    }
    TrafficCar* car = f.by_id(id);
    EXPECT_TRUE(left_seen);
    EXPECT_EQ(car->lane, 0);
    EXPECT_NEAR(steps_blinking * H, 2.4, 0.05);
}

TEST(Traffic, oncoming_cars_flash_once_at_the_wrong_way_truck_swerve_and_brake) {
    Fixture f;
    f.truck_at(1000, -1.75f, 0);  // on the oncoming half
    f.traffic->initial_done = true;
    TrafficCar& c = f.spawn(1100, 2, 18);  // oncoming, in the truck's lane
    c.honk_cd = 0;
    const int id = c.id;
    for (int i = 0; i < Traffic::MAX_CARS - 1; ++i)
        f.spawn(300 + 30.0f * float(i), 0, 0).crashed = 1e6;
    bool flashed = false;
    for (int i = 0; i < 60 * 2; ++i) {
        f.step();
        if (f.by_id(id)->flash_t > 0) flashed = true;
    }
    TrafficCar* car = f.by_id(id);
    EXPECT_TRUE(flashed);
    EXPECT_TRUE(car->flashed);
    EXPECT_EQ(car->lane, 3);  // swerved to the other oncoming lane
    EXPECT_EQ(f.count("prologue.who.driver: prologue.road.wrongway"), 1);
    EXPECT_GE(f.honks, 1);
    // Once past the truck it may flash again at the next meeting.
    f.step(60 * 8);
    EXPECT_FALSE(f.by_id(id) && f.by_id(id)->flashed);
}

TEST(Traffic, a_truck_cutting_in_ahead_of_a_faster_car_makes_it_brake_and_honk_once) {
    Fixture f;
    f.truck_at(1000, 5.25f, 15);  // in lane 1, beside lane 0
    f.traffic->initial_done = true;
    TrafficCar& c = f.spawn(990 - 2.25f, 0, 20);
    c.v_des = 20;
    c.honk_cd = 0;
    const int id = c.id;
    for (int i = 0; i < Traffic::MAX_CARS - 1; ++i)
        f.spawn(2000 + 30.0f * float(i), 2, 0).crashed = 1e6;
    f.step();
    EXPECT_EQ(f.honks, 0);
    f.truck.st.pos = f.road.lane_pos(f.truck_s(), 1.75f);  // merges into lane 0, 10 m ahead
    f.step();
    TrafficCar* car = f.by_id(id);
    EXPECT_NEAR(car->v, std::max(0.9f * 15.0f, 20.0f - 6.0f), 0.3f);
    EXPECT_EQ(f.honks, 1);
    EXPECT_EQ(f.count("prologue.who.driver: prologue.road.cutoff"), 1);
    f.step(10);  // already in the lane: no second time
    EXPECT_EQ(f.count("prologue.who.driver: prologue.road.cutoff"), 1);
}

TEST(Traffic, without_templates_there_is_no_traffic) {
    Fixture f(true, false);
    EXPECT_EQ(f.traffic->template_count(), 0u);
    f.traffic->spawn_around(100);
    f.truck_at(100, 1.75f, 10);
    f.step(60);
    EXPECT_TRUE(f.traffic->cars().empty());
    EXPECT_FALSE(f.traffic->spawn_at(400, 1, 20));
}

TEST(Traffic, a_vehicle_is_measured_centred_and_painted_apart) {
    Fixture f;
    TrafficCar& lorry = f.spawn(500, 1, 10, true);
    EXPECT_TRUE(lorry.heavy);
    EXPECT_EQ(lorry.type, "truck");
    EXPECT_NEAR(lorry.L, 9.0f, 1e-3f);
    EXPECT_NEAR(lorry.W, 2.5f, 1e-3f);
    TrafficCar& car = f.spawn(700, 1, 10, false);
    EXPECT_FALSE(car.heavy);
    ASSERT_EQ(car.paint.size(), 1u);
    ASSERT_EQ(f.traffic->cars()[0].paint.size(), 1u);
    EXPECT_NE(car.paint[0], f.traffic->cars()[0].paint[0]);
    EXPECT_EQ(car.lights.head.size(), 2u);
    EXPECT_EQ(car.lights.blink_l.size(), 2u);
    // Its model stands centred over the holder, on the ground.
    engine::Node3D* model = dynamic_cast<engine::Node3D*>(car.node.get()->child(0));
    ASSERT_TRUE(model);
    EXPECT_NEAR(model->position().y, -0.2f, 1e-4f);  // the box sat 0.2 m up
    EXPECT_NEAR(model->position().x, 0.0f, 1e-4f);
    // Bad spawns are refused.
    EXPECT_FALSE(f.traffic->spawn_at(400, 4, 20));
    EXPECT_FALSE(f.traffic->spawn_at(400, 1, -1));
    EXPECT_FALSE(f.traffic->spawn_at(std::nanf(""), 1, 10));
    EXPECT_FALSE(f.traffic->spawn_at(1e7f, 1, 10));
    f.traffic->clear_around(f.road.lane_pos(500, 5.25f), 60);
    EXPECT_EQ(f.traffic->cars().size(), 1u);
    f.traffic->clear();
    EXPECT_TRUE(f.traffic->cars().empty());
}

}  // namespace

namespace {

// The drivers' speakers and line lists are composed at run time ("prologue.road." + kind),
// which the text scanner cannot see: each is listed here, in both tables, lists not empty.
TEST(TrafficTexts, every_composed_key_exists_in_russian_and_english) {
    std::vector<std::string> keys = {"prologue.who.driver", "prologue.who.trucker",
                                     "prologue.who.hobo",   "prologue.fine.crash",
                                     "prologue.drive.bump", "prologue.drive.cone"};
    for (const char* kind : {"cutoff", "blocked", "wrongway", "scrape", "crash"})
        keys.push_back(std::string("prologue.road.") + kind);
    for (const char* lang : {"ru", "en"}) {
        engine::json table = engine::json::object();
        for (auto& entry :
             std::filesystem::directory_iterator(std::string(VALMORA_SOURCE_DIR) + "/data/i18n")) {
            const std::string name = entry.path().filename().string();
            if (name == std::string(lang) + ".json" || name.rfind(std::string(lang) + "_", 0) == 0)
                table.merge_patch(
                    engine::load_json_file(entry.path()).value_or(engine::json::object()));
        }
        for (const std::string& key : keys) {
            const engine::json* v = &table;
            for (size_t start = 0; v && start <= key.size();) {
                const size_t dot = key.find('.', start);
                const std::string part = key.substr(start, dot - start);
                v = v->is_object() && v->contains(part) ? &(*v)[part] : nullptr;
                start = dot == std::string::npos ? key.size() + 1 : dot + 1;
            }
            ASSERT_TRUE(v && !v->is_null()) << lang << ": " << key;
            if (key.rfind("prologue.road.", 0) == 0) {
                EXPECT_TRUE(v->is_array() && !v->empty()) << lang << ": " << key;
            }
        }
    }
}

}  // namespace
