// The small fixture kinds: button, ceiling lamp, mailboxes, trash bin, mirror, wall panel.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/objects/ceiling_lamp.h"
#include "game/objects/fx_button.h"
#include "game/objects/mailboxes.h"
#include "game/objects/mirror.h"
#include "game/objects/trash_bin.h"
#include "game/objects/wall_panel.h"
#include "lamps_fixture_world.h"

using namespace game;
using lamps_fixtures_test::FixtureWorld;

namespace {

// Listens for one event name, counts the events and keeps their payloads in order, so a test can
// check both how often something was announced and what it said.
struct Counter : engine::Object {
    int n = 0;
    std::vector<engine::json> data;
    void watch(Game& g, const std::string& name) {
        g.on(this, name, [this](const EventData& d) {
            ++n;
            data.push_back(d.as_json());
        });
    }
};

}  // namespace

TEST(FxButton, an_unbound_button_shows_nothing_and_still_clicks_and_sinks_for_a_moment) {
    FixtureWorld w;
    auto* mesh = w.mesh("fx3_button", {1, 1, 1});
    auto b = w.make<FxButton>("fx3", {{"mesh", "fx3_button"}});
    EXPECT_TRUE(b->get_prompt().empty());
    EXPECT_TRUE(b->interact("use"));
    EXPECT_FALSE(b->interact("alt"));
    EXPECT_EQ(w.sound.count("click"), 1);
    // The button sinks along z at the moment of the press; the way back needs time, so it is
    // checked only after frames have run.
    EXPECT_NEAR(mesh->position().z, 1.0f - FxButton::PUSH_DEPTH, 1e-6f);
    int pressed = 0;
    // Both callbacks are set after the button was built, and they take effect on the next call
    // without a new setup.
    b->prompt = [] { return std::string("Фонари во дворе"); };
    b->on_press = [&] { ++pressed; };
    EXPECT_EQ(b->get_prompt(), (std::vector<PromptEntry>{{"E", "Фонари во дворе"}}));
    // The return runs on a timer of the hub, which advances only with frames of the tree.
    w.frames(0.3);
    EXPECT_FLOAT_EQ(mesh->position().z, 1.0f);
    b->interact("use");
    // The first press came before on_press was set, so only this second one is counted.
    EXPECT_EQ(pressed, 1);
    // A record without a mesh makes a button that clicks in place.
    auto bare = w.make<FxButton>("fx4", engine::json::object());
    EXPECT_TRUE(bare->interact("use"));
}

TEST(CeilingLamp, the_bulb_goes_into_the_pockets_and_back_with_the_lamp_following) {
    FixtureWorld w;
    w.mesh("fx30_lamp", {0, 2.8f, 0});
    auto* bulb = w.mesh("fx30_bulb", {0, 2.5f, 0});
    LampOptions o;
    o.pos = {0, 2.45f, 0};
    o.bulbs = {bulb};
    o.on_mat = Mats::get_mat(w.mats, "bulbOn");
    o.off_mat = Mats::get_mat(w.mats, "bulbOff");
    // The pool must hold the lamp before the fixture is made, because the record names it by index
    // 0.
    w.lamps->add_lamp(o);
    auto lamp = w.make<CeilingLamp>(
        "fx30", {{"bulbs", {"fx30_bulb"}}, {"hit", "fx30_lamp"}, {"lamp", {{"lamp", 0}}}});
    EXPECT_EQ(lamp->get_prompt()[0].t, "prompt.unscrew");
    EXPECT_TRUE(lamp->interact("use"));
    EXPECT_FALSE(lamp->bulb_in);
    // Taking the bulb out marks the pool's lamp record as broken. The pool then gives the bulb
    // mesh its off material, although the mesh is hidden as well.
    EXPECT_TRUE(lamp->lamp->broken);
    EXPECT_FALSE(bulb->is_visible());
    EXPECT_EQ(bulb->surface_material(0), o.off_mat);
    ASSERT_NE(w.inventory.active_item(), nullptr);
    EXPECT_EQ(w.inventory.active_item()->def_id, "bulb");
    EXPECT_EQ(w.sound.count("squeak"), 1);
    // With the bulb as the active item it goes back in.
    EXPECT_EQ(lamp->get_prompt()[0].t, "prompt.screw");
    EXPECT_TRUE(lamp->interact("use"));
    EXPECT_TRUE(lamp->bulb_in);
    EXPECT_TRUE(lamp->lamp->lit());
    EXPECT_TRUE(bulb->is_visible());
    // Screwing the bulb in uses up the item, so the pockets are empty again.
    EXPECT_EQ(w.inventory.active_item(), nullptr);
    EXPECT_EQ(lamp->state_json()["lit"], true);
    // Out again, and with nothing to screw in there is only the notice.
    lamp->interact("use");
    // This throws away the bulb that was just unscrewed. With no bulb in the lamp and none in
    // hand, use is refused and the prompt has no key.
    w.inventory.remove_active();
    EXPECT_EQ(lamp->get_prompt(), (std::vector<PromptEntry>{{"", "prompt.noBulb"}}));
    EXPECT_FALSE(lamp->interact("use"));
}

