// Per-item behaviour: names, state records, switching, the TV, the paint buckets and the
// roller, the water bucket, the fragile boxes, toys and the sofa.
#include <gtest/gtest.h>

#include "engine/assets/model_node.h"
#include "engine/core/random.h"
#include "engine/render/nodes3d.h"

#include <glm/gtc/constants.hpp>
#include "game/core/i18n.h"
#include "game/objects/tv_mount.h"
#include "game/props/item_hooks.h"
#include "game/props/items/item_states.h"
#include "hooks_fixture.h"

namespace {

using engine::json;
using game::ItemHooks;
using game::Prop;
using props_test::HooksWorld;

// Names, against the game's own text tables.
struct NameCase {
    const char* id;
    const char* state;
    const char* lang;
    const char* name;
};

// Runs on the real item definitions and text tables, so a changed translation or item id shows up
// here. The beer rows fix the edge: 4 sips read as empty, 3 do not, and a sip count that is text
// is treated as not empty. A bucket with no "full" key is named as a full one.
TEST(ItemNames, follow_the_item_and_its_state) {
    engine::Files files(VALMORA_GAME_DIR, VALMORA_GAME_DIR);
    engine::Rng rng(1);
    game::I18n i18n(files, false, rng);
    game::Game g(nullptr, &i18n);
    game::ItemDefsStore defs;
    ASSERT_TRUE(game::ItemDefs::load_defs(defs, files));
    const NameCase cases[] = {
        {"box_hall2", "{}", "ru", "Коробка: ЗАЛ (Книги)"},
        {"box_kitchen1", "{}", "ru", "Коробка: КУХНЯ"},
        {"box_bath", "{}", "ru", "Коробка: ВАННАЯ"},
        {"beer", R"({"sips": 4})", "ru", "Пустая бутылка"},
        {"beer", R"({"sips": 3})", "ru", "Пиво"},
        {"beer", R"({"sips": "много"})", "ru", "Пиво"},
        {"bucket", "{}", "ru", "Ведро с водой"},
        {"bucket", R"({"full": false})", "ru", "Пустое ведро"},
        {"bucket", R"({"full": false})", "en", "Empty bucket"},
        {"bucket_ok", R"({"color": "mint"})", "ru", "Ведро краски (мятный)"},
        {"mug", "{}", "ru", "Чашка"},
        {"nailbox", "{}", "en", "Box of nails"},
        {"lamp", "{}", "ru", "Торшер"},
    };
    for (const NameCase& c : cases) {
        // The rows mix Russian and English, so the language is set again before each name is asked
        // for.
        i18n.set_lang(c.lang);
        const json state = *engine::parse_json(c.state);
        EXPECT_EQ(ItemHooks::item_name(g, {*defs.defs.at(c.id), state}), c.name)
            << c.id << " " << c.state;
    }
}

// Cleaning checks the type of each known key and keeps the rest, as "extra" on the roller shows. A
// number is not accepted for a flag: "mounted": 1 becomes false. Some keys have no initial value
// and are dropped when wrong, such as the sofa's "tear" and the paint bucket's "color". A state
// that is not an object at all, like the list given to the bucket, yields the plain defaults.
TEST(ItemState, wrong_or_missing_keys_take_their_initial_values_and_unknown_keys_stay) {
    game::ItemDefsStore defs;
    engine::Files files(VALMORA_GAME_DIR, VALMORA_GAME_DIR);
    ASSERT_TRUE(game::ItemDefs::load_defs(defs, files));
    struct Case {
        const char* id;
        const char* in;
        const char* out;
    } cases[] = {
        {"lamp", R"({"on": "yes"})", R"({"on": false})"},
        {"roller", R"({"color": 5, "amount": "full", "extra": 1})",
         R"({"color": null, "amount": 0, "extra": 1})"},
        {"roller", R"({"color": "mint", "amount": 0.5})", R"({"color": "mint", "amount": 0.5})"},
        {"tv", R"({"mounted": 1})", R"({"on": false, "mounted": false})"},
        {"sofa", R"({"tear": "x"})", "{}"},
        {"sofa", R"({"tear": 2})", R"({"tear": 2})"},
        {"bucket", "[1, 2]", R"({"full": true})"},
        {"painting_bears", R"({"hook": null})", R"({"hook": -1})"},
        {"bucket_ok", R"({"color": []})", "{}"},
    };
    for (const Case& c : cases) {
        json got = ItemHooks::clean_state(*defs.defs.at(c.id), *engine::parse_json(c.in));
        EXPECT_EQ(got, *engine::parse_json(c.out)) << c.id << " " << c.in;
    }
}

// Shows that spawning itself applies the cleaning, so code that reads a prop's state can count on
// "full" being a boolean.
TEST(ItemState, a_prop_spawned_with_a_bad_state_reads_its_defaults) {
    HooksWorld w;
    game::PropSpawnOpts o;
    o.state = json{{"full", "sure"}, {"note", "kept"}};
    Prop* b = w.spawn("bucket", HooksWorld::HALL + glm::vec3(0, 0.2f, 0), o);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->state["full"], true);
    EXPECT_EQ(b->state["note"], "kept");
}

