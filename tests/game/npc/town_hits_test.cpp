// The grading of hits, falls, flights, carrying and the dog.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/io/files.h"
#include "game/npc/town_core.h"
#include "game/npc/town_fixture.h"

using engine::json;
using game::TownCore;

namespace {
constexpr int DED = 0, MAMA = 1, DVORNIK = 2, MUZHIK = 5, PYANY = 6, KID = 7;

// dir is {x, z}, so the blow travels along +z and meets a resident set by place() with its default
// yaw from the front. With a null p the message names no point of impact.
json kick(int n, double power = 250, json p = nullptr) {
    json m = {{"k", "hit"}, {"n", n}, {"kind", "kick"}, {"power", power}, {"dir", {0, 1}}};
    if (!p.is_null()) m["p"] = p;
    return m;
}
// mass is what the sender claims; where def() gives the item a mass, that one counts. In the sofa
// test 60 kg defined against 1.0 sent gives J 240 at 4 m/s, not 4.
json prop(int n, const std::string& item, double speed, double mass = 1.0) {
    return {{"k", "hit"},     {"n", n},       {"kind", "prop"}, {"item", item},
            {"speed", speed}, {"mass", mass}, {"dir", {0, 1}}};
}
}  // namespace

TEST_F(TownTest, KickFromTheFrontGradesDedAndMama) {
    make();
    place(DED, 0.0, 0.0);
    in(kick(DED));
    ASSERT_EQ(lines.size(), 1u);
    // Power 250 becomes J 25.0, that is 8 kg at 3.125 m/s, and E is half of 8 times 3.125 squared,
    // 39.0625. The damage below is taken from this unrounded E.
    EXPECT_EQ(lines[0],
              "[NPC_HIT] ded item= m=8.00 v=3.1 J=25.0 Je=33.3 E=39 zone=torso back=false tier=2 "
              "spin=0.0");
    EXPECT_NEAR(npc(DED).hp, 70.0 - (12.0 + 0.015 * 39.0625), 1e-9);  // about 12.6
    EXPECT_EQ(npc(DED).mode, "fall");
    auto fall = of("fall", DED);
    ASSERT_EQ(fall.size(), 1u);
    EXPECT_EQ(fall[0]["rag"], true);
    EXPECT_EQ(fall[0]["tier"], 2);

    place(MAMA, 10.0, 0.0);
    in(kick(MAMA));
    EXPECT_NE(lines.back().find("Je=29.4"), std::string::npos);
    EXPECT_NE(lines.back().find("tier=1"), std::string::npos);
    EXPECT_EQ(npc(MAMA).mode, "react");  // crouches, no fall
    // A kick aimed at the head is graded on the torso.
    place(MUZHIK, 20.0, 0.0);
    in(kick(MUZHIK, 250, {20.0, 1.7, 0.0}));
    EXPECT_NE(lines.back().find("zone=torso"), std::string::npos);
}

