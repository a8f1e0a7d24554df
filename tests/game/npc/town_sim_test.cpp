/*
 * Runs a whole town on an empty yard and checks what reaches the outside: the core's clock, the
 * game's statistics, speech bubbles, key prompts and the state of the views. Tests push in time
 * through update(), inputs through send() or interact() and finished events through apply_event(),
 * or write into the core's records and let the next update carry them to the views. Others call
 * sync() on a single view with a copied record, so that nothing else moves it. The fixture plays
 * the camera and the bubbles, and a Net subclass keeps what a client would send to its host.
 */
#include "game/npc/town_sim.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/files.h"
#include "game/core/game.h"
#include "game/net/net.h"
#include "game/npc/town_map.h"
#include "game/npc/town_views.h"

using engine::json;

namespace {

// Already built, so the simulation keeps it instead of loading the yard; an unbuilt map would have
// no walkable cell.
game::TownMap empty_yard() {
    game::TownMap m;
    m.build(json::array());
    return m;
}

// The order of declaration matters: sim is built last, from the members above it and from
// services(), whose callbacks read eye and write bubbles through this. Destruction runs in
// reverse, so sim goes first. The captured this also means that a fixture must not be copied.
struct SimFixture {
    game::Game game{nullptr, nullptr};
    game::TownMap map = empty_yard();
    engine::Files files{VALMORA_GAME_DIR, std::filesystem::temp_directory_path()};
    std::vector<std::pair<std::string, std::string>> bubbles;  // key, text
    std::optional<game::TownServices::Eye> eye;                // the camera, none at first
    game::TownSim sim{game, map, files, 3, {}, services()};

    game::TownServices services() {
        game::TownServices s;
        s.eye = [this] { return eye; };
        s.shadow_dist = [] { return 80.0; };
        s.bubble = [this](const std::string& text, game::TownServices::Anchor at, double,
                          const std::string& key) {
            // The anchor must yield a position at the moment the bubble is raised; the text is
            // kept with its key and the number between them is ignored.
            EXPECT_TRUE(at().has_value());
            bubbles.emplace_back(key, text);
        };
        return s;
    }
};

// A rig with an animation tree that records how it is stepped.
class TreeRig : public game::ClipLog {
public:
    bool has_tree() const override { return true; }
    void set_manual(bool on) override { manual = on; }
    bool is_manual() const override { return manual; }
    void advance(double dt) override {
        // Time counts only while the view has taken over the stepping and the tree is on, so
        // advanced holds the steps the view chose itself, not ordinary frames.
        if (manual && active) advanced.push_back(dt);
    }
    void set_tree_active(bool on) override { active = on; }
    bool is_tree_active() const override { return active; }
    void set_cast_shadow(bool on) override { shadow = on; }
    bool manual = false, active = true, shadow = true;
    std::vector<double> advanced;
};

}  // namespace

