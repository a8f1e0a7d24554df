// The third-person body on the mover's generated model: which clip and rate each owner state
// shows, the one-shots of its actions, the death pose that blocks them, the kick's leg, the
// backpack with its items, and the item models it and the hand share.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/anim/animation_player.h"
#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "game/core/item_defs.h"
#include "game/player/hobo_body.h"
#include "game/temp_dir.h"

namespace {

using game::CharAnimator;
using game::HoboBody;
using game::PlayerLike;

// The body asks for its owner and for the time through callbacks. A test changes owner or now, and
// the change shows only after the next frame().
struct BodyWorld {
    engine::SceneTree tree;
    engine::Files files{VALMORA_GAME_DIR, "/tmp"};
    game::ItemDefsStore defs;
    double now = 0.0;
    PlayerLike owner;
    HoboBody* body = nullptr;

    // Only the body reads from other; the item definitions come from the game directory in either
    // case. Both lambdas capture this, so a BodyWorld must stay where it was built.
    explicit BodyWorld(const engine::Files* other = nullptr) {
        game::ItemDefs::load_defs(defs, files);
        auto b = std::make_unique<HoboBody>(
            game::BodyEnv{other ? *other : files, &defs, [this] { return now; }},
            [this] { return owner; });
        body = static_cast<HoboBody*>(tree.root()->add_child(std::move(b)));
    }
    // The clock moves first, so the body judges its one-shots at the new time, and the tree then
    // runs its frame with the same dt.
    void frame(double dt = 1.0 / 60.0) {
        now += dt;
        body->update_body(dt);
        tree.frame(dt);
    }
    const CharAnimator::OneShot* one(int layer) {
        const auto& o = body->anim()->one_shot(layer);
        return o ? &*o : nullptr;
    }
    // Unlike one(), this also names looping clips such as idle. It needs an animation tree, which
    // a body without a model does not have.
    std::string shown(int layer) { return body->anim()->tree()->current_clip(layer); }
};

TEST(HoboBody, follows_its_owner_a_little_behind_the_view) {
    BodyWorld w;
    w.owner.feet_vis = {1, 0, 2};
    w.owner.yaw = 0.5f;
    w.frame();
    glm::vec3 p = w.body->position();
    // The shift is 0.2 along (sin yaw, cos yaw), and the view looks toward -z at yaw 0, so it
    // points backwards. With yaw 0.5 the body stands near x 1.096, z 2.176.
    EXPECT_NEAR(p.x, 1 + 0.2f * std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(p.z, 2 + 0.2f * std::cos(0.5f), 1e-5f);
    EXPECT_TRUE(w.body->is_visible());
    w.owner.cinematic_hide = true;
    w.frame();
    EXPECT_FALSE(w.body->is_visible());
}

TEST(HoboBody, picks_the_locomotion_clip_and_its_rate) {
    struct Case {
        float hspeed;
        bool running, crouching;
        float fatigue;
        const char* clip;
        float rate;
    };
    // The rates hold clamps as well as ratios: walking is speed / 3.1, but 1.0 / 3.1 = 0.32 is
    // raised to 0.55; running is speed / 5.4, but 9.0 / 5.4 = 1.67 is cut to 1.35. The rates at
    // rest fit 1 + fatigue / 120, so 60 gives 1.5 and 30 gives 1.25. Crouching at a speed of 0.2
    // still counts as rest.
    for (const Case& c :
         {Case{0.0f, false, false, 60.0f, "idle", 1.5f},
          Case{3.1f, false, false, 0.0f, "walk", 1.0f},
          Case{1.0f, false, false, 0.0f, "walk", 0.55f}, Case{5.4f, true, false, 0.0f, "run", 1.0f},
          Case{9.0f, true, false, 0.0f, "run", 1.35f},
          Case{0.75f, false, true, 0.0f, "crouchWalk", 0.6f},
          Case{0.2f, false, true, 30.0f, "crouch", 1.25f}}) {
        SCOPED_TRACE(c.clip);
        BodyWorld w;
        w.owner.hspeed = c.hspeed;
        w.owner.running = c.running;
        w.owner.crouching = c.crouching;
        w.owner.fatigue = c.fatigue;
        w.frame();
        EXPECT_EQ(w.shown(0), c.clip);
        EXPECT_NEAR(w.body->anim()->rate(CharAnimator::LOWER), c.rate, 1e-5f);
    }
}

TEST(HoboBody, a_burp_walking_is_upper_only_and_standing_whole) {
    for (bool walking : {true, false}) {
        BodyWorld w;
        w.owner.hspeed = walking ? 2.0f : 0.0f;
        w.frame();
        w.body->trigger("burp");
        // The legs must keep walking under the burp, so the lower layer gets the one-shot only
        // when the owner stands.
        EXPECT_EQ(w.one(CharAnimator::LOWER) != nullptr, !walking);
        ASSERT_NE(w.one(CharAnimator::UPPER), nullptr);
        EXPECT_EQ(w.one(CharAnimator::UPPER)->name, "burp");
    }
}

TEST(HoboBody, a_punch_plays_the_throw_at_19_times_on_the_upper_body) {
    BodyWorld w;
    w.frame();
    w.body->trigger("punch");
    ASSERT_NE(w.one(CharAnimator::UPPER), nullptr);
    EXPECT_EQ(w.one(CharAnimator::UPPER)->name, "throw");
    EXPECT_FLOAT_EQ(w.body->anim()->rate(CharAnimator::UPPER), 1.9f);
    EXPECT_EQ(w.one(CharAnimator::LOWER), nullptr);
    w.body->trigger("moonwalk");  // no row: nothing
    EXPECT_EQ(w.one(CharAnimator::UPPER)->name, "throw");
}

TEST(HoboBody, a_dead_body_ignores_actions_until_reset) {
    BodyWorld w;
    w.frame();
    w.owner.dead = true;
    w.frame();
    EXPECT_TRUE(w.body->dead_hold());
    ASSERT_NE(w.one(CharAnimator::LOWER), nullptr);
    EXPECT_EQ(w.one(CharAnimator::LOWER)->name, "die");
    for (const char* a : {"hit", "jump", "kick", "throw"}) w.body->trigger(a);
    w.body->emote("wave");
    w.frame();
    EXPECT_EQ(w.one(CharAnimator::LOWER)->name, "die");
    // A time of -1 marks a kick that is not running, and an empty id no emote.
    EXPECT_EQ(w.body->kick_mod()->t, -1.0);
    EXPECT_EQ(w.body->emote_mod()->id, "");
    // Jumps the clock 30 s in one go; a one-shot that ran out by time would have given way to
    // idle.
    w.now += 30.0;
    w.frame();
    EXPECT_EQ(w.shown(0), "die");  // held through any time
    w.owner.dead = false;
    w.frame();
    EXPECT_FALSE(w.body->dead_hold());
    EXPECT_EQ(w.shown(0), "idle");
}

TEST(HoboBody, changes_of_the_owner_play_their_actions) {
    BodyWorld w;
    w.frame();
    // The body has seen one frame with the timers at their defaults, so it can notice them change.
    w.owner.drink_t = 1.0f;
    w.frame();
    EXPECT_EQ(w.one(CharAnimator::UPPER)->name, "drink");
    w.owner.hurt_t = 0.5f;
    w.frame();
    EXPECT_EQ(w.one(CharAnimator::LOWER)->name, "hit");
    // Off the ground upward: the jump, and still the jump (the falling pose) in a long fall.
    BodyWorld j;
    j.frame();
    j.owner.grounded = false;
    j.owner.vel.y = 5.0f;
    j.frame();
    EXPECT_EQ(j.one(CharAnimator::LOWER)->name, "jump");
    j.owner.vel.y = -3.0f;
    for (int i = 0; i < 90; ++i) j.frame();
    ASSERT_NE(j.one(CharAnimator::LOWER), nullptr);
    EXPECT_EQ(j.one(CharAnimator::LOWER)->name, "jump");
}

TEST(HoboBody, the_kick_swings_the_right_leg_and_ends) {
    BodyWorld w;
    w.frame();
    auto* sk = w.body->skel();
    ASSERT_NE(sk, nullptr);
    // Despite the variable's name this is the foot bone, the end of the leg, where the turns of
    // hip and knee add up.
    const int shin = sk->find_bone("mixamorigRightFoot");
    const glm::vec3 before = sk->bone_global_position(shin);
    w.body->trigger("kick");
    for (int i = 0; i < 15; ++i) w.frame();  // 0.25 s: the strike
    EXPECT_GT(sk->bone_global_position(shin).z, before.z + 0.3f);
    for (int i = 0; i < 30; ++i) w.frame();
    EXPECT_EQ(w.body->kick_mod()->t, -1.0);
    // The same 0.25 s read from the curve itself: the hip is at its full angle while the second
    // angle is nearly zero.
    glm::vec2 a = game::KickLeg::angles_at(0.25);
    EXPECT_NEAR(a.x, game::KickLeg::HIP, 1e-5f);
    EXPECT_NEAR(a.y, 0.08f, 1e-5f);
}

TEST(HoboBody, four_pocket_items_sit_fanned_on_the_crate) {
    BodyWorld w;
    std::vector<game::ItemRecordRef> items;
    // Takes the first four definitions that have a model file, so the test depends on no item's
    // name.
    for (const auto& [id, def] : w.defs.defs)
        if (items.size() < 4 && w.files.game_file_exists("assets/props/" + id + ".glb"))
            items.push_back(game::make_item(id));
    ASSERT_EQ(items.size(), 4u);
    w.body->refresh_backpack(items);
    engine::Node3D* pack = w.body->pack();
    ASSERT_NE(pack, nullptr);
    for (int i = 0; i < 4; ++i) {
        auto* slot = static_cast<engine::Node3D*>(pack->find_child("PackSlot" + std::to_string(i)));
        ASSERT_NE(slot, nullptr);
        // The slots stand at x -0.16, -0.055, 0.05 and 0.155, and the tilts below are -0.375,
        // -0.125, 0.125 and 0.375 rad, even about the middle of the four.
        EXPECT_NEAR(slot->position().x, -0.16f + 0.105f * float(i), 1e-5f);
        ASSERT_EQ(slot->child_count(), 1u);
        auto* m = static_cast<engine::Node3D*>(slot->children().front().get());
        // Gives the angle back from the quaternion; this holds only for a turn about z alone.
        float angle = 2.0f * std::atan2(m->rotation().z, m->rotation().w);
        EXPECT_NEAR(angle, (float(i) - 1.5f) * 0.25f, 1e-4f);
    }
    // Fewer items empty the slots past the list.
    w.body->refresh_backpack({items[0], nullptr});
    // Slot 1 is in the list but its entry is null, which empties a slot too.
    EXPECT_EQ(pack->find_child("PackSlot1")->child_count(), 0u);
    EXPECT_EQ(pack->find_child("PackSlot0")->child_count(), 1u);
}

TEST(HoboBody, a_missing_model_gives_a_body_without_skeleton_that_carries_its_crate) {
    TempDir empty;
    engine::Files none(empty.path(), empty.path());
    BodyWorld w(&none);
    EXPECT_EQ(w.body->skel(), nullptr);
    EXPECT_EQ(w.body->emote_mod(), nullptr);
    EXPECT_EQ(w.body->kick_mod(), nullptr);
    ASSERT_NE(w.body->pack(), nullptr);
    EXPECT_EQ(w.body->pack()->parent(), w.body);
    EXPECT_NEAR(w.body->pack()->position().y, 1.25f, 1e-6f);
    EXPECT_NEAR(w.body->pack()->position().z, -0.22f, 1e-6f);
    // With no skeleton, these calls and the frame after them must pass without a modifier or a
    // tree to work on.
    w.body->trigger("kick");
    w.body->emote("wave");
    w.owner.hspeed = 3.0f;
    w.frame();
    EXPECT_EQ(w.body->anim()->tree(), nullptr);
}

TEST(HoboBody, item_models_are_checked_then_sized_by_their_largest_side) {
    BodyWorld w;
    // The id becomes part of a path under assets/props, so an unknown id, an empty one and ones
    // with a slash must give null and not a model from elsewhere.
    for (const char* bad : {"no_such_item", "../world/world", "", "a/b"})
        EXPECT_EQ(HoboBody::item_model(w.files, w.defs, bad, 0.22f), nullptr) << bad;
    std::string id;
    for (const auto& [i, def] : w.defs.defs)
        if (w.files.game_file_exists("assets/props/" + i + ".glb")) {
            id = i;
            break;
        }
    ASSERT_FALSE(id.empty());
    auto m = HoboBody::item_model(w.files, w.defs, id, 0.22f);
    ASSERT_NE(m, nullptr);
    w.tree.root()->add_child(std::move(m));
    auto* holder = static_cast<engine::Node3D*>(w.tree.root()->children().back().get());
    // One factor for the axes keeps the model's proportions while its largest side is brought to
    // 0.22.
    const float s = holder->scale().x;
    EXPECT_GT(s, 0.0f);
    EXPECT_FLOAT_EQ(holder->scale().y, s);
}

}  // namespace