TEST(CeilingLamp, with_full_pockets_the_bulb_drops_under_the_lamp) {
    FixtureWorld w;
    w.mesh("hit", {2, 3, 2});
    w.lamps->add_lamp(LampOptions{});
    // With each slot taken, the unscrewed bulb cannot be stored and has to appear in the world as
    // a prop.
    for (int i = 0; i < Inventory::SLOTS; ++i) w.inventory.add(make_item("sock"));
    auto lamp = w.make<CeilingLamp>("fx31", {{"hit", "hit"}, {"lamp", {{"lamp", 0}}}});
    EXPECT_TRUE(lamp->interact("use"));
    ASSERT_EQ(w.props_of_id("bulb"), 1);
    for (const auto& r : w.game.live_props())
        if (auto* p = r.as<Prop>(); p && p->def().id == "bulb") {
            // The lamp hangs at y = 3 and the bulb appears about 0.3 below it. No frame runs
            // before the check, so it has not begun to fall.
            EXPECT_NEAR(p->pos().y, 2.7f, 0.05f);
        }
}

TEST(CeilingLamp, the_first_hit_flickers_and_every_later_one_smashes_even_a_new_bulb) {
    FixtureWorld w;
    w.mesh("hit", {0, 2.8f, 0});
    w.lamps->add_lamp(LampOptions{});
    Counter broken;
    broken.watch(w.game, "fixture:broken");
    auto lamp = w.make<CeilingLamp>("fx32", {{"hit", "hit"}, {"lamp", {{"lamp", 0}}}});
    lamp->on_hit(1, {}, {}, "punch");
    EXPECT_TRUE(lamp->bulb_in);
    // The first hit only raises the flicker; the bulb stays in and no shards fly.
    EXPECT_GE(lamp->lamp->flicker, 0.8);
    EXPECT_EQ(w.shards->live_count(), 0);
    lamp->on_hit(1, {}, {}, "punch");
    EXPECT_FALSE(lamp->bulb_in);
    EXPECT_TRUE(lamp->lamp->broken);
    EXPECT_EQ(w.shards->live_count(), 5);
    EXPECT_EQ(w.shards->shards()[0].pool, ShardSystem::GLASS);
    EXPECT_EQ(w.game.stats.get("broken"), 1);
    ASSERT_EQ(broken.n, 1);
    EXPECT_EQ(broken.data[0]["kind"], "lamp");
    lamp->on_hit(1, {}, {}, "punch");  // no bulb: nothing
    EXPECT_EQ(w.game.stats.get("broken"), 1);
    w.inventory.add(make_item("bulb"));
    lamp->interact("use");
    // The fixture remembers that it was hit, not the bulb. A fresh bulb therefore gets no warning
    // flicker and goes at the first blow.
    lamp->on_hit(1, {}, {}, "punch");
    EXPECT_FALSE(lamp->bulb_in);
    EXPECT_EQ(w.game.stats.get("broken"), 2);
}

TEST(CeilingLamp, an_unknown_lamp_index_lights_nothing_and_works_on_an_empty_record) {
    FixtureWorld w;
    engine::LogCapture log;
    auto lamp = w.make<CeilingLamp>("fx33", engine::json::object());
    // An unresolved lamp gives the fixture an empty record, not null, so use can still mark it as
    // broken. The log names the fixture, and nothing is added to the pool.
    EXPECT_TRUE(lamp->lamp->empty());
    EXPECT_TRUE(log.contains("fx33"));
    EXPECT_TRUE(lamp->interact("use"));
    EXPECT_TRUE(lamp->lamp->broken);
    EXPECT_EQ(w.lamps->lamp_count(), 0u);
}

TEST(Mailboxes, use_rattles_the_lock_and_says_the_remark) {
    FixtureWorld w;
    auto m = w.make<Mailboxes>("fx2", engine::json::object());
    EXPECT_EQ(m->get_prompt()[0].t, "prompt.mailbox");
    EXPECT_TRUE(m->interact("use"));
    EXPECT_EQ(w.sound.count("locked"), 1);
}

