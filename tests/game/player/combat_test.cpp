/*
 * Drives the player's blows and hand tools through synthetic input, then checks what reached the
 * target. Each test builds a fresh Scene, presses buttons or keys, steps the world so that frames
 * can handle them, and reads the strings the targets recorded, the stats and the toasts. Time
 * matters throughout: hold length picks punch or kick, cooldowns separate blows, and tools run dry
 * after a set time. Many cases therefore sit just below and just above a limit.
 */
#include <gtest/gtest.h>

#include "game/player/player_world.h"

namespace {

using player_test::BoxProp;
using player_test::item;
using player_test::World;

// Stands in for an NPC and records each blow as text. Its hooks announce both callbacks, so a kick
// arrives in on_kick with its raw power, while other blows arrive in on_hit with a kind and
// damage. std::to_string prints six decimals, hence "push:6.000000".
class Resident : public engine::Node3D, public game::Interactable {
public:
    Resident() : engine::Node3D("Resident") {}
    std::vector<std::string> got;
    uint32_t hooks() const override { return ON_HIT | ON_KICK; }
    bool is_npc() const override { return true; }
    void on_hit(double dmg, const glm::vec3&, const glm::vec3&, const std::string& kind) override {
        got.push_back(kind + ":" + std::to_string(dmg));
    }
    void on_kick(double power, const glm::vec3&, const glm::vec3&) override {
        got.push_back("kick:" + std::to_string(power));
    }
};

// The player stands at the origin with yaw 0, which looks along negative z; targets are therefore
// placed at negative z.
struct Scene : World {
    Scene() {
        ground();
        player = &spawn({0, 0, 0}, 0.0f);
        step();
    }
    BoxProp* target_box() {
        BoxProp* b = add_box(item("box", 5), {0, 1.6f, -1.2f});
        // A fixed body stays in place when hit, so a second blow in the same test meets the target
        // where the first did.
        physics.set_motion(b->body, engine::physics::Motion::fixed);
        step();
        return b;
    }
    // Holds the right button for t seconds, then lets go.
    void rmb(double t) {
        click(2);
        seconds(t);
        unclick(2);
        // The release needs a frame of its own to be seen, so a tap lasts t plus one frame.
        step();
    }
};

TEST(PlayerBlows, right_button_taps_punch_and_holds_kick_by_time) {
    // The timer counts the frame of the click too: a hold of n frames reads (n + 1) / 60 s.
    struct Case {
        double hold;
        const char* kind;
        // 0.25 s is 15 frames and reads 16 / 60 = 0.267 s, still a punch; 0.27 s reads at least 17
        // / 60 = 0.283 s and kicks. That short kick still has the uncharged power of 250, giving
        // 3.125 damage, while 1.1 s reaches the full 450, giving 5.625.
        double damage;
    } cases[] = {{0.25, "punch", 3.0}, {0.27, "kick", 250.0 / 80}, {1.1, "kick", 450.0 / 80}};
    for (const Case& c : cases) {
        Scene s;
        BoxProp* b = s.target_box();
        s.rmb(c.hold);
        ASSERT_EQ(b->hits.size(), 1u) << c.hold;
        std::string kind = b->hits[0].substr(0, b->hits[0].find(':'));
        EXPECT_EQ(kind, c.kind) << c.hold;
        EXPECT_NEAR(std::stod(b->hits[0].substr(kind.size() + 1)), c.damage, 0.02) << c.hold;
    }
}

TEST(PlayerBlows, kick_power_by_hold_speed_and_fatigue) {
    Scene s;
    game::Player& p = *s.player;
    // A charge of -1 means that no kick is being prepared, which differs from 0, a kick held too
    // briefly to charge.
    EXPECT_FLOAT_EQ(s.player->kick_charge(), -1.0f);
    struct Case {
        float t, hspeed, fatigue, power;
    } cases[] = {{0.0f, 0, 0, 250},
                 {0.9f, 0, 0, 450},
                 {5.0f, 0, 0, 450},
                 {0.9f, 5.4f, 0, 546},
                 {0.9f, 0, 95, 450 * 0.75f * 0.6f},
                 {0.9f, 30.0f, 0, 700}};
    for (const Case& c : cases) {
        p.hspeed = c.hspeed;
        p.fatigue = c.fatigue;
        p.kick_hold = c.t;
        // The first 0.15 s add nothing and the next 0.75 s fill the charge: 0 s clamps to 0, 0.9 s
        // gives 0.75 / 0.75 = 1, and 5 s stays at 1.
        float want_charge = std::clamp((c.t - 0.15f) / 0.75f, 0.0f, 1.0f);
        EXPECT_FLOAT_EQ(p.kick_charge(), want_charge);
        p.kick_hold = -1.0f;
        (void)want_charge;
    }
    // The power itself through a V tap on a prop: damage is power / 80.
    Scene t;
    BoxProp* b = t.target_box();
    t.press("KeyV");
    t.hold("KeyV");
    t.step();
    t.hold("KeyV", false);
    t.step();
    ASSERT_EQ(b->hits.size(), 1u);
    EXPECT_EQ(b->hits[0], "kick:3.125000");
    EXPECT_EQ(t.game->stats.get("kicks"), 1);
    // Waits out the kick cooldown, otherwise the second tap would not land.
    t.seconds(0.7);
    t.player->fatigue = 95;
    t.press("KeyV");
    t.hold("KeyV");
    t.step();
    t.hold("KeyV", false);
    t.step();
    ASSERT_EQ(b->hits.size(), 2u);
    // Fatigue of 95 brings in both factors: 250 * 0.75 * 0.6 = 112.5, and 112.5 / 80 = 1.40625.
    EXPECT_EQ(b->hits[1], "kick:" + std::to_string(250.0 * 0.75 * 0.6 / 80.0));
}

TEST(PlayerBlows, a_resident_gets_on_kick_and_a_run_turns_the_tap_into_a_push) {
    Scene s;
    Resident* r = s.main->make_child<Resident>();
    r->set_meta(game::meta::OWNER_OBJ, game::ObjRef(r));
    auto body = s.solid({-0.3f, 0, -1.5f}, {0.3f, 2.0f, -0.9f});
    // The body needs the NPC layer to be found as a resident, and the entry in space.nodes below
    // leads from the body to the node that takes the blow.
    s.physics.set_collision(body, game::Phys::NPC, 0xFFFF);
    s.space.nodes[uint64_t(body)] = r;
    s.step();
    s.rmb(0.27);
    ASSERT_EQ(r->got.size(), 1u);
    // Residents get the power itself, 250, not the 3.125 a prop records. Position 5 skips the
    // "kick:" prefix.
    EXPECT_NEAR(std::stod(r->got[0].substr(5)), 250.0, 1.0);
    EXPECT_EQ(r->got[0].substr(0, 5), "kick:");
    s.player->teleport({0, 0, 2.2f});
    s.hold("KeyW");
    s.hold("ShiftLeft");
    s.seconds(0.45);
    // W and Shift are still down, so this short tap comes during the run and becomes a push
    // instead of a punch.
    s.rmb(0.05);
    ASSERT_EQ(r->got.size(), 2u);
    EXPECT_EQ(r->got[1], "push:6.000000");
}

TEST(PlayerBlows, punches_and_kicks_wait_for_their_cooldowns) {
    // Two blows of a kind, the second `gap` seconds after the first began; a blow costs its
    // cooldown even when it lands.
    struct Case {
        const char* key;  // "rmb" taps a punch, "KeyV" taps a kick
        double gap;
        // Each pair brackets a cooldown: a punch is ready again somewhere between 0.38 and 0.47 s,
        // a kick between 0.55 and 0.66 s.
        size_t hits;
    } cases[] = {{"rmb", 0.38, 1}, {"rmb", 0.47, 2}, {"KeyV", 0.55, 1}, {"KeyV", 0.66, 2}};
    for (const Case& c : cases) {
        Scene s;
        BoxProp* b = s.target_box();
        const std::string key = c.key;
        auto blow = [&] {
            if (key == "rmb") {
                s.rmb(0.05);
            } else {
                s.press("KeyV");
                s.hold("KeyV");
                s.seconds(0.05);
                s.hold("KeyV", false);
                s.step();
            }
        };
        blow();
        // The first blow already used 0.05 s of hold and one release frame, so these are taken off
        // to make the second begin about `gap` after the first began.
        s.seconds(c.gap - 0.05 - 1.0 / 60.0);
        blow();
        EXPECT_EQ(b->hits.size(), c.hits) << c.key << " after " << c.gap << " s";
    }
}

TEST(PlayerBlows, punching_a_wall_hurts_and_hands_full_only_toasts) {
    Scene s;
    s.solid({-1, 0, -1.3f}, {1, 3, -1.0f});
    s.step();
    s.rmb(0.1);
    // The wall costs the puncher 3 health, and such a blow is not counted in the stats.
    EXPECT_NEAR(s.player->health, 97.0f, 1e-3f);
    EXPECT_EQ(s.game->stats.get("punches"), 0);

    BoxProp* box = s.add_box(item("box", 2), {0, 1.0f, -0.7f});
    ASSERT_TRUE(s.player->try_pick_up(box, true));
    // Lets the punch cooldown pass, so that only the full hands can stop the next blow.
    s.seconds(0.6);
    float hp = s.player->health;
    s.rmb(0.1);
    EXPECT_EQ(s.hud.toasts.back(), ":notify.handsFull");
    EXPECT_EQ(s.player->health, hp);
    EXPECT_EQ(s.player->held(), box);
}

TEST(PlayerBlows, a_push_on_a_prop_does_no_damage_and_a_punch_counts) {
    Scene s;
    BoxProp* b = s.target_box();
    s.player->teleport({0, 0, 2.2f});
    s.hold("KeyW");
    s.hold("ShiftLeft");
    s.seconds(0.45);
    s.rmb(0.05);
    ASSERT_EQ(b->hits.size(), 1u);
    // The same push that costs a resident 6 is recorded with 0 damage on a prop.
    EXPECT_EQ(b->hits[0], "push:0.000000");
    s.hold("KeyW", false);
    s.hold("ShiftLeft", false);
    s.seconds(0.7);
    s.rmb(0.1);
    ASSERT_EQ(b->hits.size(), 2u);
    EXPECT_EQ(b->hits[1], "punch:3.000000");
    EXPECT_EQ(s.game->stats.get("punches"), 1);
}

// Counts the calls of both tools. Each stroke is accepted, since the count is already above 0 when
// compared; the cone reports 1 only for a range of exactly 4.5.
struct Walls : engine::Object, game::PaintTarget, game::FireTarget {
    int strokes = 0, sprays = 0;
    bool stroke(const glm::vec3&, const glm::vec3&, const std::string&, double) override {
        return ++strokes > 0;
    }
    int extinguish_cone(const glm::vec3&, const glm::vec3&, double range, double, double,
                        double) override {
        ++sprays;
        return range == 4.5 ? 1 : 0;
    }
};

TEST(PlayerTools, a_full_roller_gives_125_strokes_and_the_extinguisher_22_seconds) {
    Scene s;
    Walls walls;
    s.game->set(game::Slot::paint, &walls);
    s.game->set(game::Slot::fire, &walls);
    s.solid({-2, 0, -1.6f}, {2, 3, -1.4f});
    s.inv->add(game::make_item("roller", {{"color", "mint"}, {"amount", 1.0}}));
    s.step();
    s.click(0);
    // The paint outlasts 6.0 s and is gone by 6.5 s, so the 125 strokes come at roughly twenty a
    // second.
    s.seconds(6.0);
    EXPECT_TRUE(s.player->paint_on);
    s.seconds(0.5);
    EXPECT_EQ(walls.strokes, 125);
    EXPECT_EQ(std::count(s.hud.toasts.begin(), s.hud.toasts.end(), ":notify.rollerDry"), 1);
    EXPECT_FALSE(s.player->paint_on);
    // The button is still down: the dry roller repeats its toast after a pause, not on each frame.
    s.seconds(3.1);
    EXPECT_EQ(std::count(s.hud.toasts.begin(), s.hud.toasts.end(), ":notify.rollerDry"), 2);
    s.unclick(0);
    s.step();

    s.inv->remove_active();
    s.inv->add(game::make_item("extinguisher"));
    s.click(0);
    s.seconds(21.9);
    EXPECT_TRUE(s.player->spray_on);
    s.seconds(0.3);
    EXPECT_FALSE(s.player->spray_on);
    // One spray per frame for 22 s is 1320. The button stays down about 0.2 s longer, some 12
    // frames, which would break the tolerance of 2 if an empty extinguisher still sprayed.
    EXPECT_NEAR(walls.sprays, 22 * 60, 2);
    EXPECT_EQ(s.hud.toasts.back(), ":notify.extEmpty");
}

TEST(PlayerTools, four_sips_empty_a_beer_and_the_can_then_goes_to_the_hands) {
    Scene s;
    auto beer = game::make_item("beer");
    s.inv->add(beer);
    s.player->fatigue = 50;
    s.player->health = 80;
    // A last hurt far in the future keeps the time since it negative, so the health gain below
    // comes from the sips alone.
    s.player->last_hurt = 1e9;  // no regeneration meanwhile
    for (int i = 0; i < 4; ++i) {
        s.click(0);
        s.step();
        s.unclick(0);
        s.seconds(1.3);
    }
    EXPECT_EQ(beer->state["sips"], 4);
    EXPECT_EQ(s.game->stats.get("beers"), 1);
    // Four sips give 0.8, or 0.2 each, less a decay of 0.012 per second; the 0.03 s allows for the
    // time before the first sip. Health rises by 4 a sip, from 80 to 96.
    EXPECT_NEAR(s.player->drunk, 0.8f - 0.012f * float(s.game->time - 0.03), 0.01f);
    EXPECT_NEAR(s.player->health, 96.0f, 0.01f);
    EXPECT_EQ(s.player->fatigue, 0.0f);
    s.seconds(1.0);
    EXPECT_EQ(std::count(s.audio.played.begin(), s.audio.played.end(), "gulp"), 8);
    EXPECT_EQ(std::count(s.audio.played.begin(), s.audio.played.end(), "burp"), 1);
    // The sips are used up, so this click moves the can from the pockets to the hands, with the
    // button still counted as held.
    s.click(0);
    s.step();
    EXPECT_EQ(s.inv->active_item(), nullptr);
    ASSERT_NE(s.player->held(), nullptr);
    EXPECT_TRUE(s.player->lmb_hold);
}

}  // namespace