// A hook returns true when it has dealt with the action and false to let the prop's own handling
// run. For the lamp and radio "alt" is the switch, and "use" falls through to picking the thing
// up.
TEST(LampAndRadio, alt_switches_and_use_is_left_to_the_prop) {
    HooksWorld w;
    Prop* lamp = w.spawn("lamp", HooksWorld::HALL + glm::vec3(0, 0.8f, 0));
    ASSERT_NE(lamp, nullptr);
    auto* lamp_state = dynamic_cast<game::LampState*>(lamp->ext.get());
    ASSERT_NE(lamp_state, nullptr);
    // The test takes its own reference to the lamp record, because it reads the record again after
    // the prop has been removed.
    game::LampRef rec = lamp_state->lamp;
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->bulbs.size(), 1u);  // the model's bulb
    EXPECT_FALSE(rec->on);

    EXPECT_FALSE(ItemHooks::interact(*lamp, "use"));
    EXPECT_TRUE(ItemHooks::interact(*lamp, "alt"));
    EXPECT_TRUE(rec->on);
    EXPECT_EQ(lamp->state["on"], true);
    EXPECT_EQ(w.sound.count("click"), 1);
    auto prompt = lamp->get_prompt();
    ASSERT_EQ(prompt.size(), 2u);
    EXPECT_EQ(prompt[0].t, "prompt.take: items.lamp · 5 ui.kg");
    EXPECT_EQ(prompt[1], (game::PromptEntry{"R", "prompt.turnOff"}));
    // "use" goes through to the prop: it is picked up.
    EXPECT_TRUE(lamp->interact("use"));
    EXPECT_EQ(w.player.held_prop(), lamp);
    w.player.release_held(false);
    lamp->remove();
    // The lamp was still switched on when it was removed, so removal has to mark its record
    // broken, or the light would go on shining with no lamp there.
    EXPECT_TRUE(rec->broken);
    EXPECT_FALSE(rec->lit());

    Prop* radio = w.spawn("radio", HooksWorld::HALL + glm::vec3(1, 0.2f, 0));
    ASSERT_NE(radio, nullptr);
    EXPECT_FALSE(ItemHooks::interact(*radio, "use"));
    EXPECT_TRUE(ItemHooks::interact(*radio, "alt"));
    ASSERT_EQ(w.loops.size(), 1u);
    EXPECT_EQ(w.loops[0].name, "radio");
    EXPECT_EQ(w.loops[0].opts["vol"], 0.5);
    EXPECT_TRUE(ItemHooks::interact(*radio, "alt"));
    EXPECT_EQ(w.handles[0]->stops, 1);
    auto* radio_state = dynamic_cast<game::RadioState*>(radio->ext.get());
    ASSERT_NE(radio_state, nullptr);
    // Switching off both stops the loop and clears the handle; the next switch-on then makes a new
    // one, which is why the removal check below looks at handles[1].
    EXPECT_EQ(radio_state->music, nullptr);
    // A radio removed while playing goes silent.
    EXPECT_TRUE(ItemHooks::interact(*radio, "alt"));
    radio->remove();
    ASSERT_EQ(w.handles.size(), 2u);
    EXPECT_EQ(w.handles[1]->stops, 1);
}