// Two updates make 0.033 s and leave the clock at 0; the third completes 0.05. The loop starts at
// 3 for those already done, and 72000 updates must give 24000 town steps. Rounding stays within
// the tolerance, while one lost or extra step would be off by 0.05.
TEST(TownSim, StepsTheCoreAt20HzWithoutDrift) {
    SimFixture f;
    EXPECT_TRUE(f.map.rects().empty());  // a built map is kept as it is
    for (int i = 0; i < 2; ++i) f.sim.update(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(f.sim.core().t(), 0.0);
    f.sim.update(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(f.sim.core().t(), 0.05);
    // A 20-minute day at 60 Hz: exactly one town step per three fixed steps.
    for (int i = 3; i < 72000; ++i) f.sim.update(1.0 / 60.0);
    EXPECT_NEAR(f.sim.core().t(), 1200.0, 1e-6);
}

// Of the 1 s stall five town steps are run and the other 0.75 s dropped. Were the rest kept, the
// 0.01 s that follows would set off more steps.
TEST(TownSim, AStallCatchesUpAQuarterSecondOnly) {
    SimFixture f;
    f.sim.update(1.0);
    EXPECT_NEAR(f.sim.core().t(), 0.25, 1e-9);
    f.sim.update(0.01);
    EXPECT_NEAR(f.sim.core().t(), 0.25, 1e-9);
}

TEST(TownSim, RulesAndLeavingPeers) {
    SimFixture f;
    f.sim.set_rules("aggressive", false);
    EXPECT_EQ(f.sim.core().aggro(), "aggressive");
    EXPECT_FALSE(f.sim.core().fines());
    f.sim.set_rules("furious", true);  // unknown: the temper stays
    EXPECT_EQ(f.sim.core().aggro(), "aggressive");
    EXPECT_TRUE(f.sim.core().fines());

    f.sim.core().set_player("p2", {0, 0, 0}, 0.0, true);
    f.sim.core().set_player("p3", {1, 0, 0}, 0.0, true);
    f.sim.forget_player(3);
    EXPECT_TRUE(f.sim.core().players().find("p2"));
    EXPECT_FALSE(f.sim.core().players().find("p3"));
}

TEST(TownSim, DumpKeepsTheLast64EventsAndTheViews) {
    SimFixture f;
    // 80 pets overflow the log, so its length stops at the limit while the newest entries stay. No
    // update is needed, because an input makes its events at once.
    for (int i = 0; i < 80; ++i) f.sim.send(game::TownInput::from_json({{"k", "pet"}, {"n", 8}}));
    const json d = f.sim.dump();
    ASSERT_EQ(d["events"].size(), game::TownSim::EVENT_LOG);
    EXPECT_EQ(d["events"].back()["k"], "snd");
    EXPECT_EQ(d["npcs"].size(), 8u);
    EXPECT_EQ(d["carrying"], -1);
    for (const char* key : {"t", "aggro", "fines", "dog"}) EXPECT_TRUE(d.contains(key)) << key;
    for (const char* key : {"pos", "n", "type", "mode", "anim", "anger", "carrier", "clip",
                            "rag_on", "gone", "lod_step"})
        EXPECT_TRUE(d["npcs"][0].contains(key)) << key;
    for (const char* key : {"pos", "anim", "chaseP", "clip", "rag_on", "gone", "lod_step"})
        EXPECT_TRUE(d["dog"].contains(key)) << key;
}

TEST(TownSim, ViewsFollowTheRosterAndAreNamed) {
    SimFixture f;
    // The eight residents come first, in the order of the core's records, and the dog last at
    // index 8.
    ASSERT_EQ(f.sim.views().size(), 9u);
    EXPECT_EQ(f.sim.views()[0]->name(), "Town_ded");
    EXPECT_EQ(f.sim.views()[8]->name(), "Town_dog");
    EXPECT_EQ(f.sim.npcs()[7]->type, "rebenok");
    EXPECT_FLOAT_EQ(f.sim.npcs()[7]->scale_k, 0.62f);
    EXPECT_EQ(f.sim.texts().name_of("babka"), "Баба Валя");
    EXPECT_EQ(f.sim.texts().name_of("nobody"), "nobody");
}

TEST(TownSim, FinesShowOnlyOnTheFinedPlayersPeer) {
    SimFixture f;
    f.sim.apply_event({{"k", "fine"}, {"n", 4}, {"to", "p2"}, {"fine", 300}});
    EXPECT_EQ(f.game.stats.get("fines"), 0);
    EXPECT_EQ(f.game.stats.get("hooligan"), 0);
    int fined = 0;
    f.game.on(nullptr, "town:fine", [&](const game::EventData&) { ++fined; });
    f.sim.apply_event({{"k", "fine"}, {"n", 4}, {"to", "me"}, {"fine", 300}, {"child", false}});
    // No resident has the number 99, yet the penalty counts: 300 and 1500 make 1800, and hooligan
    // rises to 2. The fine for "p2" added nothing, as the local player is "me" here.
    f.sim.apply_event({{"k", "police"}, {"n", 99}, {"to", "me"}, {"fine", 1500}, {"murder", true}});
    EXPECT_EQ(f.game.stats.get("fines"), 1800);
    EXPECT_EQ(f.game.stats.get("hooligan"), 2);
    EXPECT_EQ(fined, 2);
    EXPECT_EQ(f.sim.ui("fineMe", {{"name", "Баба Валя"}, {"fine", 300.0}}),
              "Баба Валя: вызов участкового — штраф 300 ₽");
    EXPECT_EQ(f.sim.ui("noSuchKey"), "noSuchKey");
}

TEST(TownSim, EventsWithoutAViewStillCount) {
    SimFixture f;
    int deaths = 0;
    f.game.on(nullptr, "npc:die", [&](const game::EventData&) { ++deaths; });
    // Statistics and game events do not depend on a view, so a death at 42 and a throw at -1 are
    // counted. Speech does need one to hang the bubble on: 42 raises none, 2 raises one under its
    // own key.
    f.sim.apply_event({{"k", "die"}, {"n", 42}});
    f.sim.apply_event({{"k", "throw"}, {"n", -1}});
    f.sim.apply_event({{"k", "say"}, {"n", 42}, {"c", "near"}});
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(f.game.stats.get("deaths"), 1);
    EXPECT_EQ(f.game.stats.get("thrown"), 1);
    EXPECT_TRUE(f.bubbles.empty());
    f.sim.apply_event({{"k", "say"}, {"n", 2}, {"c", "near"}});
    ASSERT_EQ(f.bubbles.size(), 1u);
    EXPECT_EQ(f.bubbles[0].first, "town_2");
    EXPECT_FALSE(f.bubbles[0].second.empty());
}

TEST(TownSim, TheChildSpeaksOnlyItsOwnLines) {
    SimFixture f;
    const auto* own = f.sim.texts().list("rebenok", "near");
    const auto* cry = f.sim.texts().list("rebenok", "cry");
    ASSERT_TRUE(own && cry);
    // Lines are drawn at random, so one draw proves little; 30 make a stray shared line likely to
    // show.
    for (int i = 0; i < 30; ++i) {
        const std::string near = f.sim.line("near", "rebenok");
        EXPECT_NE(std::find(own->begin(), own->end(), near), own->end()) << near;
        // "push" is not in the child's entry: a cry in its place, never a shared line.
        const std::string push = f.sim.line("push", "rebenok");
        EXPECT_NE(std::find(cry->begin(), cry->end(), push), cry->end()) << push;
    }
    // Another type draws from its own list and the shared one.
    const auto* babka = f.sim.texts().list("babka", "militia");
    ASSERT_TRUE(babka);
    EXPECT_FALSE(f.sim.line("militia", "babka").empty());
    EXPECT_EQ(f.sim.line("noSuchKind", "ded"), "");
}

TEST(TownSim, TheTextsCoverEverySpeechKind) {
    SimFixture f;
    for (const char* kind :
         {"angry",  "bump",     "callFriends", "carried",   "chase",    "childHit", "cry",
          "dogHit", "dogPet",   "down",        "fight",     "fist",     "flee",     "getUp",
          "giveUp", "hitHeavy", "hitLight",    "hitMedium", "lose",     "militia",  "murder",
          "near",   "push",     "rage",        "recognize", "repeated", "scared",   "talk",
          "threat", "thrown",   "trip"}) {
        const auto* l = f.sim.texts().list("all", kind);
        EXPECT_TRUE(l && l->size() >= 2) << kind;
    }
    for (const char* type : {"ded", "mama", "dvornik", "pacan", "babka", "muzhik", "pyany"})
        for (const char* kind : {"near", "angry", "talk"})
            EXPECT_TRUE(f.sim.texts().list(type, kind)) << type << " " << kind;
}

TEST(TownTexts, MissingMembersAndNonTexts) {
    // names lacks the "ru" table, ui mixes a text with a number, and the list of lines holds a 3
    // between two texts. Bad entries are dropped singly and the good ones beside them stay, so the
    // list ends with two. The false selects the "ru_clean" lines.
    const game::TownTexts t = game::TownTexts::from_json(
        {{"names", {{"en", {{"ded", "Grandpa"}}}}},
         {"ui", {{"gone", "{name} left"}, {"fineMe", 5}}},
         {"lines", {{"ru_clean", {{"all", {{"near", json::array({"a", 3, "b"})}}}}}}}},
        false);
    EXPECT_TRUE(t.loaded);
    EXPECT_TRUE(t.names.empty());                            // no "ru"
    EXPECT_EQ(t.format("gone", {{"name", "X"}}), "X left");  // "ui" itself is the table
    EXPECT_EQ(t.format("fineMe"), "fineMe");                 // not a text: skipped
    ASSERT_TRUE(t.list("all", "near"));
    EXPECT_EQ(t.list("all", "near")->size(), 2u);
    EXPECT_TRUE(game::TownTexts::from_json({{"lines", 1}}, true).lines.empty());
    EXPECT_FALSE(game::TownTexts::from_json(json::array(), true).loaded);
}

TEST(TownSim, CarryingTakesTheKeys) {
    SimFixture f;
    EXPECT_TRUE(f.sim.prompts().empty());
    for (const char* k : {"use", "lmb", "throw", "rmb"}) EXPECT_FALSE(f.sim.intercept(k)) << k;
    // Resident 1 lies and the local player carries it.
    game::ResidentRecord& r = f.sim.core().npcs()[1];
    // Written straight into the record in place of a grab. update(0.0) then adds no time for a
    // town step, but still finds out who is carried.
    r.mode = "carried";
    r.carrier = "me";
    f.sim.update(0.0);
    EXPECT_EQ(f.sim.carrying(), 1);
    const auto p = f.sim.prompts();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].k, "F");
    EXPECT_EQ(p[0].t, "бросить");
    EXPECT_EQ(p[1].k, "E");
    EXPECT_EQ(p[1].t, "положить");
    EXPECT_TRUE(f.sim.intercept("rmb"));
    EXPECT_FALSE(f.sim.intercept("alt"));
    EXPECT_TRUE(f.sim.intercept("use"));  // a drop reaches the core
}

