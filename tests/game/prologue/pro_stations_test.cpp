/*
 * Builds stations from hand-made records and checks what they put into the world. A rig joins the
 * truck model, its systems and the extras to one silent host, so no running game is needed. The
 * records go to the extras' setup first, and the station object is then built over the same list,
 * with the extras as the source of its pump state. One test counts boxes and labels; the other
 * pumps fuel, turns the labels to a camera and reads them back.
 */
#include "game/prologue/pro_stations.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "game/prologue/drive_model.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/pro_extras.h"
#include "game/prologue/truck_systems.h"

namespace {

// One object stands in for all three interfaces that the systems and extras talk to. Sounds and
// messages are dropped, and a text comes back as its own key, so no language files are needed.
// money and spent return references to the fields here, so a payment changes cash and paid
// directly.
struct Quiet : game::TruckSystemsSink, game::ExtrasHost, game::ExtrasSink {
    int cash = 1500, paid = 0;
    void sample(const std::string&, double, bool) override {}
    void loop(const std::string&, double, double, double) override {}
    void say(const std::string&, const std::string&) override {}
    void lamps(const std::map<std::string, float>&) override {}
    int& money() override { return cash; }
    int& spent() override { return paid; }
    bool on_foot() const override { return false; }
    bool ringing() const override { return false; }
    void try_exit() override {}
    void fine(const std::string&, int) override {}
    void respawn_at_checkpoint() override {}
    bool roof_over(const glm::vec3&, float) const override { return false; }
    float* player_health() override { return nullptr; }
    void toast(const std::string&, const std::string&, const engine::json&) override {}
    void sound(const std::string&, double, std::optional<glm::vec3>, double) override {}
    void loop(const std::string&, const std::string&, double, double,
              std::optional<glm::vec3>) override {}
    void puff(const glm::vec3&) override {}
    std::string text(const std::string& key, const engine::json&) const override { return key; }
};

// The frame runs along +z with its right side towards +x. Both pumps have x 12, and each truck
// spot lies 4 m nearer the road line at x 8.
game::StationRecord full_station() {
    game::StationRecord s;
    s.kind = "shop";
    s.F.o = {20, 0, 0};
    s.F.t = {0, 0, 1};
    s.F.right = {1, 0, 0};
    s.pumps = {{{12, 0, -3}, {8, 0, -3}, true}, {{12, 0, 3}, {8, 0, 3}, true}};
    s.shop_rect = game::StationRecord::Rect{-8, 8, 4, 12};
    s.vendor = game::StationRecord::Vendor{{30, 0, 0}, {28, 0, 0}};
    s.toilet = game::StationRecord::Toilet{{26, 0, 14}, {25, 0, 14}};
    return s;
}

// Members are built in the order they are declared, and sys and x take the ones above them, so the
// order must stay. The fixed seed keeps runs repeatable.
struct Rig {
    Quiet q;
    game::DriveModel truck;
    engine::Rng rng{1};
    game::TruckSystems sys{truck, q, rng};
    game::Windscreen screen;
    game::ProExtras x{truck, sys, screen, q, q, rng};
    engine::render::RenderWorld world;
};

TEST(ProStations, a_station_stands_as_solid_boxes_under_its_canopy) {
    Rig r;
    const std::vector<game::StationRecord> list = {full_station()};
    r.x.setup(list);
    game::ProStations st(r.world, r.x, list, "vendor");
    // Two islands (body, base), canopy (roof, fascia, four pillars), the sign's pole and board,
    // the shop (floor, roof, three walls, its sign), the vendor (counter, body, head), the booth.
    EXPECT_EQ(st.box_count(), 4 + 6 + 2 + 6 + 3 + 1);
    EXPECT_EQ(st.label_count(), 2 + 1 + 1 + 1 + 1);
    // The roof is the shape over the islands' middle, 5.4 m up.
    bool roof = false;
    // The pumps stand at z -3 and 3 with x 12, so the islands' middle is x 12, z 0. One matching
    // shape is enough.
    for (const auto& s : st.shapes())
        roof |= std::abs(s.local.position.y - 5.4f) < 1e-4f &&
                std::abs(s.local.position.x - 12.0f) < 1e-4f &&
                std::abs(s.local.position.z) < 1e-4f;
    EXPECT_TRUE(roof);

    game::StationRecord bare = full_station();
    bare.pumps.clear();
    bare.shop_rect.reset(), bare.vendor.reset(), bare.toilet.reset();
    Rig b;
    b.x.setup({bare});
    game::ProStations none(b.world, b.x, {bare}, "vendor");
    EXPECT_EQ(none.box_count(), 2);  // the sign alone: no forecourt without pumps
}

TEST(ProStations, the_displays_follow_the_pumps_and_the_texts_face_the_camera) {
    Rig r;
    const std::vector<game::StationRecord> list = {full_station()};
    r.x.setup(list);
    game::ProStations st(r.world, r.x, list, "vendor");
    r.sys.fuel = 0.5f;
    // The truck stands on the first pump's spot with half a tank free, so pumping can start and
    // run on.
    r.truck.st.pos = {8, -3};
    r.x.start_pump(0);
    for (int i = 0; i < 40; ++i) r.x.update(1.0 / 60.0, {});
    st.face({0, 1.7f, 0});
    std::vector<std::string> shown;
    for (const auto& n : st.children())
        if (auto* l = dynamic_cast<engine::render::Label3D*>(n.get())) shown.push_back(l->text());
    ASSERT_FALSE(shown.empty());
    // 40 steps of 1/60 s make 0.667 s, and 1.33 after that time means 2 units a second. The first
    // label among the children is the first pump's display.
    EXPECT_EQ(shown[0].substr(0, 4), "1.33");
    for (const auto& n : st.children())
        if (auto* l = dynamic_cast<engine::render::Label3D*>(n.get())) {
            // The label's +z points at the camera in plan view.
            const glm::vec3 z = glm::vec3(l->global_transform()[2]);
            // Only x and z are compared, because the labels turn about the vertical and ignore the
            // camera's height. A dot product above 0.999 allows about 2.6 degrees of error.
            const glm::vec3 to = glm::vec3(0, 1.7f, 0) - l->position();
            EXPECT_GT(glm::dot(glm::normalize(glm::vec2(z.x, z.z)),
                               glm::normalize(glm::vec2(to.x, to.z))),
                      0.999f);
        }
}

}  // namespace