TEST(TrashBin, a_rummage_in_progress_refuses_a_second_use_and_each_rummage_finds_one_thing) {
    FixtureWorld w;
    w.mesh("bin", {0, 0.1f, 0});
    auto bin = w.make<TrashBin>("fx4", {{"group", "bin"}, {"left", 40}});
    Counter found;
    found.watch(w.game, "trash:found");
    EXPECT_TRUE(bin->interact("use"));
    // The bin stays busy until its timer has run on frames. A refused use must not take anything
    // from left, which would otherwise be 38.
    EXPECT_FALSE(bin->interact("use"));  // refused, and not counted
    EXPECT_EQ(bin->left, 39);
    EXPECT_EQ(w.sound.count("rummage"), 1);
    w.frames(1.0);
    EXPECT_FALSE(bin->busy);
    // A rummage yields either the cat or one trash:found event, so the two together must make one
    // whichever came up.
    int cats = w.game.world.count("catFound") ? 1 : 0;
    EXPECT_EQ(found.n + cats, 1);
    // The loop starts at 1 because one rummage is already done. Each further one needs a second of
    // frames to finish before the next is accepted.
    for (int i = 1; i < 40; ++i) {
        ASSERT_TRUE(bin->interact("use"));
        w.frames(1.0);
    }
    // One cat a day at most; every other rummage threw out junk.
    ASSERT_TRUE(w.game.world.count("catFound"));
    // Of the 40 rummages one found the cat, which leaves 39 with an event and a piece of junk
    // each. Which rummage meets the cat is left open.
    EXPECT_EQ(found.n, 39);
    int junk = 0;
    for (const char* id : TrashBin::JUNK) junk += w.props_of_id(id);
    EXPECT_EQ(junk, 39);
    EXPECT_EQ(bin->left, 0);
    EXPECT_EQ(bin->get_prompt()[0].t, "prompt.rummageEmpty");
    EXPECT_TRUE(bin->interact("use"));  // the remark only
    EXPECT_EQ(bin->left, 0);
}

TEST(TrashBin, the_cat_runs_off_and_is_gone_after_four_seconds) {
    FixtureWorld w;
    engine::Node3D* cat = TrashBin::spawn_cat(w.game, w.mats, {0, 1.3f, 0}, w.rng, &w.sound);
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->child_count(), 5u);
    EXPECT_EQ(w.sound.count("meow"), 1);
    // The weak reference turns null when the node is destroyed, so the end of the cat can be
    // tested without touching a dead pointer.
    engine::WeakRef<engine::Node3D> ref(cat);
    for (int i = 0; i < 60; ++i) w.game.run_tickers(1.0 / 60.0);
    ASSERT_NE(ref.get(), nullptr);
    glm::vec3 p = cat->position();
    // After one second the cat is about 5 m away. Only x and z are measured, so the direction it
    // takes and its drop from 1.3 do not matter.
    EXPECT_NEAR(glm::length(glm::vec2(p.x, p.z)), 5.0f, 0.1f);
    EXPECT_GE(p.y, 0.1f);
    for (int i = 0; i < 60 * 4; ++i) w.game.run_tickers(1.0 / 60.0);
    // The tickers have now run for five seconds in all. The check for the missing node comes after
    // a frame of the tree.
    w.frame();
    EXPECT_EQ(ref.get(), nullptr);
}

TEST(Mirror, the_first_damaging_hit_warns_once_and_zero_health_shatters_it) {
    FixtureWorld w;
    w.mesh("m_group", {0, 1.5f, 0});
    w.mesh("m_glass", {0, 1.5f, 0.02f});
    Counter broken;
    broken.watch(w.game, "fixture:broken");
    auto m = w.make<Mirror>(
        "fx55", {{"o", {{"w", 0.5}, {"h", 0.7}}}, {"group", "m_group"}, {"reflector", "m_glass"}});
    EXPECT_EQ(m->get_prompt()[0].t, "prompt.mirror");
    m->on_contact_force(1400, nullptr);
    m->on_hit(2, {}, {}, "punch");
    m->on_hit(2, {}, {}, "punch");
    EXPECT_EQ(w.sound.count("glass"), 2);
    EXPECT_TRUE(m->warned);
    EXPECT_FALSE(m->broken);
    // The mirror survives two blows of 2 and breaks at the third. From then on it offers no
    // prompt, and further hits add neither shards nor events.
    m->on_hit(2, {}, {}, "punch");
    EXPECT_TRUE(m->broken);
    EXPECT_TRUE(m->get_prompt().empty());
    EXPECT_EQ(w.shards->live_count(), 14);
    EXPECT_EQ(w.game.stats.get("broken"), 1);
    ASSERT_EQ(broken.n, 1);
    EXPECT_EQ(broken.data[0]["kind"], "mirror");
    m->on_hit(10, {}, {}, "punch");  // once broken, nothing more
    EXPECT_EQ(w.shards->live_count(), 14);
    EXPECT_EQ(m->state_json()["broken"], true);
}

