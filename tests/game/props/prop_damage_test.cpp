// Impacts, damage, cracks, breaking and blows.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/model_node.h"
#include "game/props/prop.h"
#include "prop_fixture.h"

namespace {

using game::Prop;
using props_test::PropWorld;

// The table rows fill this by position, so the order of the fields matters. The two trailing flags
// default to false, and a row that needs only `safe` must still write `held` before it.
struct ImpactCase {
    const char* name;
    const char* item;
    std::vector<double> dvs;  // impacts, one game step apart
    double hp;                // expected health afterwards
    bool cracked, broken;
    bool held = false;
    bool safe = false;  // within its immunity time
};

// Empty on purpose: it gives the parameterised test its own suite name.
class ImpactTable : public ::testing::TestWithParam<ImpactCase> {};

// Each row gets a new world. The prop is still readable after it breaks, because its freeing waits
// for a frame and this test runs none.
TEST_P(ImpactTable, gives_the_damage_of_the_thresholds) {
    const ImpactCase& c = GetParam();
    PropWorld w;
    Prop* p = w.spawn_ready(c.item, {0, 0.3f, 0});
    ASSERT_NE(p, nullptr);
    if (c.held) p->held = true;
    // One second ahead of the clock, which covers the single impact of the immune row.
    if (c.safe) p->safe_until = w.game.time + 1.0;
    for (double dv : c.dvs) {
        p->on_impact(dv);
        // Half a second is well past the sound gap of 0.06 s, so repeated impacts are heard
        // separately.
        w.game.time += 0.5;
    }
    EXPECT_NEAR(p->hp, c.hp, 1e-9);
    EXPECT_EQ(p->cracked, c.cracked);
    EXPECT_EQ(p->broken, c.broken);
    // The sound does not depend on damage: held, immune and unharmed props are heard too.
    EXPECT_EQ(w.sound.count("impact"), int(c.dvs.size()));
}

// Damage is 1.2 for each m/s above the safe speed, which is 6 for t_frag1 and 7 for t_hp: (8 - 6)
// × 1.2 = 2.4, and (50 - 7) × 1.2 = 51.6. At 11 the fragile item takes 9999 and breaks without
// cracking first. Cracking goes by the amount of damage, not by its share of the health: 2.4 of
// 100 cracks, while 0.36 of 4 does not. Health is not clamped at zero.
INSTANTIATE_TEST_SUITE_P(
    Prop, ImpactTable,
    ::testing::Values(
        ImpactCase{"fragile_cracks_then_breaks", "t_frag1", {8}, 4 - 2.4, true, false},
        ImpactCase{"fragile_second_blow_breaks", "t_frag1", {8, 8}, 4 - 4.8, true, true},
        ImpactCase{"fragile_at_break_speed_breaks_at_once", "t_frag1", {11}, 4 - 9999, false, true},
        ImpactCase{"fragile_at_safe_speed_is_unharmed", "t_frag1", {6}, 4, false, false},
        ImpactCase{"health_without_speeds_dent_speed_is_safe", "t_hp", {7}, 100, false, false},
        ImpactCase{"health_without_speeds_takes_the_excess", "t_hp", {9}, 100 - 2.4, true, false},
        ImpactCase{
            "health_without_speeds_never_breaks_outright", "t_hp", {50}, 100 - 51.6, true, false},
        ImpactCase{"no_fragility_no_health_takes_nothing", "t_tough", {50}, 1, false, false},
        ImpactCase{"held_takes_no_impact_damage", "t_frag1", {20}, 4, false, false, true},
        ImpactCase{"immune_takes_no_impact_damage", "t_frag1", {20}, 4, false, false, false, true},
        ImpactCase{"small_damage_does_not_crack", "t_frag1", {6.3}, 4 - 0.36, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PropImpact, crack_darkens_once_toasts_and_puffs_every_time) {
    PropWorld w;
    Prop* p = w.spawn_ready("t_hp", {0, 0.3f, 0});
    auto* mesh = p->meshes().at(0);
    // Copied by value, so that it keeps the colour from before the crack.
    glm::vec4 before = mesh->surface_material(0)->albedo;
    p->damage(2, std::nullopt, "punch");
    glm::vec4 after = mesh->surface_material(0)->albedo;
    // The crack multiplies the colour by 0.8 and leaves alpha alone. A second darkening would give
    // 0.64 of the original, which the check after the next damage rules out.
    EXPECT_NEAR(after.r, before.r * 0.8f, 1e-5f);
    EXPECT_EQ(after.a, before.a);
    p->damage(2, std::nullopt, "punch");
    EXPECT_NEAR(mesh->surface_material(0)->albedo.r, before.r * 0.8f, 1e-5f);  // once
    // The shared library material is untouched.
    EXPECT_EQ(game::Mats::get_mat(w.mats, "white")->albedo, before);
}

TEST(PropImpact, two_impacts_within_the_gap_play_one_sound_and_both_hurt) {
    PropWorld w;
    Prop* p = w.spawn_ready("t_hp", {0, 0.3f, 0});
    p->on_impact(9);
    // Shorter than the gap of 0.06 s. The recording fake does not filter anything, so it is the
    // prop that must hold back the second sound.
    w.game.time += 0.05;
    p->on_impact(9);
    EXPECT_EQ(w.sound.count("impact"), 1);
    // Both impacts count in full: 2 × (9 - 7) × 1.2 = 4.8.
    EXPECT_NEAR(p->hp, 100 - 4.8, 1e-9);
}

TEST(PropImpact, impact_sound_carries_material_strength_and_key) {
    PropWorld w;
    Prop* p = w.spawn_ready("t_crate", {0, 0.3f, 0});
    p->on_impact(4.5);
    ASSERT_EQ(w.sound.played.size(), 1u);
    const auto& o = w.sound.played[0].opts;
    EXPECT_EQ(o["material"], "cardboard");
    // The strength is the raw velocity change, not the part above the dent speed.
    EXPECT_DOUBLE_EQ(o["strength"].get<double>(), 4.5);
    // The key is the prop's own id, so the sounds of two props can be told apart.
    EXPECT_EQ(o["key"], p->pid);
    EXPECT_DOUBLE_EQ(o["gap"].get<double>(), 0.06);
}

TEST(PropImpact, box_dropped_from_two_metres_sounds_and_takes_its_damage) {
    PropWorld w;
    Prop* p = w.spawn_ready("t_crate", {0, 2.2f, 0});  // bottom 2 m above the floor
    // The fall takes about 0.64 s, or 38 steps. 90 steps leave room for the bounces.
    w.step(90);
    ASSERT_GE(w.sound.count("impact"), 1);
    double dv = w.sound.played[0].opts["strength"].get<double>();
    // About 6.26 m/s. The tolerance takes up the coarse steps of the simulation.
    EXPECT_NEAR(dv, std::sqrt(2 * 9.81 * 2.0), 0.8);  // the fall speed, stopped
    // Bounces may hurt as well, so the expected health is rebuilt from the recorded strengths. The
    // first landing alone costs about (6.26 - 3) × 1.2 = 3.9.
    double expected = 10.0;
    for (auto& s : w.sound.played) {
        double d = s.opts["strength"].get<double>();
        if (d > 3.0) expected -= (d - 3.0) * 1.2;  // dentSpeed 3
    }
    EXPECT_NEAR(p->hp, expected, 1e-6);
    EXPECT_LT(p->hp, 10.0);
    EXPECT_TRUE(p->cracked);
}

TEST(PropImpact, velocity_change_of_exactly_the_threshold_is_no_impact) {
    PropWorld w;
    // Without gravity, the velocity changes set by the test are the ones that count.
    w.physics.set_gravity({0, 0, 0});
    Prop* p = w.spawn_ready("t_crate", {0, 5, 0});
    // One step lets the prop take its resting velocity as the base for the next comparison.
    w.step();
    p->set_velocity({1.4f, 0, 0});
    // A jump from 0 to 1.4 sits on the threshold, and the comparison is strict. The further steps
    // make 1.4 the new base, so the next change is 3.0.
    w.step(3);
    EXPECT_EQ(w.sound.count("impact"), 0);
    p->set_velocity({1.4f + 3.0f, 0, 0});
    w.step();
    EXPECT_EQ(w.sound.count("impact"), 0);  // reported one step later
    w.step();
    EXPECT_EQ(w.sound.count("impact"), 1);
}

TEST(PropImpact, changes_in_the_first_moments_after_spawning_are_ignored) {
    PropWorld w;
    w.physics.set_gravity({0, 0, 0});
    // Plain spawn, not spawn_ready: the warm-up must still be running. A change of 8 would
    // otherwise be far above the threshold.
    Prop* p = w.spawn("t_crate", {0, 5, 0});
    w.step();
    p->set_velocity({8, 0, 0});
    w.step(3);
    EXPECT_EQ(w.sound.count("impact"), 0);
}

TEST(PropImpact, expected_velocity_is_measured_against_once) {
    PropWorld w;
    w.physics.set_gravity({0, 0, 0});
    Prop* p = w.spawn_ready("t_crate", {0, 5, 0});
    w.step();
    p->set_velocity({6, 0, 0});
    // Without this, a jump of 6 m/s would count as an impact, as the jump of 3 does in the
    // threshold test.
    p->expect_v = glm::vec3(6, 0, 0);  // the carrying code set it
    // The later steps compare in the ordinary way again and find no change.
    w.step(3);
    EXPECT_EQ(w.sound.count("impact"), 0);
}

TEST(PropImpact, fragile_item_thrown_at_a_wall_breaks_into_shards) {
    PropWorld w;
    // The near face stands at x = 2.8, which the vase reaches in about 12 steps at 14 m/s, before
    // it can fall to the floor.
    w.add_static_box({3, 1, 0}, {0.2f, 1, 2});
    Prop* vase = w.spawn_ready("vase", {0, 1, 0});
    // A weak reference, because the vase is freed during the test and its raw pointer is then
    // dangling.
    engine::WeakRef<Prop> ref(vase);
    // The shard count and the sound name are copied now, while the vase still exists.
    const int shard_count = vase->def().shards;
    const std::string break_sound = vase->def().break_sound_name();
    vase->set_velocity({14, 0, 0});
    int broke = 0;
    w.game.on(nullptr, "prop:broken", [&](const game::EventData&) { ++broke; });
    w.step(40);
    // Breaking queues the free, and the frame carries it out. The weak reference reads null only
    // after that.
    w.frame();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(broke, 1);
    EXPECT_EQ(w.game.stats.get("broken"), 1);
    ASSERT_EQ(w.shards.spawned.size(), 1u);
    EXPECT_EQ(w.shards.spawned[0].n, shard_count);  // the vase itself is gone
    EXPECT_FLOAT_EQ(w.shards.spawned[0].burst, 2.2f);
    EXPECT_EQ(w.sound.count(break_sound), 1);
    EXPECT_TRUE(w.game.live_props().empty());
}

TEST(PropImpact, kept_broken_item_stays_without_shards_or_sound) {
    PropWorld w;
    Prop* p = w.spawn_ready("t_keep", {0, 0.3f, 0});
    p->on_impact(12);
    EXPECT_TRUE(p->broken);
    EXPECT_FALSE(p->removed);
    // Destroyed and removed are separate facts: a kept item counts as destroyed but stays in the
    // world and can be used.
    EXPECT_TRUE(p->destroyed());
    EXPECT_TRUE(w.shards.spawned.empty());
    EXPECT_EQ(w.sound.count("woodBreak"), 0);
    EXPECT_EQ(w.game.live_props().size(), 1u);
    EXPECT_FALSE(p->get_prompt().empty());  // still carried
}

TEST(PropImpact, explicit_null_break_sound_breaks_silently) {
    PropWorld w;
    Prop* p = w.spawn_ready("t_mute", {0, 0.3f, 0});
    p->do_break();
    EXPECT_TRUE(p->removed);
    // No sound at all, not even an impact, because do_break is called directly.
    EXPECT_EQ(w.sound.played.size(), 0u);
    // Breaking again must do nothing, or the statistics would count one prop twice.
    p->do_break();
    EXPECT_EQ(w.game.stats.get("broken"), 1);
}

TEST(PropImpact, breaking_in_the_hands_lets_go) {
    PropWorld w;
    Prop* p = w.spawn_ready("t_frag1", {0, 0.3f, 0});
    // The pick-up goes through the fake player, which stores the prop as held and marks it so.
    p->interact("use");
    p->damage(50, std::nullopt, "punch");
    // The weak reference alone would not show this: no frame has run, so the prop still exists and
    // must have been let go explicitly.
    EXPECT_EQ(w.player.held_prop(), nullptr);
    // At least one, since the break may ask for the release more than once.
    EXPECT_GE(w.player.releases, 1);
}

TEST(PropHit, push_and_punch_impulses_scale_with_mass_and_strength) {
    struct Case {
        const char* kind;
        double strength, impulse;
    };
    // The mass is 30, so the push gives 90 / 30 = 3 m/s. The weaker punch gives 35 × 0.75 = 26.25,
    // or 0.875 m/s. A quarter of the impulse is added upward.
    for (Case c : {Case{"push", 1.0, 90.0}, Case{"punch", 1.0, 35.0}, Case{"punch", 0.75, 26.25}}) {
        SCOPED_TRACE(c.kind);
        PropWorld w;
        w.physics.set_gravity({0, 0, 0});
        w.player.str = c.strength;
        Prop* p = w.spawn_ready("t_heavy", {0, 5, 0});
        // Hitting the centre of mass keeps spin out of the result.
        p->on_hit(0, {1, 0, 0}, w.physics.center_of_mass(p->body()), c.kind);
        glm::vec3 v = p->velocity();
        EXPECT_NEAR(v.x, c.impulse / 30.0, 1e-3);
        EXPECT_NEAR(v.y, 0.25 * c.impulse / 30.0, 1e-3);
        // Heard without any step having run, so the blow plays it directly and does not wait for
        // the velocity comparison.
        EXPECT_EQ(w.sound.count("impact"), 1);
    }
}

TEST(PropHit, kick_launches_marks_the_throw_and_starts_the_sweep) {
    PropWorld w;
    w.physics.set_gravity({0, 0, 0});
    Prop* p = w.spawn_ready("t_crate", {0, 5, 0});
    // The first argument is 6.25, which times 80 makes the power of 500.
    p->on_hit(500.0 / 80.0, {0, 0, 1}, w.physics.center_of_mass(p->body()), "kick");
    // power 500: dv = 20 × min(1, sqrt(0.6)); impulse min(10 dv, 125).
    double dv = 500.0 / 25.0 * std::sqrt(0.6);
    // dv is about 15.5, so 10 × dv would be 155. The cap of 125 applies, and the crate of mass 10
    // leaves at 12.5 m/s.
    EXPECT_NEAR(p->velocity().z, std::min(10 * dv, 125.0) / 10.0, 1e-3);
    EXPECT_TRUE(p->has_meta("thrown_t"));
    EXPECT_EQ(p->get_meta<game::ObjRef>("thrown_by").get(), &w.player);
    EXPECT_GT(p->ccd_until(), w.game.time);
    EXPECT_TRUE(w.physics.settings(p->body()).ccd);
}

TEST(PropBurn, burns_for_its_time_then_chars_once) {
    PropWorld w;
    Prop* p = w.spawn_ready("box_hall1", {0, 0.3f, 0});
    int charred = 0;
    w.game.on(nullptr, "prop:charred", [&](const game::EventData&) { ++charred; });
    p->ignite();
    // The timer doubles as the burning flag, 0 meaning not on fire, so ignition starts it slightly
    // above zero.
    EXPECT_DOUBLE_EQ(p->burning, 0.01);
    // Setting the timer forward saves simulating the 14 seconds.
    p->burning = Prop::BURN_TIME - 1.0 / 60.0;  // one step short of 14 s
    w.step();
    EXPECT_FALSE(p->charred);  // exactly 14 s is not yet past it
    w.step();
    EXPECT_TRUE(p->charred);
    EXPECT_EQ(p->burning, 0.0);
    w.step(5);
    // The five further steps must not send the event again.
    EXPECT_EQ(charred, 1);
    EXPECT_EQ(w.game.stats.get("burned"), 1);
    // Compares the material references: a charred mesh uses the shared library material, not a
    // copy.
    EXPECT_EQ(p->meshes()[0]->surface_material(0), game::Mats::get_mat(w.mats, "charred"));
    p->ignite();
    EXPECT_EQ(p->burning, 0.0);  // never again
}

TEST(PropBurn, keep_mat_meshes_keep_their_material_when_charred) {
    PropWorld w;
    Prop* p = w.spawn_ready("box_hall1", {0, 0.3f, 0});
    auto* m = p->meshes()[0];
    auto own = m->surface_material(0);
    m->set_meta("keepMat", true);
    p->ignite();
    // 900 steps are 15 s, one more than the burning time.
    w.step(int(15 * 60));
    EXPECT_TRUE(p->charred);
    EXPECT_EQ(m->surface_material(0), own);
}

TEST(PropBurn, non_flammable_never_burns_and_extinguish_stops_it) {
    PropWorld w;
    Prop* mug = w.spawn_ready("mug", {0, 0.3f, 0});
    mug->ignite();
    EXPECT_EQ(mug->burning, 0.0);
    Prop* box = w.spawn_ready("box_hall1", {2, 0.3f, 0});
    box->ignite();
    w.step(30);
    box->extinguish();
    EXPECT_EQ(box->burning, 0.0);
    // 20 s, well past the burning time, so a timer that was still running would have charred the
    // box.
    w.step(20 * 60);
    EXPECT_FALSE(box->charred);
}

}  // namespace