// Mounting changes who answers. Loose, the TV leaves "use" to the prop and can be carried. On the
// wall the hook answers both actions, so the TV cannot be picked up, but just "use" toggles the
// picture.
TEST(Tv, answers_only_when_mounted_and_a_broken_one_does_not_switch) {
    HooksWorld w;
    Prop* tv = w.spawn("tv", HooksWorld::HALL + glm::vec3(0, 0.5f, 0));
    ASSERT_NE(tv, nullptr);
    auto* screen = dynamic_cast<game::TvState*>(tv->ext.get());
    ASSERT_TRUE(screen && screen->screen);
    EXPECT_FALSE(ItemHooks::interact(*tv, "use"));
    EXPECT_EQ(tv->get_prompt()[0].t, "prompt.take: items.tv · 12 ui.kg");

    game::TVMount mount;
    game::FixtureEnv fenv;
    fenv.game = &w.game;
    mount.setup("fx1", {{"o", {{"x", 14.8}, {"y", 7.4}, {"z", -21.5}}}}, fenv);
    mount.mount_now(*tv);
    // The mounted TV claims "alt" without acting on it: the call returns true and "on" stays
    // false.
    EXPECT_TRUE(ItemHooks::interact(*tv, "alt"));
    EXPECT_EQ(tv->state["on"], false);
    EXPECT_TRUE(tv->interact("use"));
    EXPECT_EQ(tv->state["on"], true);
    EXPECT_EQ(screen->screen_energy, ItemHooks::TV_ENERGY_ON);
    EXPECT_EQ(w.sound.count("tvOn"), 1);
    EXPECT_EQ(tv->get_prompt()[0].t, "prompt.turnOff");
    EXPECT_EQ(w.player.held_prop(), nullptr);  // never picked up

    tv->do_break();
    EXPECT_TRUE(tv->broken);
    EXPECT_FALSE(tv->removed);  // it stays on the wall
    EXPECT_EQ(screen->screen_energy, ItemHooks::TV_ENERGY_BROKEN);
    EXPECT_EQ(w.toasts("notify.tvBroken"), 1);
    // A broken TV still answers "use", which keeps it from being picked up off the wall, but the
    // state stays as it was.
    EXPECT_TRUE(tv->interact("use"));
    EXPECT_EQ(tv->state["on"], true);
    EXPECT_EQ(tv->get_prompt()[0].t, "prompt.tvBroken");
    w.step(30);  // the broken picture smokes and keeps drawing
    // The smoke timer counts down from TV_SMOKE_TIME, so after these steps it must lie strictly
    // between zero and that value.
    EXPECT_LT(screen->smoke_t, ItemHooks::TV_SMOKE_TIME);
    EXPECT_GT(screen->smoke_t, 0.0);
}

// The dip needs a roller in the active pocket and empty hands. When either is lacking the hook
// returns false and leaves the roller as it was.
TEST(PaintBucket, dips_the_roller_of_the_active_pocket_with_empty_hands_only) {
    HooksWorld w;
    Prop* bucket = w.spawn("bucket_ok", HooksWorld::HALL + glm::vec3(0, 0.2f, 0));
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->state["color"], "mint");
    EXPECT_EQ(bucket->get_prompt()[0].t, "prompt.take: items.bucket · 9 ui.kg");
    EXPECT_FALSE(ItemHooks::interact(*bucket, "use"));  // no roller

    // The pocket and the test share this item, so what the bucket writes into the roller can be
    // read here through the same pointer.
    auto roller = game::make_item("roller", json{{"color", nullptr}, {"amount", 0}});
    ASSERT_TRUE(w.inventory.add(roller));
    int* dips = w.count_event("paint:dip");
    EXPECT_EQ(bucket->get_prompt()[0].t, "prompt.dip");

    // Full hands: no dip, and the bucket is not taken by the hook either.
    Prop* held = w.spawn("mug", HooksWorld::HALL + glm::vec3(1, 0.2f, 0));
    w.player.try_pick_up(held, true);
    EXPECT_FALSE(ItemHooks::interact(*bucket, "use"));
    EXPECT_TRUE(roller->state["color"].is_null());
    w.player.release_held(false);

    EXPECT_TRUE(ItemHooks::interact(*bucket, "use"));
    EXPECT_EQ(roller->state["color"], "mint");
    EXPECT_EQ(roller->state["amount"], 1.0);
    EXPECT_EQ(*dips, 1);
    EXPECT_EQ(w.toasts("notify.rollerLoaded"), 1);
    EXPECT_EQ(w.sound.count("splash"), 1);
    // A dip counts as handled, so the same key press does not also pick the bucket up.
    EXPECT_EQ(w.player.held_prop(), nullptr);

    // The wrong bucket loads its own colour over the first.
    Prop* wrong = w.spawn("bucket_wrong", HooksWorld::HALL + glm::vec3(-1, 0.2f, 0));
    EXPECT_TRUE(wrong->interact("use"));
    // The roller was still full of mint, at amount 1.0, so loading does not wait for it to run
    // dry.
    EXPECT_EQ(roller->state["color"], "pink");
}