TEST_F(TownTest, SofaLaunchesMuzhik) {
    make();
    def("sofa", 60.0f, "furniture");
    place(MUZHIK, 0.0, 0.0, -engine::pi<double> / 2);  // facing -x, the blow along +x
    json m = prop(MUZHIK, "sofa", 4.0);
    m["dir"] = {1, 0};
    in(m);
    // J is 60 kg times 4 m/s, and E is half of 60 times 16. Je is J over 1.4 for this resident, so
    // he takes less than the full blow and still lands in tier 3.
    EXPECT_NE(lines.back().find("J=240.0 Je=171.4 E=480"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("tier=3"), std::string::npos);
    EXPECT_NEAR(npc(MUZHIK).hp, 120.0 - 30.76, 1e-9);
    EXPECT_EQ(npc(MUZHIK).mode, "flying");
    // J 240 and the sofa's knock 1.6 on the torso (2.0): 12.288 m/s across, 2.6 up.
    EXPECT_NEAR(npc(MUZHIK).vel.x, 12.288, 1e-9);
    EXPECT_NEAR(npc(MUZHIK).vel.y, 2.6, 1e-9);
    EXPECT_DOUBLE_EQ(std::abs(npc(MUZHIK).spin), 3.0);  // a straight blow still spins
    ASSERT_EQ(of("launch", MUZHIK).size(), 1u);
    EXPECT_EQ(of("say", MUZHIK, "hitHeavy").size(), 1u);
}

// One row of the table below. kind goes into the item's definition, not into the hit message, and
// a negative tier means that no hit may come out at all.
struct ProfileCase {
    const char* what;
    const char* id;
    float mass;
    const char* kind;
    int n;
    double speed;
    int tier;
};

// A profile can override the grade that J alone would give. The 2 kg apple at 30 m/s has J 60 and
// stays at tier 1, the sock with the same J at 0. For PYANY a cup with J 2.5 is raised to 2, yet
// an apple with the same J stops at 1, so the apple's limit wins over the raise.
TEST_F(TownTest, ProfilesBoundTheTier) {
    const ProfileCase cases[] = {
        {"apple by id", "apple", 2.0f, "", DED, 30, 1},
        {"apple by kind", "fruit", 2.0f, "apple", DED, 30, 1},
        {"sock", "sock", 2.0f, "", DED, 30, 0},
        {"drunk tier 1 to 2", "cup", 0.5f, "", PYANY, 5, 2},
        {"drunk apple", "apple", 0.5f, "", PYANY, 5, 1},
        {"heavy without profile", "crate", 15.0f, "", MUZHIK, 2, 2},
        {"light without profile", "crate", 10.0f, "", MUZHIK, 2, 1},
        {"own npcHit", "pillow", 5.0f, "", DED, 10, 0},
        {"slow prop", "crate", 20.0f, "", DED, 1.9, -1},
    };
    for (const ProfileCase& c : cases) {
        // defs belongs to the fixture and outlives the core, so it is emptied for the next case.
        // Definitions may follow make(), because the lookup reads defs when it is called.
        make();
        defs.clear();
        def(c.id, c.mass, c.kind, std::string(c.id) == "pillow" ? json({{"max", 0}}) : json());
        place(c.n, 0.0, 0.0);
        in(prop(c.n, c.id, c.speed));
        auto hits = of("hit", c.n);
        if (c.tier < 0) {
            EXPECT_TRUE(hits.empty()) << c.what;
            EXPECT_TRUE(lines.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(hits.size(), 1u) << c.what;
        EXPECT_EQ(hits[0]["tier"], c.tier) << c.what;
    }
}

// Weight and facing decide together: PYANY flies either way, KID when struck from behind, DED and
// MUZHIK not even then. Yaw 0 faces +z, the way the kick travels, so it lands in the back.
TEST_F(TownTest, FullKickLaunchesOnlyTheWeak) {
    struct Case {
        int n;
        bool from_behind, launched;
    } cases[] = {{PYANY, false, true}, {PYANY, true, true}, {KID, false, false},
                 {KID, true, true},    {DED, true, false},  {MUZHIK, true, false}};
    for (const Case& c : cases) {
        make();
        place(c.n, 0.0, 0.0, c.from_behind ? 0.0 : engine::pi<double>);
        in(kick(c.n, 700));
        EXPECT_EQ(npc(c.n).mode == "flying", c.launched) << c.n << " behind " << c.from_behind;
    }
}

TEST_F(TownTest, HitsOnLyingOrRisingResidents) {
    make();
    place(DED, 0.0, 0.0);
    npc(DED).mode = "down";
    npc(DED).down_until = 100.0;
    def("crate", 20.0f);
    in(prop(DED, "crate", 3.0));
    EXPECT_EQ(npc(DED).mode, "down");  // no new fall
    EXPECT_LT(npc(DED).hp, 70.0);
    EXPECT_EQ(of("rpush", DED).size(), 1u);
    EXPECT_EQ(of("snd", DED, "hurt").size(), 1u);
    EXPECT_GT(npc(DED).anger, 0.0);
    npc(MAMA).mode = "getup";
    in(kick(MAMA));
    EXPECT_EQ(npc(MAMA).mode, "getup");
    EXPECT_EQ(of("say", MAMA, "hitLight").size(), 1u);
    // Nothing reaches a flying resident, but the diagnostic line is printed.
    npc(MUZHIK).mode = "flying";
    const size_t printed = lines.size();
    in(kick(MUZHIK));
    EXPECT_EQ(lines.size(), printed + 1);
    EXPECT_TRUE(of("hit", MUZHIK).empty());
}

TEST_F(TownTest, BeatenFighterFallsAndFleesOnGettingUp) {
    make();
    npc(DVORNIK).hp = 35.0;  // 30 % of 110 is 33
    npc(DVORNIK).anger_by["me"] = 60.0;
    in({{"k", "hit"}, {"n", DVORNIK}, {"kind", "fist"}, {"dir", {1, 0}}});
    EXPECT_EQ(npc(DVORNIK).mode, "fall");
    EXPECT_EQ(of("say", DVORNIK, "lose").size(), 1u);
    bool fled = false;
    // Looks after each tick, since a later look could miss the flight. step(0.05) is one tick, so
    // 300 rounds allow 15 s for falling, lying and getting up.
    for (int i = 0; i < 300 && !fled; ++i) {
        step(0.05);
        fled = npc(DVORNIK).mode == "flee";
    }
    EXPECT_TRUE(fled);
}

// Total speed alone does not decide the damage: 6 down with 8 across and 10 straight down are both
// 10 m/s, yet cost 26 and 30. The two soft landings cost nothing but still end in a fall.
TEST_F(TownTest, LandingDamage) {
    struct Case {
        double down, across, damage;
    } cases[] = {{6, 8, 26}, {4, 0, 0}, {3, 2.5, 0}, {10, 0, 30}};
    for (const Case& c : cases) {
        make();
        // Taken after make(), which replaces the core and would leave an earlier reference
        // dangling.
        game::ResidentRecord& r = npc(MUZHIK);
        place(MUZHIK, 0.0, 0.0);
        r.y = 0.05;
        r.mode = "flying";
        // Gravity acts within the tick before the landing, so its share, 0.4905, is added back:
        // for 6 down the body starts at -5.5095 and strikes at -6. From 5 cm up even 3 m/s reaches
        // the ground in this one tick.
        r.vel = {c.across, -c.down + 9.81 * 0.05, 0.0};
        const double hp = r.hp;
        step(0.05);
        EXPECT_NEAR(hp - r.hp, c.damage, 1e-9) << c.down << " " << c.across;
        EXPECT_EQ(r.mode, "fall");
    }
}

TEST_F(TownTest, WallHitCosts20OnceAndRebounds) {
    map.build(json::array({json::array({21.0, -2.0, 22.0, 2.0, 3.0})}));
    make();
    game::ResidentRecord& r = npc(MUZHIK);
    place(MUZHIK, 20.0, 0.0);
    r.y = 1.0;
    r.mode = "flying";
    r.vel = {8.0, 3.0, 0.0};
    // Two ticks of 0.4 m would bring the body to x 20.8, too close to the wall's face at 21. The
    // rebound keeps 0.15 of the speed, turning 8 into -1.2, and 20 of the 120 hp are gone.
    step(0.1);
    EXPECT_NEAR(r.vel.x, -1.2, 1e-9);
    EXPECT_LT(r.x, 20.7);
    EXPECT_DOUBLE_EQ(r.hp, 100.0);
    step(2.0);
    EXPECT_EQ(of("wall", MUZHIK).size(), 1u);
    EXPECT_NE(r.mode, "flying");
}

TEST_F(TownTest, GrabCarryThrowAndDrop) {
    make();
    // A player's yaw 0 looks toward -z, while a resident faces that way at pi; hence the carried
    // body at z -0.5 and the dropped one at -0.7.
    core->set_player("me", {20.0, 0.0, 0.0}, 0.0, true);
    place(DED, 20.0, 2.0);
    place(MAMA, 24.0, 0.0);
    for (int n : {DED, MAMA}) {
        npc(n).mode = "down";
        npc(n).down_until = 100.0;
    }
    in({{"k", "grab"}, {"n", MAMA}});  // 4 m away
    EXPECT_EQ(npc(MAMA).mode, "down");
    in({{"k", "grab"}, {"n", DED}});
    EXPECT_EQ(npc(DED).mode, "carried");
    EXPECT_EQ(*npc(DED).carrier, "me");
    place(MAMA, 21.0, 0.0);
    in({{"k", "grab"}, {"n", MAMA}});  // already carrying one
    EXPECT_EQ(npc(MAMA).mode, "down");
    step(0.05);
    EXPECT_NEAR(npc(DED).z, -0.5, 1e-9);
    EXPECT_NEAR(npc(DED).y, 1.0, 1e-9);

    in({{"k", "throw"}, {"n", DED}, {"p", {20.0, 1.2, -0.5}}, {"v", {0.0, 5.0, -12.0}}});
    EXPECT_EQ(npc(DED).mode, "flying");
    // The requested velocity is 13 m/s long (5 up, 12 across) and is cut to 9.
    EXPECT_NEAR(glm::length(npc(DED).vel), 9.0, 1e-9);
    EXPECT_FALSE(npc(DED).carrier);
    EXPECT_EQ(of("throw", DED).size(), 1u);

    // A carrier who dies drops his resident 0.7 m in front; it gets up after lying 1.5 s.
    place(MAMA, 20.5, 0.0);
    in({{"k", "grab"}, {"n", MAMA}});
    ASSERT_EQ(npc(MAMA).mode, "carried");
    core->set_player("me", {20.0, 0.0, 0.0}, 0.0, false);
    step(0.05);
    EXPECT_EQ(npc(MAMA).mode, "fall");
    EXPECT_NEAR(npc(MAMA).z, -0.7, 1e-9);
    EXPECT_EQ(of("drop", MAMA).size(), 1u);
    step(2.6);
    EXPECT_EQ(npc(MAMA).mode, "getup");

    // Too high above him: no grab.
    make();
    core->set_player("me", {20.0, 2.0, 0.0}, 0.0, true);
    place(DED, 20.0, 1.0);
    npc(DED).mode = "down";
    npc(DED).down_until = 100.0;
    in({{"k", "grab"}, {"n", DED}});
    EXPECT_EQ(npc(DED).mode, "down");
}

TEST_F(TownTest, KnockedOntoTheBedWalksDownTheRamp) {
    engine::Files files{VALMORA_GAME_DIR, std::filesystem::temp_directory_path()};
    game::TownMap yard;
    ASSERT_TRUE(yard.init(files));
    // The fixture's own map was built in SetUp(), and init() does not load over a built map, so a
    // fresh one is loaded and copied in before the core is made.
    map = yard;
    make();
    place(DED, 0.0, -9.0);
    npc(DED).y = 0.95;
    in({{"k", "hit"}, {"n", DED}, {"kind", "run"}, {"dir", {1, 0}}});
    ASSERT_EQ(npc(DED).mode, "fall");
    EXPECT_NEAR(npc(DED).x, 0.0, 1e-9);
    bool exited = false, reached = false, at_speed = false;
    for (int i = 0; i < 800 && !reached; ++i) {
        step(0.05);
        const game::ResidentRecord& r = npc(DED);
        if (r.mode == "truckExit") {
            exited = true;
            EXPECT_LE(r.speed, r.def.speed + 1e-9);
            at_speed = at_speed || std::abs(r.speed - r.def.speed) < 1e-9;
        }
        // The height follows the place, whatever the mode: level on the bed, then a straight slope
        // down to 0 at z -13.9, for example 0.475 at -12.75.
        if (r.z > -11.6) {
            EXPECT_DOUBLE_EQ(r.y, 0.95) << r.mode << " at z " << r.z;
        } else if (r.z > -13.9) {
            EXPECT_NEAR(r.y, 0.95 * (r.z + 13.9) / 2.3, 0.01) << r.mode << " at z " << r.z;
        }
        if (exited && r.mode != "truckExit") {
            reached = true;
            EXPECT_NEAR(r.x, 0.0, 0.1);
            EXPECT_NEAR(r.z, -14.4, 0.1);
        }
    }
    EXPECT_TRUE(exited);
    EXPECT_TRUE(reached);
    EXPECT_TRUE(at_speed);
}

TEST_F(TownTest, DogHitAngersItsOwnerAndChasesTheHitter) {
    make();
    core->set_player("me", {12.0, 0.0, -15.8}, 0.0, true);
    in({{"k", "hit"}, {"n", TownCore::DOG}, {"kind", "fist"}});
    EXPECT_NEAR(npc(MUZHIK).anger, 43.75, 1e-9);
    EXPECT_EQ(npc(MUZHIK).mode, "fight");
    EXPECT_EQ(of("say", MUZHIK, "dogHit").size(), 1u);
    EXPECT_EQ(of("snd", TownCore::DOG, "yelp").size(), 1u);
    EXPECT_EQ(*core->dog().chase_p, "me");
    // The dog stands 3 m from the hitter, at x 9, and picks a point 7 m further on, directly away
    // from him: x 2.
    EXPECT_NEAR(core->dog().flee_to.x, 12.0 - 3.0 - 7.0, 1e-9);
    step(2.0);
    EXPECT_EQ(core->dog().anim, "run");
    EXPECT_LT(core->dog().x, 9.0);
    step(6.0);  // chasing: it runs for the point 1.4 m short of him, stopping within 1.7 m
    const double gap = glm::length(core->dog().pos() - glm::dvec2(12.0, -15.8));
    EXPECT_GE(gap, 1.4 - 1e-9);
    EXPECT_LE(gap, 1.7);
    // Petting a dog that runs away does nothing; a calm one wags for 3 s.
    make();
    core->dog().flee_until = 5.0;
    in({{"k", "pet"}, {"n", TownCore::DOG}});
    EXPECT_TRUE(of("snd", TownCore::DOG, "wag").empty());
    make();
    in({{"k", "pet"}, {"n", TownCore::DOG}});
    EXPECT_EQ(of("snd", TownCore::DOG, "wag").size(), 1u);
    step(1.0);
    EXPECT_EQ(core->dog().anim, "wag");
    EXPECT_EQ(core->dog().bark_n, 99);
}

TEST_F(TownTest, DogWaitsByItsDeadOwner) {
    make();
    npc(MUZHIK).hp = 1.0;
    in(kick(MUZHIK));
    ASSERT_FALSE(npc(MUZHIK).alive);
    EXPECT_EQ(core->dog().mode, "alone");
    step(10.0);
    ASSERT_TRUE(core->dog().home);
    const glm::dvec2 home = *core->dog().home;
    EXPECT_NEAR(glm::length(core->dog().pos() - home), 0.0, 1.25);
    EXPECT_FALSE(of("snd", TownCore::DOG, "whine").empty());
    step(10.0);
    // home was copied before these 10 s, and exact equality shows that the spot is chosen once and
    // does not wander with the dog.
    EXPECT_EQ(*core->dog().home, home);
}