TEST(TownNpc, WalkClipScalesWithTheRecordsSpeed) {
    SimFixture f;
    game::TownNpc& v = *f.sim.npcs()[0];
    v.sp.walk = 0.8;
    game::ResidentRecord r = f.sim.core().npcs()[0];
    struct Case {
        double speed;
        const char* anim;
        double scale;
    };
    // The clip runs at speed / 0.8, held between 0.5 and 1.8: 0.3 gives 0.375 and is raised to
    // 0.5, 2.0 gives 2.5 and is cut to 1.8. Speed 0 is a case apart, played at 1.0 and not at the
    // lower bound.
    for (const Case& c : {Case{0.3, "walk", 0.5}, Case{2.0, "walk", 1.8}, Case{0.8, "walk", 1.0},
                          Case{0.0, "walk", 1.0}}) {
        r.anim = c.anim;
        r.speed = c.speed;
        r.one.reset();
        v.sync(r, 1.0 / 60.0);
        EXPECT_EQ(v.rig().clip(), "walk");
        EXPECT_NEAR(v.rig().clip_speed(), c.scale, 1e-9) << c.speed;
    }
    r.anim = "nonsense";
    v.sync(r, 1.0 / 60.0);
    EXPECT_EQ(v.rig().clip(), "idle");
}