// The knock has to be greater than 6.5: exactly 6.5 keeps the water in and 6.6 spills it. A bucket
// in the hand ignores even 9.0.
TEST(WaterBucket, spills_once_past_the_knock_and_never_while_held) {
    HooksWorld w;
    Prop* b = w.spawn("bucket", HooksWorld::HALL + glm::vec3(0, 0.2f, 0));
    ASSERT_NE(b, nullptr);
    auto* bucket_state = dynamic_cast<game::WaterBucketState*>(b->ext.get());
    ASSERT_TRUE(bucket_state && bucket_state->water);
    auto* water = bucket_state->water;
    EXPECT_TRUE(water->is_visible());

    ItemHooks::on_impact(*b, 6.5);
    EXPECT_EQ(b->state["full"], true);
    b->held = true;
    ItemHooks::on_impact(*b, 9.0);
    EXPECT_EQ(b->state["full"], true);
    b->held = false;
    ItemHooks::on_impact(*b, 6.6);
    EXPECT_EQ(b->state["full"], false);
    EXPECT_FALSE(water->is_visible());
    EXPECT_GT(w.water.room_wet("hall"), 0.0);
    // No time passes between this reading and the next knock, so the wetness can be compared
    // exactly; an empty bucket must add nothing to the floor.
    double wet = w.water.room_wet("hall");
    ItemHooks::on_impact(*b, 9.0);
    EXPECT_EQ(w.sound.count("splash"), 1);
    EXPECT_EQ(w.water.room_wet("hall"), wet);
    EXPECT_EQ(b->display_name(), "Пустое ведро");
}

// The limit is strict here too: 8.5 does nothing and 8.6 damages. A box that is held is spared,
// and box_kitchen2 takes 20.0 unharmed because it is not one of the fragile ones.
TEST(FragileBox, a_hard_knock_on_the_floor_damages_it_once) {
    HooksWorld w;
    struct Case {
        const char* id;
        double dv;
        bool held;
        bool damaged;
    } cases[] = {
        {"box_kitchen1", 8.5, false, false},  {"box_kitchen1", 9.0, true, false},
        {"box_kitchen1", 9.0, false, true},   {"box_bath", 8.6, false, true},
        {"box_kitchen2", 20.0, false, false},
    };
    for (const Case& c : cases) {
        Prop* box = w.spawn(c.id, HooksWorld::HALL + glm::vec3(0, 0.3f, 0));
        ASSERT_NE(box, nullptr);
        box->held = c.held;
        // All cases share one world, where the broken count and the toasts add up, so each case is
        // measured against the values just before its knocks.
        long long before = w.game.stats.get("broken");
        int toasts = w.toasts("notify.boxDamaged");
        ItemHooks::on_impact(*box, c.dv);
        ItemHooks::on_impact(*box, c.dv);  // a second knock adds nothing
        EXPECT_EQ(box->state["damaged"], c.damaged) << c.id << " " << c.dv;
        EXPECT_EQ(w.game.stats.get("broken") - before, c.damaged ? 1 : 0) << c.id;
        EXPECT_EQ(w.toasts("notify.boxDamaged") - toasts, c.damaged ? 1 : 0) << c.id;
        EXPECT_FALSE(box->broken);  // the box itself takes no harm
        box->remove();
    }
    // One sound for each of the two damaged rows; the repeated knocks and the spared boxes are
    // silent.
    EXPECT_EQ(w.sound.count("ceramic"), 2);
}

