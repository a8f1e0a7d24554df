/*
 * Builds the truck's cab interior and checks how a state read from JSON moves its instruments,
 * levers, lamps, glass and hanging toys. Each test takes the same path: build the cab from a
 * store, a render world and a parent node, parse a state, animate the root with it, then read
 * angles, texts, colours and visibility back from named nodes. Motion is eased by the state's time
 * step and partly kept on the nodes between calls, so results depend on how many calls came
 * before. The store holds the materials and textures that several interiors share.
 */
#include "game/world/cabin_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/assets/model_node.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "game/world/truck_model.h"
#include "game/world/truck_store.h"

namespace {

using engine::json;
using engine::Node3D;
using engine::assets::ModelNode;
using game::CabinModel;
using game::CabinState;
namespace render = engine::render;

// Members are built in the order they are declared, and the root needs the three above it, so it
// must stay last. They are destroyed in reverse: the parent node goes before the world and the
// store that its cab was built from. The root is a plain pointer into the parent's tree and owns
// nothing.
struct Cab {
    game::TruckStore store;
    render::RenderWorld world;
    Node3D parent{"truck"};
    Node3D* root = CabinModel::build(store, world, parent);

    // The result is null when the node at the path has another type. The helpers below use it
    // without a check, so their paths must name a real 3D node.
    Node3D* node(const char* path) const { return dynamic_cast<Node3D*>(root->get_node(path)); }
    render::Label3D* label(const char* path) const {
        return dynamic_cast<render::Label3D*>(root->get_node(path));
    }
    // Reads the turn about z from the rotation matrix, which glm indexes by column and then row.
    // When a turn about x is applied after it, both terms carry the same cosine and it cancels
    // out. The two-argument arctangent covers the full circle, which the needles need: an arcsine
    // would read their rest angle of 2.2 as about 0.94.
    float z_angle(const char* path) const {
        const glm::mat3 m = glm::mat3_cast(node(path)->rotation());
        return std::atan2(m[0][1], m[1][1]);
    }
    // The partner of the z reading: the third column's y is minus the sine of the x turn. An
    // arcsine reaches a quarter turn either way, enough for the pedals and levers.
    float x_angle(const char* path) const {
        return std::asin(-glm::mat3_cast(node(path)->rotation())[2][1]);
    }
    // Parses once and applies the same state again and again, so keys left out are at their
    // defaults in each call. With the default step of 0.016 s, 3000 calls stand for 48 s.
    void run(const json& state, int calls = 1) {
        const CabinState s = CabinState::from_json(state);
        for (int i = 0; i < calls; ++i) CabinModel::animate(root, s);
    }
};

TEST(CabinModel, the_state_reads_defaults_for_missing_keys_and_keys_of_the_wrong_type) {
    const CabinState d = CabinState::from_json(json::object());
    EXPECT_EQ(d.dt, 0.016);
    EXPECT_EQ(d.hp, 100.0);
    EXPECT_EQ(d.gear, "N");
    EXPECT_FALSE(d.radio);
    // A wrong type counts as a missing key: a number is no boolean for the horn and no text for
    // the gear, and null leaves hp at 100. An integer still serves where a real number is wanted,
    // so rpm becomes 900.
    const CabinState w = CabinState::from_json(
        {{"kmh", "fast"}, {"horn", 1}, {"gear", 3}, {"radio", 7}, {"hp", nullptr}, {"rpm", 900}});
    EXPECT_EQ(w.kmh, 0.0);
    EXPECT_FALSE(w.horn);
    EXPECT_EQ(w.gear, "N");
    EXPECT_FALSE(w.radio);
    EXPECT_EQ(w.hp, 100.0);
    EXPECT_EQ(w.rpm, 900.0);
    EXPECT_EQ(CabinState::from_json(json("nonsense")).gear, "N");
}

TEST(CabinModel, built_at_rest_with_the_drivers_eye_at_z_minus_6_61) {
    Cab c;
    EXPECT_EQ(c.root->name(), "cabin_interior");
    EXPECT_NEAR(CabinModel::Z(CabinModel::EYE_DEPTH), -6.61f, 1e-6f);
    EXPECT_NEAR(c.z_angle("gauges/needle_speed"), 2.2f, 1e-5f);
    EXPECT_EQ(c.label("gauges/lcd_odo")->text(), "000000");
    EXPECT_EQ(c.label("gauges/lcd_gear")->text(), "N");
    EXPECT_EQ(c.label("radio_txt")->text(), "FM --.-");
    EXPECT_FALSE(c.node("ws_rain")->is_visible());
    EXPECT_FALSE(c.node("ws_crack")->is_visible());
    auto* head = c.label("gauges/tl_head");
    const glm::vec4 col = head->get_meta<glm::vec4>("col");
    // A lamp keeps its full colour in the "col" metadata and is drawn as a fraction of it. The
    // build starts at 0.18; once animated, an unlit lamp goes to 0.16, as the table below checks.
    EXPECT_NEAR(head->desc().color.r, col.r * 0.18f, 1e-6f);
    EXPECT_FALSE(head->desc().shaded);  // the cab's labels are unlit
    EXPECT_EQ(dynamic_cast<render::MultiMeshInstance3D*>(c.node("bead_cover"))->instance_count(),
              225);
    // Red ticks: the rev counter's from 4.5 (4) and every tick of the fuel dial (5).
    int red = 0, red_rpm = 0, red_fuel = 0;
    auto* gauges = c.node("gauges");
    const auto red_mat = c.store.cab_mats.at("dial_red");
    // The ticks are found by their material, compared as the shared object from the store, and
    // sorted into dials by their x on the panel. Four and five make up the total of nine, so no
    // other dial has a red tick.
    for (size_t i = 0; i < gauges->child_count(); ++i) {
        auto* m = dynamic_cast<ModelNode*>(gauges->child(i));
        if (!m || m->surface_material(0) != red_mat) continue;
        ++red;
        const float x = m->position().x;
        red_rpm += x > 0.04f && x < 0.19f;
        red_fuel += x < -0.18f;
    }
    EXPECT_EQ(red, 9);
    EXPECT_EQ(red_rpm, 4);
    EXPECT_EQ(red_fuel, 5);
}

TEST(CabinModel, two_interiors_share_materials_and_drops_but_each_has_its_rain) {
    game::TruckStore store;
    render::RenderWorld world;
    Node3D a("a"), b("b");
    Node3D* ca = CabinModel::build(store, world, a);
    // Counted after the first build, so an equal count after the second shows that the materials
    // were reused.
    const size_t mats = store.cab_mats.size();
    const auto drops = store.drops;
    Node3D* cb = CabinModel::build(store, world, b);
    EXPECT_EQ(store.cab_mats.size(), mats);
    EXPECT_EQ(store.drops, drops);
    EXPECT_TRUE(store.mats.empty());  // the truck's own cache stays apart
    auto rain = [](Node3D* r) {
        return dynamic_cast<ModelNode*>(r->find_child("ws_rain", false))->surface_material(0);
    };
    // This must stop the test on failure: with one material for both films, the separate opacities
    // checked below would mean nothing.
    ASSERT_NE(rain(ca), rain(cb));
    EXPECT_EQ(rain(ca)->albedo_texture, drops);
    CabinModel::animate(ca, CabinState::from_json({{"rain", 0.5}}));
    EXPECT_EQ(rain(ca)->albedo.a, 0.5f);
    EXPECT_EQ(rain(cb)->albedo.a, 0.0f);
    // The pattern is fixed: the same pixels from a fresh store.
    game::TruckStore other;
    EXPECT_EQ(CabinModel::drops_tex(other)->image.rgba, drops->image.rgba);
}

// One row of the table: the name becomes the end of the test's name, so it must be unique and made
// of letters, digits and underscores. The state goes through one animate call, and the check reads
// the cab afterwards.
struct Case {
    const char* name;
    json state;
    std::function<void(const Cab&)> check;
};

class CabinAnimate : public ::testing::TestWithParam<Case> {};

TEST_P(CabinAnimate, drives_the_instruments) {
    Cab c;
    json s = GetParam().state;
    s["dt"] = 1.0 / 6.0;  // every smoothed part lands on its target in one call
    c.run(s);
    GetParam().check(c);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CabinAnimate,
    ::testing::Values(
        Case{"reverse_reads_as_forward",
             {{"kmh", -30}},
             [](const Cab& c) {
                 // The dial runs from 2.2 at rest to -2.2 at 140 km/h, a sweep of 4.4. Speed
                 // counts without its sign, so -30 takes off 4.4 * 30 / 140, about 0.94, and the
                 // needle stands near 1.26.
                 EXPECT_NEAR(c.z_angle("gauges/needle_speed"), 2.2f - 4.4f * 30.0f / 140.0f, 1e-4f);
             }},
        Case{"over_the_scale_pins",
             {{"kmh", 200}, {"rpm", 7000}},
             [](const Cab& c) {
                 // Both values lie beyond their dials and stop at the end, 2.2 - 4.4 = -2.2,
                 // rather than turning on past it.
                 EXPECT_NEAR(c.z_angle("gauges/needle_speed"), -2.2f, 1e-4f);
                 EXPECT_NEAR(c.z_angle("gauges/needle_rpm"), -2.2f, 1e-4f);
             }},
        Case{"odometer_cuts",
             {{"odo", 12.7}},
             [](const Cab& c) { EXPECT_EQ(c.label("gauges/lcd_odo")->text(), "000012"); }},
        Case{"odometer_grows",
             {{"odo", 1234567.9}},
             [](const Cab& c) { EXPECT_EQ(c.label("gauges/lcd_odo")->text(), "1234567"); }},
        Case{"no_radio_key_keeps_the_text",
             {{"gear", "4"}},
             [](const Cab& c) {
                 // Without a radio key the state holds false rather than a text, and the display
                 // keeps what it had.
                 EXPECT_EQ(c.label("radio_txt")->text(), "FM --.-");
                 EXPECT_EQ(c.label("gauges/lcd_gear")->text(), "4");
             }},
        Case{"radio_text",
             {{"radio", "OFF"}},
             [](const Cab& c) { EXPECT_EQ(c.label("radio_txt")->text(), "OFF"); }},
        Case{"hazard_centres_the_stalk",
             {{"blink", "hazard"}, {"tl_blinkL", true}, {"tl_blinkR", true}},
             [](const Cab& c) {
                 // Hazard lights are no stalk position, so the stalk stays centred while both
                 // arrows shine in their full colour.
                 EXPECT_NEAR(c.z_angle("stalk_L"), 0.0f, 1e-6f);
                 for (const char* p : {"gauges/tl_blinkL", "gauges/tl_blinkR"}) {
                     auto* l = c.label(p);
                     EXPECT_EQ(l->desc().color, l->get_meta<glm::vec4>("col"));
                 }
                 auto* off = c.label("gauges/tl_head");
                 EXPECT_NEAR(off->desc().color.b, off->get_meta<glm::vec4>("col").b * 0.16f, 1e-6f);
             }},
        Case{"left_blink",
             {{"blink", "left"}},
             [](const Cab& c) { EXPECT_NEAR(c.z_angle("stalk_L"), -0.18f, 1e-5f); }},
        Case{"hp_55_no_crack",
             {{"hp", 55}},
             [](const Cab& c) { EXPECT_FALSE(c.node("ws_crack")->is_visible()); }},
        Case{"hp_54_9_cracks",
             {{"hp", 54.9}},
             [](const Cab& c) { EXPECT_TRUE(c.node("ws_crack")->is_visible()); }},
        Case{"rain_0_01_hidden",
             {{"rain", 0.01}},
             [](const Cab& c) { EXPECT_FALSE(c.node("ws_rain")->is_visible()); }},
        Case{"rain_0_02_shown",
             {{"rain", 0.02}},
             [](const Cab& c) {
                 auto* film = dynamic_cast<ModelNode*>(c.node("ws_rain"));
                 EXPECT_TRUE(film->is_visible());
                 EXPECT_FLOAT_EQ(film->surface_material(0)->albedo.a, 0.02f);
             }},
        Case{"shifting_clutch_down_lever_to_neutral",
             {{"gear", "5"}, {"shift", 0.2}},
             [](const Cab& c) {
                 // During a shift the clutch goes down and the lever passes through neutral,
                 // though the display already shows the gear.
                 EXPECT_NEAR(c.x_angle("pedal_clutch"), 0.4f, 1e-5f);
                 EXPECT_NEAR(c.z_angle("gear_lever"), 0.0f, 1e-5f);
                 EXPECT_NEAR(c.x_angle("gear_lever"), 0.0f, 1e-5f);
                 EXPECT_EQ(c.label("gauges/lcd_gear")->text(), "5");
             }},
        Case{"gear_slot",
             {{"gear", "R"}, {"hb", true}, {"thr", 1}, {"ign", true}},
             [](const Cab& c) {
                 // With no shift running the lever leans about both axes to reach its slot, so
                 // reverse is told by the pair of angles.
                 EXPECT_NEAR(c.z_angle("gear_lever"), 0.22f, 1e-5f);
                 EXPECT_NEAR(c.x_angle("gear_lever"), -0.2f, 1e-5f);
                 EXPECT_NEAR(c.x_angle("handbrake"), -0.45f, 1e-5f);
                 EXPECT_NEAR(c.x_angle("pedal_gas"), 0.35f, 1e-5f);
                 auto* light = dynamic_cast<render::Light3D*>(c.node("gauges/cluster_light"));
                 EXPECT_EQ(light->energy(), 0.25f);
             }},
        Case{"wheel_and_horn",
             {{"steer", 0.3}, {"horn", true}},
             [](const Cab& c) {
                 // The wheel turns against the sign of the steering value, 2.6 rad for each unit:
                 // 0.3 * 2.6 = 0.78.
                 EXPECT_NEAR(c.z_angle("steering/spin"), -0.78f, 1e-5f);
                 EXPECT_EQ(c.node("steering/spin/horn")->position().z, -0.012f);
             }}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(CabinModel, smoothing_eases_the_needles_and_the_springs_settle_back) {
    Cab c;
    c.run({{"kmh", 140}, {"dt", 0.05}});
    // One step of 0.05 s covers half the way to the target. From 2.2 toward -2.2 that is the
    // middle of the dial, 0.
    EXPECT_NEAR(c.z_angle("gauges/needle_speed"), 2.2f - 4.4f * 0.5f, 1e-4f);
    c.run({{"accel", 8}, {"lat", 5}}, 30);
    EXPECT_GT(c.x_angle("icon"), 0.05f);
    // The springs store their speed as metadata on the nodes themselves, so they carry on from
    // call to call with no outside object.
    EXPECT_NE(c.node("key")->get_meta<double>("vz", 0.0), 0.0);
    EXPECT_NE(c.node("dog/head")->get_meta<double>("v", 0.0), 0.0);
    // An empty state has no push and no speed, so the springs die down and the needle returns to
    // rest within these 48 s.
    c.run(json::object(), 3000);
    EXPECT_NEAR(c.x_angle("icon"), 0.0f, 1e-3f);
    EXPECT_NEAR(c.x_angle("dog/head"), 0.0f, 1e-3f);
    EXPECT_NEAR(c.z_angle("gauges/needle_speed"), 2.2f, 1e-4f);
    CabinModel::animate(nullptr, CabinState{});  // nothing to do
    // The root has the right name but no children, so each part must be looked up and passed over
    // when it isn't there.
    Node3D bare("cabin_interior");
    CabinModel::animate(&bare, CabinState::from_json({{"kmh", 50}}));  // every node missing
}

}  // namespace