TEST(TownNpc, JumpsToAFarRecordAndPromptsByState) {
    SimFixture f;
    game::TownNpc& v = *f.sim.npcs()[2];
    game::ResidentRecord r = f.sim.core().npcs()[2];
    v.sync(r, 1.0 / 60.0);
    // 5 m in one frame is past the 3 m limit, so the view jumps there instead of gliding; 1e-4
    // allows for its float position.
    r.x += 5.0;
    v.sync(r, 1.0 / 60.0);
    EXPECT_NEAR(v.position().x, r.x, 1e-4);
    r.x += 1.0;
    v.sync(r, 1.0 / 60.0);
    EXPECT_LT(v.position().x, r.x - 0.1);  // within 3 m: smoothed
    ASSERT_EQ(v.get_prompt().size(), 1u);
    EXPECT_EQ(v.get_prompt()[0].k, "");
    r.mode = "down";
    v.sync(r, 1.0 / 60.0);
    ASSERT_EQ(v.get_prompt().size(), 1u);
    EXPECT_EQ(v.get_prompt()[0].k, "E");
    EXPECT_EQ(v.get_prompt()[0].t, "Дворник Рашид · поднять");
    r.alive = false;
    r.mode = "dead";
    v.sync(r, 1.0 / 60.0);
    EXPECT_TRUE(v.get_prompt().empty());
}