TEST(Mirror, a_reflection_probe_is_made_only_with_a_render_world) {
    FixtureWorld w;
    w.mesh("m_group", {0, 1.5f, 0});
    auto plain = w.make<Mirror>("fx56", {{"group", "m_group"}});
    EXPECT_FALSE(plain->has_probe());
    // The render world is set in the environment only after the first mirror was made. The second
    // mirror is set up with it and so gets a probe.
    w.fenv.render = &w.render;
    auto shiny = w.make<Mirror>("fx57", {{"group", "m_group"}});
    ASSERT_TRUE(shiny->has_probe());
    const auto* probe = w.render.probe(shiny->probe());
    ASSERT_NE(probe, nullptr);
    // The probe stands 1.2 in front of the group along z, at the same height: (0, 1.5, 0) becomes
    // (0, 1.5, 1.2).
    EXPECT_EQ(probe->position, glm::vec3(0, 1.5f, 1.2f));
    EXPECT_EQ(probe->extents, glm::vec3(2, 1.5f, 2));
    shiny->do_break();
    // Breaking gives the probe back to the render world, so the old id no longer finds one.
    EXPECT_EQ(w.render.probe(shiny->probe()), nullptr);
}

TEST(WallPanel, props_within_a_third_of_a_second_count_once_and_a_held_prop_never) {
    FixtureWorld w;
    w.mesh("panel", {0, 1, 0});
    auto panel = w.make<WallPanel>("fx65", {{"hp", 6.0}, {"maxHp", 6.0}, {"mesh", "panel"}});
    Prop* crate = w.spawn("t_crate", {3, 1, 0});
    ASSERT_NE(crate, nullptr);
    // The clock is set by hand, so the gap between impacts is exact.
    w.game.time = 10.0;
    // A force of 2400 takes 2 points of health, from 6 down to 4.
    panel->on_contact_force(2400, crate);
    EXPECT_DOUBLE_EQ(panel->hp, 4.0);
    // Only 0.2 s after the counted impact, so the same blow is ignored.
    w.game.time = 10.2;
    panel->on_contact_force(2400, crate);
    EXPECT_DOUBLE_EQ(panel->hp, 4.0);
    // Now 0.6 s have passed, so it is the force alone that decides: 1499 is still too little.
    w.game.time = 10.6;
    panel->on_contact_force(1499, crate);  // too weak
    EXPECT_DOUBLE_EQ(panel->hp, 4.0);
    // A prop in the player's hands must not wear down the wall, however hard it is pressed against
    // it.
    crate->held = true;
    panel->on_contact_force(6000, crate);
    EXPECT_DOUBLE_EQ(panel->hp, 4.0);
    ASSERT_NE(panel->own_material(), nullptr);  // darkened at the first hit
    // The darkening follows the share of health lost: 2 of 6 is a third, so red falls from 1 by
    // 0.35 / 3 to about 0.883.
    EXPECT_NEAR(panel->own_material()->albedo.r, 1.0f - 0.35f / 3.0f, 1e-5f);
}

TEST(WallPanel, it_crumbles_at_zero_and_a_missing_or_zero_max_health_never_darkens_to_nan) {
    // The first record has a maximum of zero, the second has no health values at all. Both would
    // spoil a plain division of health by its maximum, so the panel has to cope with them at the
    // first hit.
    for (const engine::json& data : {engine::json{{"hp", 3.0}, {"maxHp", 0.0}, {"mesh", "panel"}},
                                     engine::json{{"mesh", "panel"}}}) {
        FixtureWorld w;
        auto* mesh = w.mesh("panel", {0, 1, 0});
        Counter broken;
        broken.watch(w.game, "fixture:broken");
        auto panel = w.make<WallPanel>("fx65", data);
        panel->on_hit(1.0, {}, {0, 1, 0}, "punch");
        ASSERT_NE(panel->own_material(), nullptr);
        float a = panel->own_material()->albedo.r;
        EXPECT_TRUE(std::isfinite(a)) << data.dump();
        EXPECT_GT(a, 0.6f);
        panel->on_hit(100.0, {}, {0, 1, 0}, "kick");
        EXPECT_TRUE(panel->broken);
        EXPECT_FALSE(mesh->is_visible());
        EXPECT_EQ(w.shards->live_count(), 16);
        EXPECT_EQ(w.sound.count("crumble"), 1);
        EXPECT_EQ(w.game.stats.get("broken"), 0);  // a wall is not counted
        ASSERT_EQ(broken.n, 1);
        EXPECT_EQ(broken.data[0]["kind"], "wall");
        // The blow of 100 goes far beyond the health left, but the share lost stops at one, so the
        // panel ends at 1 - 0.35 = 0.65 and no darker.
        EXPECT_NEAR(panel->own_material()->albedo.r, 0.65f, 1e-5f);
    }
}