// Each toy is tried on its limit and just past it: the teddy is silent at 3.0 and squeaks at 3.1,
// the duck at 2.0 and 2.1. The mug shows that an ordinary item stays silent however hard it lands.
TEST(Toys, squeak_past_their_knock) {
    HooksWorld w;
    struct Case {
        const char* id;
        double dv;
        bool squeaks;
        double gap;
    } cases[] = {{"teddy", 3.0, false, 0},
                 {"teddy", 3.1, true, 0.3},
                 {"duck", 2.0, false, 0},
                 {"duck", 2.1, true, 0.2},
                 {"mug", 9.0, false, 0}};
    for (const Case& c : cases) {
        Prop* toy = w.spawn(c.id, HooksWorld::HALL + glm::vec3(0, 0.3f, 0));
        // Clearing the record makes the squeak the first entry, which the gap check below reads as
        // played[0].
        w.sound.played.clear();
        ItemHooks::on_impact(*toy, c.dv);
        ASSERT_EQ(w.sound.count("squeak"), c.squeaks ? 1 : 0) << c.id << " " << c.dv;
        if (c.squeaks) {
            EXPECT_EQ(w.sound.played[0].opts["gap"], c.gap);
        }
        toy->remove();
    }
}

// Damage kinds matter as much as amounts: the impact and fire steps carry 30 each, more than the
// sofa's 20 points, and take nothing off. Punches and kicks count, and the stage follows what is
// left: 15 gives stage 1, 13 is still stage 1, 9 gives stage 2 and 3 gives stage 3.
TEST(Sofa, tears_by_stages_and_stays_in_the_world_torn_through) {
    HooksWorld w;
    Prop* sofa = w.spawn("sofa", HooksWorld::HALL + glm::vec3(0, 0.5f, 0));
    ASSERT_NE(sofa, nullptr);
    ASSERT_DOUBLE_EQ(sofa->hp, 20.0);
    // The counter lives in the fixture behind its own pointer, so this address stays good when
    // further counters are added.
    int* broken_events = w.count_event("prop:broken");
    // Counts the surfaces by material name over all the sofa's meshes, so a stage can be checked
    // on what is drawn and not just on the state.
    auto torn_surfaces = [&](const std::string& name) {
        int n = 0;
        for (auto* m : sofa->meshes())
            for (size_t i = 0; i < m->surface_count(); ++i)
                if (auto mat = m->surface_material(i); mat && mat->name == name) ++n;
        return n;
    };
    struct Step {
        double dmg;
        const char* kind;
        int tear, rips;
    } steps[] = {
        {30.0, "impact", 0, 0},                                             // impacts never tear it
        {30.0, "fire", 0, 0},   {0.0, "push", 0, 0}, {5.0, "punch", 1, 1},  // 15 left
        {2.0, "punch", 1, 1},                                               // 13
        {4.0, "kick", 2, 2},                                                // 9
        {6.0, "punch", 3, 3},                                               // 3: torn through
        {50.0, "punch", 3, 3},                                              // nothing more
    };
    for (const Step& s : steps) {
        sofa->damage(s.dmg, std::nullopt, s.kind);
        // An untouched sofa has no "tear" key, hence the fallback of 0.
        EXPECT_EQ(int(engine::js::num(sofa->state, "tear", 0)), s.tear) << s.kind << " " << s.dmg;
        EXPECT_EQ(w.sound.count("rip"), s.rips) << s.kind << " " << s.dmg;
    }
    // The sofa counts as broken at stage 3 although 3 points are left, and it stays in the world.
    // The last punch of 50 must not rip it, report it or add to the statistics again.
    EXPECT_TRUE(sofa->broken);
    EXPECT_FALSE(sofa->removed);
    EXPECT_EQ(*broken_events, 1);
    EXPECT_EQ(w.toasts("notify.sofaDestroyed"), 1);
    EXPECT_EQ(w.game.stats.get("broken"), 1);
    EXPECT_GT(torn_surfaces("sofaTorn3"), 0);
    // No surface may keep the whole fabric; one left over would show as an untorn patch.
    EXPECT_EQ(torn_surfaces("fabric"), 0);
}