TEST(TownNpc, WithoutASkeletonNoRagdollIsAllowed) {
    SimFixture f;
    EXPECT_FALSE(f.sim.npcs()[0]->rag_allowed(f.sim.npcs()[0]->position()));
    EXPECT_DOUBLE_EQ(game::TownNpc::rag_imp(10), 15.0);
    EXPECT_DOUBLE_EQ(game::TownNpc::rag_imp(100), 55.0);
    EXPECT_DOUBLE_EQ(game::TownNpc::rag_imp(1000), 110.0);
}

TEST(TownDog, PetAndBlowsCarryItsIndex) {
    SimFixture f;
    game::TownDog& d = *f.sim.dog();
    EXPECT_EQ(d.n, 8);
    EXPECT_TRUE(d.interact("use"));  // reaches the core at once: the dog wags
    // No update runs in between, so the event must already be in the log when interact() returns.
    const json dump = f.sim.dump();
    bool dog = false;
    for (const json& ev : dump["events"]) dog = dog || ev["n"] == 8;
    EXPECT_TRUE(dog);
    EXPECT_FALSE(d.interact("alt"));
    EXPECT_EQ(d.get_prompt()[0].t, "🐕");
}

namespace {

// A connected client, peer 3: what the town sends the host is kept.
struct ClientNet : game::Net {
    using game::Net::Net;
    // Being a client is what keeps the sim from stepping its own core; my_id() 3 makes the local
    // player "p3".
    bool client() const override { return true; }
    bool mp() const override { return true; }
    int my_id() const override { return 3; }
    void town_input(const json& m) override { sent.push_back(m); }
    std::vector<json> sent;
};

}  // namespace

