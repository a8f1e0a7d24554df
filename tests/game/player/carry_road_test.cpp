/*
 * Plays the carrying of the game's own props through the whole player: keys and clicks go in, the
 * simulation steps, and the hands, grip, physics body, stats and events are compared. Scene puts a
 * player before a prop and lets it settle; take() aims and presses E, and hand_point() works out
 * where the carried prop should hang, so a test can measure how far it lags. The truck tests use a
 * loaded cargo bed instead, and the random one checks after every step that hands and grip agree.
 * The last test slides a bare character body over a floor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "carry_world.h"
#include "engine/core/math.h"
#include "engine/physics/character_body.h"
#include "game/props/yard_truck.h"

namespace {

using carry_test::CarryWorld;
namespace ph = engine::physics;

// held() returns a CarryProp pointer, so a Prop goes through this conversion to its base before
// the two are compared; null stays null.
game::CarryProp* as_carry(game::Prop* p) {
    return p;
}

// A player at the origin facing -z with a prop of the game resting ahead of him.
struct Scene : CarryWorld {
    // With an empty id no prop is made and item stays null; take() then needs a prop passed in,
    // and hand_point() must not be called.
    explicit Scene(const std::string& id = {}, float dist = 1.3f, float y = 0.3f) {
        spawn_player({0, 0, 0}, 0.0f);
        if (!id.empty()) item = prop(id, {0, y, -dist});
        seconds(1.0);  // it lands and its impact warm-up ends
    }
    // Aims at the prop and presses E; true when it is then in the hands.
    bool take(game::Prop* p = nullptr) {
        p = p ? p : item;
        aim_at(p->pos());
        step();  // the camera turns; aimed again from where it now stands
        aim_at(p->pos());
        step(2);
        press("KeyE");
        step();
        // Just the pointers are compared, because a pocket item may be gone by now. That case
        // gives false.
        return player->held() == as_carry(p);
    }
    // Works out the carry point from size and mass. A prop 0.4 m across hangs 0.7 + 0.5 * 0.4 =
    // 0.9 m from the eyes; sizes up to 0.3 m stay at 0.85 m and sizes from 2 m at 1.7 m. Weight
    // lowers it by mass / 60, so 10 kg hangs 0.17 m lower, and from 18 kg on the drop stays at 0.3
    // m.
    glm::vec3 hand_point() const {
        const game::ItemDef& d = item->def();
        glm::vec3 s = d.size_or(glm::vec3(0.4f));
        float dist = std::clamp(0.7f + 0.5f * std::max({s.x, s.y, s.z}), 0.85f, 1.7f);
        glm::vec3 c = player->pos + glm::vec3(0, player->eye, 0) + player->look_dir() * dist;
        c.y -= std::clamp(d.mass / 60.0f, 0.0f, 0.3f);
        return c;
    }
    game::Prop* item = nullptr;
};

TEST(Carry, a_kitchen_box_is_taken_with_e_carried_ten_metres_lost_behind_a_wall_and_placed) {
    Scene s("box_kitchen1");
    game::Prop* box = s.item;
    ASSERT_NE(box, nullptr);
    // The counters are set up before the first key, so that they cover the whole scene.
    int* pickups = s.count_events("prop:pickup");
    int* placed = s.count_events("prop:placed");

    s.aim_at(box->pos());
    s.step(2);
    std::vector<game::PromptEntry> pr = s.player->prompts();
    ASSERT_FALSE(pr.empty());
    EXPECT_EQ(pr[0].k, "E");
    EXPECT_EQ(pr[0].t, "prompt.take: items.box · 10 ui.kg");  // a labelled box is named by its room
    EXPECT_EQ(pr.back().t, "prompt.grab");

    ASSERT_TRUE(s.take());
    EXPECT_EQ(*pickups, 1);
    EXPECT_TRUE(box->held);
    // Grip, collision layer and gravity change together at pickup. The slip further down has to
    // put all three back, or the box would float or stay on the wrong layer.
    EXPECT_EQ(s.player->grip.body, box->body());
    EXPECT_EQ(s.physics.layer(box->body()), game::Phys::HELD);
    EXPECT_EQ(s.physics.settings(box->body()).gravity_scale, 0.0f);

    // Ten metres ahead, slower by the box's 10 kg, the box at the carry point all the way.
    s.player->pitch = 0.0f;
    // These steps let the box swing to the carry point of the level view before the walk is
    // measured.
    s.step(30);
    glm::vec3 start = s.player->pos;
    s.hold("KeyW");
    float worst = 0.0f;
    // At about 2.66 m/s ten metres take some 226 frames, so 300 leave room for the start; the
    // distance check after the loop catches a player who got stuck.
    for (int i = 0; i < 300 && glm::length(s.player->pos - start) < 10.0f; ++i) {
        s.step();
        // The first second is left out, since the box trails while he gathers speed.
        if (i > 60) worst = std::max(worst, glm::length(box->pos() - s.hand_point()));
        if (i == 120) {
            // The load takes 10 / 70 of the 3.1 m/s walk, which leaves about 2.66 m/s.
            EXPECT_NEAR(s.player->hspeed, 3.1f * (1.0f - 10.0f / 70.0f), 0.05f);
        }
    }
    s.hold("KeyW", false);
    EXPECT_GE(glm::length(s.player->pos - start), 10.0f);
    ASSERT_EQ(s.player->held(), as_carry(box));
    EXPECT_LT(worst, 0.2f);

    // A wall drops between the player and the box; he backs away and loses it 0.4 s after
    // it falls too far behind.
    s.seconds(1.0);
    float pz = s.player->pos.z;
    // The wall is 0.14 m thick with its near face 0.6 m ahead of him, so it stands between his
    // body and the carry point.
    s.solid({-3, 0, pz - 0.74f}, {3, 3, pz - 0.6f});
    s.hold("KeyS");
    double far_at = -1, lost_at = -1;
    for (int i = 0; i < 240 && lost_at < 0; ++i) {
        s.step();
        // far_at keeps the first frame with the box more than 1.8 m off and lost_at the first with
        // empty hands. Their difference is the delay alone, however long he took to back away.
        if (far_at < 0 && glm::length(box->pos() - s.hand_point()) > 1.8f) far_at = s.game.time;
        if (!s.player->held()) lost_at = s.game.time;
    }
    s.hold("KeyS", false);
    ASSERT_GT(lost_at, 0);
    EXPECT_NEAR(lost_at - far_at, 0.4, 0.05);
    EXPECT_EQ(s.hud.toasts.back(), "bad:notify.slipped");
    EXPECT_FALSE(box->held);
    EXPECT_FALSE(s.player->grip.attached());
    EXPECT_EQ(s.physics.layer(box->body()), game::Phys::PROP);
    EXPECT_EQ(s.physics.settings(box->body()).gravity_scale, 1.0f);

    // From the far side of the wall: taken again and put down softly with E.
    s.seconds(1.0);
    glm::vec3 b = box->pos();
    // A yaw of pi faces +z, so he stands 1.3 m beyond the box and looks back at it, with the wall
    // behind it.
    s.player->teleport({b.x, 0.0f, b.z - 1.3f}, engine::pi<float>);
    s.step();
    ASSERT_TRUE(s.take());
    s.step(30);
    s.press("KeyE");
    s.step();
    EXPECT_EQ(s.player->held(), nullptr);
    EXPECT_EQ(*placed, 1);
    // A put-down starts the soft timer, gives at least a second of grace and lets the box sink at
    // 0.2 m/s, so that it comes to rest unbroken.
    EXPECT_GT(box->soft_t(), 0.0);
    EXPECT_GE(box->safe_until, s.game.time + 1.0);
    EXPECT_NEAR(box->velocity().y, -0.2f, 0.05f);
    s.seconds(2.0);
    EXPECT_LT(glm::length(box->velocity()), 0.05f);
    EXPECT_NEAR(box->pos().y, 0.2f, 0.03f);
    EXPECT_FALSE(box->destroyed());
}

// The speed is what the throw itself adds; the test adds the share that comes from the player's
// own motion.
struct ThrowCase {
    const char* id;
    float fatigue;
    float speed;  // at standstill
    bool shove;
};

class CarryThrows : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(CarryThrows, f_throws_at_the_strong_speed_by_mass_and_shoves_heavy_props) {
    const ThrowCase& c = GetParam();
    Scene s(c.id, 1.6f, 0.6f);
    ASSERT_NE(s.item, nullptr);
    ASSERT_TRUE(s.take());
    int* thrown = s.count_events("prop:thrown");
    s.player->pitch = 0.0f;
    s.step(20);
    // Fatigue is set right before the throw, so the steps above cannot change it.
    s.player->fatigue = c.fatigue;
    // A throw follows the look raised by 0.06. A shove drops the pitch of the look and keeps a
    // rise of 0.05, so a heavy prop leaves almost level.
    glm::vec3 d = glm::normalize(s.player->look_dir() + glm::vec3(0, 0.06f, 0));
    if (c.shove) d = glm::normalize(glm::vec3(d.x, 0.05f, d.z));
    // Read before the key is pressed, because the prop inherits 0.6 of the horizontal speed the
    // player has at that moment.
    glm::vec3 pv = s.player->vel;
    s.press("KeyF");
    s.step();
    glm::vec3 v = s.item->velocity();
    glm::vec3 want = glm::vec3(0.6f * pv.x, 0, 0.6f * pv.z) + d * c.speed;
    EXPECT_LT(glm::length(v - want), 0.05f) << c.id;
    EXPECT_EQ(s.player->held(), nullptr);
    EXPECT_FALSE(s.item->held);
    EXPECT_EQ(*thrown, 1);
    EXPECT_EQ(s.game.stats.get("thrown"), 1);
    EXPECT_EQ(s.item->get_meta<game::ObjRef>("thrown_by").get(), s.player);
    // A throw leaves no grace time, unlike the put-down with E.
    EXPECT_EQ(s.item->safe_until, 0.0);
    EXPECT_EQ(s.physics.settings(s.item->body()).gravity_scale, 1.0f);
}

// Light props leave at 18 m/s, and fatigue 90 takes a quarter of that, leaving 13.5. Above 6 kg
// the speed falls with the root of 6 / mass: the 10 kg box gets 18 * sqrt(0.6), about 13.9, and
// the table's third under the root gives about 10.4. The 50 kg sofa is shoved at 60 / 50 = 1.2.
INSTANTIATE_TEST_SUITE_P(
    Carry, CarryThrows,
    ::testing::Values(ThrowCase{"vase", 0.0f, 18.0f, false}, ThrowCase{"vase", 90.0f, 13.5f, false},
                      ThrowCase{"box_kitchen1", 0.0f, 18.0f * std::sqrt(0.6f), false},
                      ThrowCase{"table", 0.0f, 18.0f * std::sqrt(1.0f / 3.0f), false},
                      ThrowCase{"sofa", 0.0f, 1.2f, true}),
    [](const auto& info) {
        // The vase is listed twice and gtest needs unique names, hence the suffix for the tired
        // case.
        return std::string(info.param.id) + (info.param.fatigue > 0 ? "_tired" : "");
    });

TEST(Carry, the_fifty_kilo_sofa_is_dragged_on_the_floor_at_half_speed_and_shoved) {
    Scene s("sofa", 1.6f, 0.45f);
    ASSERT_TRUE(s.take());
    EXPECT_EQ(s.physics.settings(s.item->body()).gravity_scale, 1.0f);  // it stays on the floor
    s.player->pitch = 0.0f;
    s.hold("KeyW");
    s.seconds(3.0);
    // Dragging halves the walk to 1.55 m/s.
    EXPECT_NEAR(s.player->hspeed, 3.1f * 0.5f, 0.05f);
    s.hold("KeyW", false);
    glm::vec3 fwd = s.player->forward();
    // The drag point lies 0.55 + 0.45 + 0.45 = 1.45 m ahead of the player. The sofa is compared
    // with it in x and z alone, since the floor sets its height.
    glm::vec3 point = s.player->pos + fwd * (0.55f + 0.9f / 2.0f + 0.45f);
    glm::vec3 off = s.item->pos() - point;
    EXPECT_LT(glm::length(glm::vec2(off.x, off.z)), 0.4f);
    EXPECT_LT(s.item->pos().y, 0.7f);
    EXPECT_GT(s.item->upright(), 0.95f);
    ASSERT_EQ(s.player->held(), as_carry(s.item));
    EXPECT_LT(s.player->prompts().size(), 10u);
    bool shove_prompt = false;
    // The prompt is looked for by key and text, so its place in the list may change.
    for (const auto& e : s.player->prompts()) shove_prompt |= e.k == "F" && e.t == "prompt.shove";
    EXPECT_TRUE(shove_prompt);
}

TEST(Carry, a_mug_goes_into_a_pocket_with_e_and_comes_back_out_with_g_and_f) {
    Scene s("mug", 0.9f, 0.1f);
    game::Prop* mug = s.item;
    ASSERT_NE(mug, nullptr);
    // Copied now, because the prop that owns the string goes away when it is pocketed.
    std::string first_pid = mug->pid;
    int* pocketed = s.count_events("item:pocket");
    int* dropped = s.count_events("item:drop");
    int* thrown = s.count_events("item:thrown");
    // Pocketing removes the prop and may free it at once, so from here on it is reached through a
    // weak reference.
    engine::WeakRef<game::Prop> mug_ref(mug);
    EXPECT_FALSE(s.take(mug));                              // into the pocket, not the hands
    EXPECT_TRUE(!mug_ref.get() || mug_ref.get()->removed);  // removed, maybe freed already
    EXPECT_EQ(*pocketed, 1);
    ASSERT_TRUE(s.inv.active_item());
    EXPECT_EQ(s.inv.active_item()->def_id, "mug");
    EXPECT_EQ(s.game.props_of("kitchen").size(), 0u);
    EXPECT_EQ(s.hud.toasts.back(), ":notify.pocketed");

    s.player->pitch = 0.0f;
    s.step();
    s.press("KeyG");
    s.step();
    EXPECT_EQ(*dropped, 1);
    EXPECT_EQ(s.inv.active_item(), nullptr);
    auto mugs = s.game.props_of("kitchen");
    ASSERT_EQ(mugs.size(), 1u);
    auto* back = mugs[0].as<game::Prop>();
    ASSERT_NE(back, nullptr);
    // The drop makes a new prop with its own pid, so neither a pointer nor a pid outlives a trip
    // through the pocket.
    EXPECT_NE(back->pid, first_pid);
    EXPECT_NEAR(back->velocity().y, -0.5f, 0.05f);
    s.seconds(2.0);
    EXPECT_FALSE(back->destroyed());
    EXPECT_LT(back->pos().y, 0.15f);

    // A beer keeps its state through the pocket; F throws it at full speed.
    game::Prop* beer = s.prop("beer", back->pos() + glm::vec3(0.3f, 0.1f, 0));
    // The count is read back twice, from the pocket item and from the thrown prop, so a loss shows
    // on which side it happened.
    beer->state["sips"] = 2;
    s.seconds(1.0);
    EXPECT_FALSE(s.take(beer));
    ASSERT_TRUE(s.inv.active_item());
    EXPECT_EQ(s.inv.active_item()->state.value("sips", 0), 2);
    s.player->pitch = 0.0f;
    s.step();
    s.press("KeyF");
    s.step();
    EXPECT_EQ(*thrown, 1);
    // Still one: dropping the mug with G did not count as a throw.
    EXPECT_EQ(s.game.stats.get("thrown"), 1);
    auto drinks = s.game.props_of("drink");
    ASSERT_EQ(drinks.size(), 1u);
    auto* flying = drinks[0].as<game::Prop>();
    EXPECT_EQ(flying->state.value("sips", 0), 2);
    EXPECT_NEAR(glm::length(flying->velocity()), 18.0f, 0.1f);

    // A left click takes a pocket item into the hands and holds it.
    game::Prop* mug2 = s.prop("mug", {0.0f, 0.1f, s.player->pos.z - 0.9f});
    s.seconds(1.0);
    s.aim_at(mug2->pos());
    s.step(2);
    s.click(0);
    s.step();
    EXPECT_EQ(s.player->held(), as_carry(mug2));
    EXPECT_TRUE(s.player->lmb_hold.has_value());
    EXPECT_TRUE(s.hud.charging);
    // Letting go of the button ends the hold, and the mug leaves the hands with it.
    s.unclick(0);
    s.step();
    EXPECT_EQ(s.player->held(), nullptr);
    EXPECT_FALSE(s.hud.charging);
}

TEST(Carry, kicks_and_punches_land_on_a_prop) {
    Scene s("box_kitchen1", 1.2f, 0.2f);
    game::Prop* box = s.item;
    s.aim_at(box->pos());
    s.step(2);
    // The look points down at the box, so it is flattened first; the kick is measured along the
    // ground.
    glm::vec3 flat = glm::normalize(glm::vec3(s.player->look_dir().x, 0, s.player->look_dir().z));
    s.press("KeyV");
    s.hold("KeyV");
    s.step();
    s.hold("KeyV", false);
    s.step();
    EXPECT_EQ(s.game.stats.get("kicks"), 1);
    EXPECT_GT(glm::dot(box->velocity(), flat), 3.0f);
    EXPECT_EQ(box->get_meta<game::ObjRef>("thrown_by").get(), s.player);
    // Continuous collision stays on for a while after the kick, so that the fast box does not pass
    // through thin things.
    EXPECT_GT(box->ccd_until(), s.game.time);

    // The punch gets a scene of its own, with a box that has not been kicked and stats that start
    // afresh.
    Scene t("box_kitchen1", 1.2f, 0.2f);
    game::Prop* box2 = t.item;
    t.aim_at(box2->pos());
    t.step(2);
    double hp = box2->hp;
    t.click(2);
    t.step();
    t.unclick(2);
    t.step();
    EXPECT_EQ(t.game.stats.get("punches"), 1);
    EXPECT_GT(glm::length(box2->velocity()), 1.0f);
    // A punch may leave the box unharmed, but it must not raise its hp.
    EXPECT_LE(box2->hp, hp);
    EXPECT_GE(std::count(t.audio.played.begin(), t.audio.played.end(), "impact"), 1);
}

// The order must match the names in loss_name, which uses the value as an index.
enum class Loss { removed, broken, claimed, hung, freed };

std::string loss_name(const ::testing::TestParamInfo<Loss>& info) {
    static const char* names[] = {"removed", "broken", "claimed", "hung", "freed"};
    return names[int(info.param)];
}

class CarryLosses : public ::testing::TestWithParam<Loss> {};

// However the vase goes away, the hands, the grip, the running hold and the charge display must
// all be cleared within two steps. A grip left behind would go on steering a body that is no
// longer carried or no longer exists.
TEST_P(CarryLosses, a_carried_prop_that_goes_away_leaves_the_hands_and_the_grip) {
    Scene s("vase", 1.2f, 0.3f);
    game::Prop* vase = s.item;
    s.aim_at(vase->pos());
    s.step(2);
    s.click(0);  // taken with a hold running
    s.step();
    ASSERT_EQ(s.player->held(), as_carry(vase));
    ASSERT_TRUE(s.player->lmb_hold);
    engine::WeakRef<game::Prop> ref(vase);
    switch (GetParam()) {
        case Loss::removed:
            vase->remove();
            break;
        case Loss::broken:
            vase->do_break();
            break;
        case Loss::claimed:
            // A claimed or hung vase still exists, so its held flag is checked as well through the
            // weak reference.
            vase->set_puppet(true);
            break;
        case Loss::hung:
            vase->set_fixed(true);
            break;
        case Loss::freed:
            // queue_free puts the deletion off, so the pointer is still valid here but not after
            // the steps.
            vase->queue_free();
            break;
    }
    s.step(2);
    EXPECT_EQ(s.player->held(), nullptr);
    EXPECT_FALSE(s.player->grip.attached());
    EXPECT_FALSE(s.player->lmb_hold);
    EXPECT_FALSE(s.hud.charging);
    if (game::Prop* p = ref.get()) {
        EXPECT_FALSE(p->held);
    }
    // Every key afterwards is harmless.
    for (const char* k : {"KeyE", "KeyF", "KeyG", "KeyQ", "KeyR", "Space", "KeyV"}) {
        s.press(k);
        s.step();
    }
    // The button pressed before the loss comes up only now, and this late release must not bring a
    // hold or grip back.
    s.unclick(0);
    s.step();
    EXPECT_FALSE(s.player->grip.attached());
}

INSTANTIATE_TEST_SUITE_P(Carry, CarryLosses,
                         ::testing::Values(Loss::removed, Loss::broken, Loss::claimed, Loss::hung,
                                           Loss::freed),
                         loss_name);

// Mixes keys, clicks, looks, state changes and vanishing props for 1500 steps and checks after
// each one that the hands and the grip agree. This reaches orders of events that the scripted
// tests do not spell out.
TEST(Carry, random_input_in_every_state_never_leaves_the_grip_on_a_prop_out_of_the_hands) {
    Scene s;
    const char* ids[] = {"box_kitchen1", "vase", "mug", "beer", "sofa", "books", "table"};
    // The seven props stand half a metre apart from x = -1.5 to 1.5, in two rows at z = -1.2 and
    // -1.5.
    for (int i = 0; i < 7; ++i) s.prop(ids[i], {-1.5f + 0.5f * i, 0.5f, -1.2f - 0.3f * (i % 2)});
    s.seconds(1.0);
    int* pickups = s.count_events("prop:pickup");
    const char* keys[] = {"KeyE",   "KeyF",   "KeyG", "KeyQ", "KeyR", "Space", "KeyV",
                          "Digit1", "Digit2", "KeyW", "KeyS", "KeyA", "KeyD",  "ShiftLeft"};
    // Playing is listed three times, so half of the draws go to it and the player gets time to
    // carry things.
    const game::GameState states[] = {game::GameState::playing, game::GameState::playing,
                                      game::GameState::playing, game::GameState::paused,
                                      game::GameState::menu,    game::GameState::ending};
    // The fixed seed repeats the same run, so a frame number in a failure can be reached again.
    engine::Rng r(5);
    for (int i = 0; i < 1500; ++i) {
        if (r.uniform() < 0.01) s.game.state = states[r.range_int(0, 5)];
        if (r.uniform() < 0.3) s.press(keys[r.range_int(0, 13)]);
        // Indices 8 to 13 are Digit2, the four walking keys and ShiftLeft. These limits are tied
        // to the order and length of keys.
        if (r.uniform() < 0.2) s.hold(keys[r.range_int(8, 13)], r.uniform() < 0.5);
        if (r.uniform() < 0.05) s.click(r.uniform() < 0.5 ? 0 : 2);
        if (r.uniform() < 0.05) s.unclick(r.uniform() < 0.5 ? 0 : 2);
        s.player->yaw += float(r.range(-0.05, 0.05));
        s.player->pitch = std::clamp(s.player->pitch + float(r.range(-0.04, 0.04)), -1.2f, 0.6f);
        // The list is taken once a frame and used twice below; an entry is cast and checked for
        // null before use.
        auto live = s.game.live_props();
        if (!live.empty() && r.uniform() < 0.05)  // a look at one of the props
            if (auto* p = live[size_t(r.range_int(0, int(live.size()) - 1))].as<game::Prop>())
                s.aim_at(p->pos());
        // Brings him back now and then, since the props lie near the origin and he would otherwise
        // wander out of reach.
        if (glm::length(s.player->pos) > 4.0f && r.uniform() < 0.05) s.player->teleport({0, 0, 0});
        // Comes up about six times in 1500 frames. It acts before the step, so the player meets a
        // prop that has just gone, perhaps out of his own hands.
        if (r.uniform() < 0.004) {
            if (!live.empty())
                if (auto* p = live[size_t(r.range_int(0, int(live.size()) - 1))].as<game::Prop>()) {
                    if (r.uniform() < 0.5)
                        p->remove();
                    else
                        p->do_break();
                }
        }
        s.step();
        game::CarryProp* h = s.player->held();
        // An attached grip must belong to the prop in the hands. The reverse is not asked for: a
        // held prop without a grip passes.
        if (s.player->grip.attached()) {
            ASSERT_NE(h, nullptr) << "frame " << i;
            ASSERT_EQ(s.player->grip.body, h->carry_body());
        }
        if (h) {
            ASSERT_FALSE(h->is_removed());
            ASSERT_TRUE(static_cast<game::Prop*>(h)->held);
        }
    }
    EXPECT_GT(*pickups, 0);  // the run did carry things
}

TEST(Carry, the_trucks_cargo_settles_on_the_bed_and_is_taken_from_the_rear) {
    CarryWorld w;
    auto* truck = w.root->make_child<game::YardTruck>(w.env);
    truck->build_stand_in();
    std::vector<game::Prop*> cargo = truck->load_cargo();
    ASSERT_EQ(cargo.size(), 15u);
    w.spawn_player({0.6f, 0.0f, -12.6f}, engine::pi<float>);  // behind the truck, facing it
    w.seconds(3.5);
    EXPECT_EQ(w.game.stats.get("broken"), 0);
    // Just the first ten pieces are checked for lying on the bed: above 0.95 m, in front of z =
    // -11.6 and within 1.2 m of the middle.
    for (size_t i = 0; i < 10; ++i) {
        glm::vec3 p = cargo[i]->pos();
        EXPECT_GT(p.y, 0.95f) << cargo[i]->pid;
        EXPECT_GT(p.z, -11.6f) << cargo[i]->pid;
        EXPECT_LT(std::abs(p.x), 1.2f) << cargo[i]->pid;
    }
    // The index relies on the loading order, so the id is checked before the table is used.
    game::Prop* table = cargo[2];
    ASSERT_EQ(table->def().id, "table");
    // Aims above the table's centre and towards -z, the side that faces the player.
    w.aim_at(table->pos() + glm::vec3(0, 0.215f, -0.3f));
    w.step(2);
    w.press("KeyE");
    w.step();
    ASSERT_EQ(w.player->held(), as_carry(table));
    w.player->pitch = 0.0f;
    // He faces +z, so walking backwards takes him away from the truck and pulls the table off the
    // bed after him.
    w.hold("KeyS");
    w.seconds(4.6);
    w.hold("KeyS", false);
    // Ten metres from z = -12.6 in 4.6 s, which needs about 2.2 m/s on average with the table in
    // his hands.
    EXPECT_LT(w.player->pos.z, -22.6f);
    EXPECT_EQ(w.player->held(), as_carry(table));
    EXPECT_LT(table->pos().z, -20.8f);
}

// The main road takes the kitchen box from the aisle of the truck's bed: the books on its top
// and the hall's stack beside it leave only part of it in sight. Aimed at the middle of that
// part, every spot where the walk up the aisle may stop and a little error of the view still
// (half a degree) see the kitchen box, and E takes it.
TEST(Carry,
     the_kitchen_box_on_the_truck_is_aimed_past_its_neighbours_from_anywhere_the_aisle_ends) {
    CarryWorld w;
    auto* truck = w.root->make_child<game::YardTruck>(w.env);
    truck->build_stand_in();
    std::vector<game::Prop*> cargo = truck->load_cargo();
    game::Prop* box = nullptr;
    for (game::Prop* p : cargo)
        if (p->def().id == "box_kitchen1") box = p;
    ASSERT_NE(box, nullptr);
    w.spawn_player({0.12f, 0.97f, -9.1f}, 0.0f);
    w.seconds(3.5);
    const float D = engine::pi<float> / 180.0f;
    const float YAW = 157.0f, PITCH = -51.0f;  // as the route looks
    // Three stops with nine views each make 27 looks, and the box must be the target in all of
    // them.
    for (float z : {-9.0f, -9.12f, -9.25f}) {
        w.player->teleport({0.12f, 0.97f, z}, YAW * D);
        for (float dy : {-0.5f, 0.0f, 0.5f})
            for (float dp : {-0.5f, 0.0f, 0.5f}) {
                w.player->yaw = (YAW + dy) * D;
                w.player->pitch = (PITCH + dp) * D;
                w.step(2);  // the camera turns in the first frame, the aim follows it in the next
                const auto& t = w.player->target;
                // Null stands for no target as well as for an owner that is not a prop; the
                // message below tells the two apart.
                auto* seen = t ? dynamic_cast<game::Prop*>(t->owner.get()) : nullptr;
                EXPECT_EQ(seen, box)
                    << "z " << z << " yaw " << YAW + dy << " pitch " << PITCH + dp << ": "
                    << (seen ? seen->def().id
                        : t  ? std::string("another owner")
                             : std::string("nothing"));
            }
    }
    // The loops end on the last offset, so the view is set back to the route's angles; he still
    // stands at z = -9.25.
    w.player->yaw = YAW * D;
    w.player->pitch = PITCH * D;
    w.step();
    w.press("KeyE");
    w.step();
    EXPECT_EQ(w.player->held(), as_carry(box));
}

TEST(Slides, a_walk_pressed_into_the_floor_moves_as_far_as_its_horizontal_speed) {
    ph::PhysicsWorld world;
    ph::BodyDesc floor;
    floor.motion = ph::Motion::fixed;
    floor.transform.position = {0, -0.5f, 0};
    // These are half sizes, so with the centre at -0.5 the top of the floor is at y = 0.
    floor.shapes.push_back(ph::ShapeDesc::box({50, 0.5f, 50}));
    world.add_body(floor);
    ph::CharacterDesc d;
    d.safe_margin = 0.02f;
    d.floor_snap = 0.3f;
    d.stop_on_slope = true;
    ph::CharacterBody cb(world, d);
    cb.set_position({0, 0.02f, 0});
    // Settles the body on the floor first, so that the fall from its start height does not enter
    // the distance.
    for (int i = 0; i < 10; ++i) cb.move_and_slide({0, -1.5f, 0}, 1.0f / 60.0f);
    glm::vec3 start = cb.position();
    // Sixty steps at 3 m/s must give 3 m. The downward part presses into the floor at every step
    // and may not eat into the horizontal way.
    for (int i = 0; i < 60; ++i) cb.move_and_slide({3.0f, -1.5f, 0}, 1.0f / 60.0f);
    EXPECT_TRUE(cb.is_on_floor());
    EXPECT_NEAR(cb.position().x - start.x, 3.0f, 0.01f);
}

}  // namespace