// Plays the part of a client that receives a state: the test writes the new value itself and hands
// the old state to net_refresh, which has to bring the looks into line.
TEST(NetRefresh, a_replicated_state_shows_on_the_item) {
    HooksWorld w;
    Prop* bucket = w.spawn("bucket", HooksWorld::HALL + glm::vec3(0, 0.2f, 0));
    // A copy, taken before the write, since the refresh is given the old state beside the new one.
    json old = bucket->state;
    bucket->state["full"] = false;
    ItemHooks::net_refresh(*bucket, old);
    auto* bucket_state = dynamic_cast<game::WaterBucketState*>(bucket->ext.get());
    ASSERT_TRUE(bucket_state && bucket_state->water);
    EXPECT_FALSE(bucket_state->water->is_visible());

    Prop* sofa = w.spawn("sofa", HooksWorld::HALL + glm::vec3(2, 0.5f, 0));
    old = sofa->state;
    sofa->state["tear"] = 2;
    ItemHooks::net_refresh(*sofa, old);
    int torn = 0;
    for (auto* m : sofa->meshes())
        for (size_t i = 0; i < m->surface_count(); ++i)
            torn += m->surface_material(i) && m->surface_material(i)->name == "sofaTorn2";
    EXPECT_GT(torn, 0);
    EXPECT_EQ(w.sound.count("rip"), 0);  // the owner played it

    // The room's colours arrive: the bucket takes the new one and prints one label.
    Prop* paint = w.spawn("bucket_ok", HooksWorld::HALL + glm::vec3(-1, 0.2f, 0));
    // Looks at the direct children of the prop's group, where the printed label hangs.
    auto labels = [&] {
        int n = 0;
        for (size_t i = 0; i < paint->group->child_count(); ++i)
            n += dynamic_cast<engine::render::Label3D*>(paint->group->child(i)) != nullptr;
        return n;
    };
    EXPECT_EQ(labels(), 1);
    ItemHooks::recolor_bucket(*paint, "sky");
    // The labels are counted after a frame has run, and there must be one: the new print replaces
    // the old and does not lie over it.
    w.frame();
    EXPECT_EQ(paint->state["color"], "sky");
    EXPECT_EQ(labels(), 1);
}

// Placing swaps the rolled prop for a cloth. The hook returns true, the prop is removed, and the
// keeper's current carpet takes over its position and charring. The mug at the end gets false,
// which leaves placing to the usual handling.
TEST(Carpet, put_down_it_is_laid_on_the_floor_under_the_drop_point) {
    HooksWorld w;
    // The second pass lays another carpet in the same world, so current() has to give the newest
    // one for the charred check to hold.
    for (bool charred : {false, true}) {
        Prop* rolled = w.spawn("carpet", HooksWorld::HALL + glm::vec3(0.5f, 0.6f, 0.2f));
        ASSERT_NE(rolled, nullptr);
        rolled->charred = charred;
        EXPECT_TRUE(ItemHooks::on_place(*rolled));
        EXPECT_TRUE(rolled->removed);
        game::CarpetCloth* c = w.carpets.current();
        ASSERT_NE(c, nullptr);
        // The prop was dropped 0.6 above the hall floor, yet the cloth lies at floor height.
        EXPECT_NEAR(c->center().y, HooksWorld::HALL_Y, 1e-3);
        EXPECT_NEAR(c->center().x, HooksWorld::HALL.x + 0.5f, 0.02f);
        EXPECT_NEAR(c->yaw, glm::half_pi<float>(), 1e-5);  // a quarter turn from the facing
        EXPECT_EQ(c->charred, charred);
    }
    Prop* mug = w.spawn("mug", HooksWorld::HALL + glm::vec3(0, 0.3f, 0));
    EXPECT_FALSE(ItemHooks::on_place(*mug));
}

}  // namespace