TEST(TownSim, AClientNeverStepsItsCoreAndSendsToTheHost) {
    game::Game game{nullptr, nullptr};
    game::TownMap map = empty_yard();
    engine::Files files{VALMORA_GAME_DIR, std::filesystem::temp_directory_path()};
    ClientNet net(game);
    game::TownServices svc;
    // The sim gets a plain pointer, so net is declared before it and outlives it.
    svc.net = &net;
    game::TownSim sim{game, map, files, 3, {}, svc};
    for (int i = 0; i < 120; ++i) sim.update(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(sim.core().t(), 0.0);
    EXPECT_EQ(sim.my_id(), "p3");
    // The host's records move the views.
    sim.core().npcs()[0].x += 10.0;
    sim.update(1.0 / 60.0);
    EXPECT_NEAR(sim.npcs()[0]->position().x, sim.core().npcs()[0].x, 1e-4);
    // Its own carried resident, by its own id.
    sim.core().npcs()[2].carrier = "p3";
    sim.update(1.0 / 60.0);
    EXPECT_EQ(sim.carrying(), 2);
    EXPECT_TRUE(sim.intercept("use"));
    ASSERT_EQ(net.sent.size(), 1u);
    EXPECT_EQ(net.sent[0]["k"], "drop");
    EXPECT_EQ(net.sent[0]["n"], 2);
    // The drop went to the host alone; applied here too, it would have left an event in the local
    // core.
    EXPECT_TRUE(sim.core().events().empty());
}

TEST(TownNpc, DetailFollowsTheCamerasDistanceAndSight) {
    SimFixture f;
    game::TownNpc& v = *f.sim.npcs()[0];
    auto owned = std::make_unique<TreeRig>();
    TreeRig& rig = *owned;
    v.set_rig(std::move(owned));
    const game::ResidentRecord r = f.sim.core().npcs()[0];
    auto run = [&](double seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) v.sync(r, 1.0 / 60.0);
    };
    run(0.1);
    EXPECT_DOUBLE_EQ(v.lod_step, 0.0);  // no camera: as built
    EXPECT_TRUE(rig.shadow);
    // The order of the cases matters, because 42 m lies between the two limits and keeps the step
    // it came with: 0 after the near case, 0.066 after 60 m, 0 again after 39. The shadow reaches
    // 80 * 0.7 = 56 m, so it is gone at 60 and back at 42 even while the step is still 0.066.
    struct Case {
        float d;  // m from the camera
        bool sees;
        double step;
        bool shadow;
    };
    // Near and seen: every frame with a shadow (80 m × 0.7 reach); unseen: 0.25 s, no shadow,
    // unless nearer than 4 m; seen: 0.066 s beyond 43 m, and back to every frame within 40 m.
    for (const Case& c :
         {Case{10, true, 0.0, true}, Case{10, false, 0.25, false}, Case{3, false, 0.0, true},
          Case{42, true, 0.0, true}, Case{60, true, 0.066, false}, Case{42, true, 0.066, true},
          Case{39, true, 0.0, true}, Case{42, true, 0.0, true}}) {
        SCOPED_TRACE(testing::Message() << c.d << (c.sees ? " seen" : " unseen"));
        const bool sees = c.sees;
        f.eye = game::TownServices::Eye{v.position() + glm::vec3(c.d, 0, 0),
                                        [sees](const glm::vec3&) { return sees; }};
        run(0.45);
        EXPECT_DOUBLE_EQ(v.lod_step, c.step);
        EXPECT_EQ(rig.manual, c.step > 0.0);
        EXPECT_EQ(rig.shadow, c.shadow);
    }
    // Headless nothing is seen: the tree moves on by about a quarter second at a time.
    f.eye = game::TownServices::Eye{v.position() + glm::vec3(20, 0, 0), nullptr};
    run(0.45);
    // The settling-in steps are thrown away. In the next 60 frames a step falls due about every
    // 15, hence four, and each may be off by a frame because it can only happen on one.
    rig.advanced.clear();
    run(1.0);
    ASSERT_EQ(rig.advanced.size(), 4u);
    for (double dt : rig.advanced) EXPECT_NEAR(dt, 0.25, 1.0 / 60.0 + 1e-9);
}

TEST(TownNpc, AGetUpIsNotUndoneByTheStepThatStartsIt) {
    SimFixture f;
    game::TownNpc& v = *f.sim.npcs()[0];
    game::ResidentRecord r = f.sim.core().npcs()[0];
    r.mode = "down";
    r.anim = "down";
    v.sync(r, 1.0 / 60.0);
    EXPECT_EQ(v.rig().clip(), "down");
    v.on_getup();
    const std::string up = v.rig().clip();
    EXPECT_TRUE(up == "getUpBack" || up == "getUpFront") << up;
    // The core's step that raised the event still names "down", the next ones "getUp".
    r.mode = "getup";
    // mode says "getup" while anim is still "down"; following anim here would put the resident
    // back on the ground for a frame.
    v.sync(r, 1.0 / 60.0);
    EXPECT_EQ(v.rig().clip(), up);
    r.anim = "getUp";
    v.sync(r, 1.0 / 60.0);
    EXPECT_EQ(v.rig().clip(), up);
    // cur holds the record's animation name, not the clip's, so it is "getUp" while the rig plays
    // the front or back variant.
    EXPECT_EQ(v.cur, "getUp");
}
