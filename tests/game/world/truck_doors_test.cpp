/*
 * Runs the truck's rear and cab doors at a fixed 1/60 s step and checks angles, visibility, the
 * gate and the order of sounds. Rig builds a real model and hands the doors a recording sound
 * sink, whose log the tests compare as a whole. Calls such as toggle() and swing() set a target
 * and play the opening sound at once; update() then moves the doors, and the closing sounds and
 * the gate follow from it.
 */
#include "game/world/truck_doors.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "engine/render/render_world.h"
#include "game/world/truck_model.h"
#include "game/world/truck_store.h"

namespace {

using engine::Node3D;
using game::TruckDoors;
namespace phys = engine::physics;

constexpr double DT = 1.0 / 60.0;

// Both kinds of sound go into one log, so their relative order can be checked. The log is held by
// reference and must outlive the doors that own this object.
class Sounds : public game::DoorSounds {
public:
    explicit Sounds(std::vector<std::string>& log, bool rear = true) : _log(log), _rear(rear) {}
    // With rear set to false just the rear door sample is reported missing, which brings out the
    // fallback sounds.
    bool has(const std::string& id) const override { return _rear || id != "truck/rear_doors"; }
    void sample(const std::string& id, const glm::vec3&, double) override { _log.push_back(id); }
    void play(const std::string& name, const engine::json&) override { _log.push_back(name); }

private:
    std::vector<std::string>& _log;
    bool _rear;
};

// Member order matters: the model needs the store and the world, and the doors need the model, the
// physics and the log. Destruction runs in reverse, so the doors go before everything they point
// to.
struct Rig {
    game::TruckStore store;
    engine::render::RenderWorld world;
    phys::PhysicsWorld physics;
    std::unique_ptr<Node3D> model = game::TruckModel::build(store, world);
    std::vector<std::string> played;
    TruckDoors doors{model.get(), &physics, std::make_unique<Sounds>(played)};
    phys::BodyId gate() {
        phys::BodyDesc d;
        d.motion = phys::Motion::fixed;
        return physics.add_body(d);
    }
    // Steps until every rear door rests at its target; the seconds it took.
    double settle(double max = 3.0) {
        double t = 0.0;
        auto moving = [&] {
            // The exact comparison relies on update() landing a door precisely on its target; the
            // time limit ends the loop if one does not.
            for (const auto& d : doors.rear())
                if (d.a != d.tgt) return true;
            return false;
        };
        while (moving() && t < max) {
            doors.update(DT);
            t += DT;
        }
        return t;
    }
};

TEST(TruckDoors, starts_open_as_built_and_opening_again_changes_nothing) {
    Rig r;
    ASSERT_EQ(r.doors.rear().size(), 2u);
    EXPECT_EQ(r.doors.cab().size(), 2u);
    EXPECT_TRUE(r.doors.is_open());
    r.doors.set_loading(true);
    r.doors.update(DT);
    EXPECT_TRUE(r.played.empty());
    EXPECT_TRUE(r.doors.ramp()->is_visible());
    for (const auto& d : r.doors.rear()) EXPECT_EQ(d.a, TruckDoors::REAR_MAX);
}

TEST(TruckDoors, closing_shuts_in_about_a_second_hides_the_ramp_gates_the_rear_and_slams_once) {
    Rig r;
    const phys::BodyId body = r.gate();
    r.doors.make_gate(body, {0, 0, 0});
    EXPECT_FALSE(r.doors.is_gate_enabled());  // made while loading
    r.doors.toggle();
    EXPECT_FALSE(r.doors.is_open());
    EXPECT_FALSE(r.doors.ramp()->is_visible());
    EXPECT_FALSE(r.doors.is_gate_enabled());  // not in the middle of the step
    EXPECT_EQ(r.played, std::vector<std::string>{"truck/rear_doors"});
    const double t = r.settle();
    // 62 steps of 1/60 s make 1.033 s.
    EXPECT_NEAR(t, 1.03, 0.02);
    EXPECT_TRUE(r.doors.is_gate_enabled());
    // Half a second more at rest would show a slam that repeats with each update.
    for (int i = 0; i < 30; ++i) r.doors.update(DT);
    EXPECT_EQ(r.played, (std::vector<std::string>{"truck/rear_doors", "doorClose"}));
    EXPECT_FALSE(r.doors.is_closing());
    auto* L = dynamic_cast<Node3D*>(r.model->find_child("door_rear_L", false));
    EXPECT_NEAR(L->rotation().y, 0.0f, 1e-6f);
    // A gate made after the change starts on.
    Rig shut;
    shut.doors.set_loading(false, false);
    shut.doors.make_gate(shut.gate(), {0, 0, 0});
    EXPECT_TRUE(shut.doors.is_gate_enabled());
    EXPECT_TRUE(shut.played.empty());
}

TEST(TruckDoors, turned_back_before_shutting_no_slam_follows) {
    Rig r;
    r.doors.toggle();
    // Half a second is about the middle of the 1.03 s swing, so the doors are turned back before
    // they shut.
    for (int i = 0; i < 30; ++i) r.doors.update(DT);
    r.doors.toggle();
    r.settle();
    for (int i = 0; i < 60; ++i) r.doors.update(DT);
    EXPECT_EQ(r.played, (std::vector<std::string>{"truck/rear_doors", "truck/rear_doors"}));
    EXPECT_TRUE(r.doors.is_open());
}

TEST(TruckDoors, without_the_rear_sample_opening_creaks_and_closing_is_quiet_till_the_slam) {
    game::TruckStore store;
    engine::render::RenderWorld world;
    auto model = game::TruckModel::build(store, world);
    std::vector<std::string> played;
    TruckDoors d(model.get(), nullptr, std::make_unique<Sounds>(played, false));
    d.set_loading(false);
    // Two seconds cover the whole swing, so the slam is logged before the doors open again.
    for (int i = 0; i < 120; ++i) d.update(DT);
    d.set_loading(true);
    EXPECT_EQ(played, (std::vector<std::string>{"doorClose", "creak"}));
}

TEST(TruckDoors, a_swung_cab_door_opens_for_0_9_s_then_closes_in_about_0_68_s) {
    Rig r;
    r.doors.swing(-1);
    // A reference to the live door, so the loops below see its timer and angle change with each
    // update.
    const auto& d = r.doors.cab().at(-1);
    EXPECT_TRUE(d.outer.get()->is_visible());
    int steps = 0;
    double peak = 0.0;
    while (d.t > 0.0) r.doors.update(DT), ++steps, peak = std::max(peak, d.a);
    // 0.9 s at 60 steps a second is 54.
    EXPECT_EQ(steps, 54);
    EXPECT_NEAR(peak, 1.148, 0.002);
    double closing = DT;  // the step that ran out the timer turned it back already
    while (d.outer.get()->is_visible() && closing < 2.0) r.doors.update(DT), closing += DT;
    // The outer door is hidden once it is shut, which ends the loop above; 0.68 s is about 41
    // steps.
    EXPECT_NEAR(closing, 0.68, 0.04);
    EXPECT_EQ(d.a, 0.0);
    EXPECT_EQ(r.played, (std::vector<std::string>{"truck/door_open", "truck/door_close"}));
    EXPECT_EQ(r.doors.cab().at(1).a, 0.0);  // the other side never moved
    r.doors.swing(3);                       // no such side
    EXPECT_EQ(r.played.size(), 2u);
}

TEST(TruckDoors, without_a_model_there_is_nothing_to_move) {
    std::vector<std::string> played;
    TruckDoors d(nullptr, nullptr, std::make_unique<Sounds>(played));
    EXPECT_EQ(d.rear_world_pos(), glm::vec3(0.0f));
    d.toggle();
    // With no rear doors to wait for, a single update finishes the closing and plays the slam. The
    // swing after it adds no sound, as there is no cab door either.
    d.update(DT);
    d.swing(1);
    EXPECT_FALSE(d.is_open());
    EXPECT_EQ(played, (std::vector<std::string>{"truck/rear_doors", "doorClose"}));
}

}  // namespace
