/*
 * Tests the rules of the town's residents: anger, speech, fines, death, movement and daily
 * schedule. Inputs go in as JSON and come out as events, while tests also set records directly to
 * reach a situation without playing up to it. Time passes only through step, so limits are probed
 * by stepping to just before and just after them. Each make call starts a fresh town, and because
 * a map is read there, tests that need obstacles build the map first. Expected anger values follow
 * from one formula, worked out beside the cases.
 */
#include "game/npc/town_core.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/npc/town_fixture.h"

using engine::json;
using game::TownCore;

namespace {
// Positions in npcs(), also sent as "n" in inputs and found as "n" in events, so they must match
// the roster's order.
constexpr int DED = 0, MAMA = 1, BABKA = 4, MUZHIK = 5, PYANY = 6, KID = 7;
// Template for one punch. Its "n" is a placeholder that fist replaces in a copy.
const json FIST = {{"k", "hit"}, {"n", 0}, {"kind", "fist"}, {"dir", {0, 1}}};

json fist(int n) {
    json m = FIST;
    m["n"] = n;
    return m;
}
}  // namespace

TEST_F(TownTest, RosterAndDogStartInPlace) {
    TownCore& c = make();
    // An ASSERT, since the lines below index up to 7 and would read past a shorter list.
    ASSERT_EQ(c.npcs().size(), 8u);
    EXPECT_EQ(npc(MUZHIK).type, "muzhik");
    EXPECT_EQ(npc(PYANY).def.model, "muzhik");
    EXPECT_DOUBLE_EQ(npc(KID).def.hp, 50.0);
    EXPECT_DOUBLE_EQ(c.dog().x, 9.0);
    EXPECT_DOUBLE_EQ(c.dog().z, -15.8);
    for (const game::ResidentRecord& r : c.npcs()) {
        // Yaw and the near cooldown are drawn at random, so ranges are checked and not values.
        EXPECT_GE(r.yaw, -3.0);
        EXPECT_LE(r.yaw, 3.0);
        EXPECT_GE(r.near_cd, 2.0);
        EXPECT_LE(r.near_cd, 6.0);
    }
}

TEST_F(TownTest, InputFromJsonTakesDefaultsForBadValues) {
    game::TownInput a = game::TownInput::from_json(json::parse(
        R"({"k": "hit", "n": 1.5, "kind": 3, "dir": [1, "x"], "power": "big", "mass": null,
            "speed": [2], "dy": {}, "item": 7, "p": [1, 2], "v": [1, 2, 3, 4]})"));
    EXPECT_EQ(a.k, "hit");
    // 1.5 is a number but not a whole one, so it is refused and not cut to 1; -1 then matches no
    // resident.
    EXPECT_EQ(a.n, -1);
    EXPECT_EQ(a.kind, "fist");
    // One bad element discards the whole vector. Optional fields end up empty, the others take
    // their defaults, such as 250 for power.
    EXPECT_FALSE(a.dir);
    EXPECT_DOUBLE_EQ(a.power, 250.0);
    EXPECT_FALSE(a.mass);
    EXPECT_DOUBLE_EQ(a.speed, 0.0);
    EXPECT_DOUBLE_EQ(a.dy, 0.0);
    EXPECT_EQ(a.item, "");
    EXPECT_FALSE(a.p);
    EXPECT_EQ(a.v, glm::dvec3(0.0));
    game::TownInput b = game::TownInput::from_json(json::parse(
        R"({"k": "hit", "n": 8, "kind": "prop", "dir": [0, -2], "mass": 3, "speed": 4.5,
            "p": [1, 2, 3], "v": [0, 1, 0]})"));
    EXPECT_EQ(b.n, 8);
    // The direction keeps its length of 2, so parsing does not normalise it.
    EXPECT_EQ(*b.dir, glm::dvec2(0, -2));
    EXPECT_DOUBLE_EQ(*b.mass, 3.0);
    EXPECT_EQ(*b.p, glm::dvec3(1, 2, 3));
    // Out of range, malformed or against a removed record: nothing happens.
    make();
    in({{"k", "hit"}, {"n", 9}});
    in({{"k", "hit"}, {"n", -1}});
    in(json::array());
    EXPECT_TRUE(events.empty());
}

TEST_F(TownTest, SeparationKeepsResidentsExactly055Apart) {
    make();
    place(DED, 20.0, 0.0);
    place(MAMA, 20.0, 0.8);
    // She lies down and stays put, which makes her a fixed obstacle for the sliding DED.
    npc(MAMA).mode = "down";
    npc(MAMA).down_until = 100.0;
    npc(DED).mode = "react";
    // At 3 m/s for 0.35 s he would cover up to 1.05 m, past her at 0.8 m. The separation has to
    // hold him at 0.55.
    npc(DED).react_v = glm::dvec2(0.0, 3.0);
    // Longer than the step below, so he is still sliding when the distance is measured.
    npc(DED).react_dur = 0.4;
    step(0.35);
    EXPECT_NEAR(glm::length(npc(DED).pos() - npc(MAMA).pos()), 0.55, 1e-9);
}

TEST_F(TownTest, UnforcedSpeechWaits16Seconds) {
    make();
    // A push on someone lying down asks for the unforced "down" line without knocking him over
    // again.
    npc(DED).mode = "down";
    npc(DED).down_until = 100.0;
    json push = {{"k", "push"}, {"n", DED}};
    in(push);
    step(1.0);
    in(push);
    EXPECT_EQ(of("say", DED, "down").size(), 1u);
    // The third push comes 1.65 s after the first line, the second came after 1.0 s: the pause
    // ends between the two.
    step(0.65);
    in(push);
    EXPECT_EQ(of("say", DED, "down").size(), 2u);
    // Forced speech always goes out.
    in(fist(MAMA));
    in(fist(MAMA));
    EXPECT_EQ(of("say", MAMA).size(), 2u);
}

TEST_F(TownTest, HealsFrom12SecondsAfterTheLastHit) {
    make();
    npc(DED).hp = 57.0;
    in(fist(DED));
    // One fist takes 7 points: 57 - 7 = 50. It also restarts the wait before healing.
    EXPECT_DOUBLE_EQ(npc(DED).hp, 50.0);
    step(11.9);
    EXPECT_DOUBLE_EQ(npc(DED).hp, 50.0);
    // 18.9 s after the hit, 6.9 s of them healing at 1.5 a second: 50 + 10.35.
    step(7.0);
    EXPECT_NEAR(npc(DED).hp, 50.0 + 1.5 * 6.9, 0.1);
    // Healing alone would give 50 + 1.5 * 13.4 = 70.1, so the exact 70 shows the cap at full
    // health.
    step(6.5);
    EXPECT_DOUBLE_EQ(npc(DED).hp, 70.0);
}

// The expected anger and aggro level after a number of fists on one resident under a preset.
struct AngerCase {
    const char* preset;
    int n, fists;
    double anger;
    int level;
};

TEST_F(TownTest, AngerOfFistHits) {
    // A fist adds 14 * the resident's factor * the preset's temper, and each repeat a quarter
    // more. MUZHIK (1.25): 17.5, then 17.5 * 1.25 = 21.875, together 39.375. BABKA (1.6) gets
    // 22.4, or 31.36 with the aggressive 1.4. The level is 0 at 17.5, 1 at 22.4 and 2 at 57.75.
    const AngerCase cases[] = {
        {"medium", MUZHIK, 1, 17.5, 0}, {"medium", MUZHIK, 2, 39.375, 1},
        {"medium", BABKA, 1, 22.4, 1},  {"aggressive", BABKA, 1, 31.36, 1},
        {"calm", MUZHIK, 1, 12.25, 0},  {"medium", DED, 3, 57.75, 2},
    };
    for (const AngerCase& c : cases) {
        make(c.preset);
        for (int i = 0; i < c.fists; ++i) in(fist(c.n));
        EXPECT_NEAR(npc(c.n).anger, c.anger, 1e-9) << c.preset << " " << c.n;
        EXPECT_EQ(npc(c.n).aggro, c.level);
        EXPECT_EQ(*npc(c.n).grudge, "me");
    }
}

TEST_F(TownTest, SecondFistSendsMuzhikAfterThePlayer) {
    make();
    core->set_player("me", {10.0, 0.0, -13.0}, 0.0, true);
    in(fist(MUZHIK));
    step(1.0);
    EXPECT_NE(npc(MUZHIK).mode, "fight");
    in(fist(MUZHIK));
    // The blow's reaction plays out first; the chase and the threat start when it ends.
    EXPECT_EQ(npc(MUZHIK).mode, "react");
    step(0.7);
    EXPECT_EQ(npc(MUZHIK).mode, "fight");
    EXPECT_EQ(of("say", MUZHIK, "threat").size(), 1u);
    // A babka made angry in the aggressive preset walks after the player at level 1.
    make("aggressive");
    // One fist in this preset gives 31.36, which is level 1, and that already starts a chase here.
    // The speed bound below is 1.3 times her normal walk.
    core->set_player("me", {-3.65, 0.0, -13.5}, 0.0, true);
    in(fist(BABKA));
    step(0.7);
    EXPECT_EQ(npc(BABKA).mode, "fight");
    step(0.5);
    EXPECT_LE(npc(BABKA).speed, npc(BABKA).def.speed * 1.3 + 1e-9);
}

TEST_F(TownTest, AngerFallsAfterFourCalmSeconds) {
    make();
    in(fist(MUZHIK));  // no player record: a far player
    step(10.0);
    // Ten seconds less the four calm ones leave six of decay. With the player far that takes 3
    // points, half a point a second.
    EXPECT_NEAR(npc(MUZHIK).anger, 17.5 - 3.0 * 6.0 / 6.0, 0.03);
    make();
    core->set_player("me", {10.0, 0.0, -12.0}, 0.0, true);
    in(fist(MUZHIK));
    step(10.0);
    // With the player near the decay is three times slower: 1 point in the same six seconds.
    EXPECT_NEAR(npc(MUZHIK).anger, 17.5 - 6.0 / 6.0, 0.03);
    core->set_player("me", {10.0, 0.0, -12.0}, 0.0, true, true);  // hidden: far
    // At half a point a second the 16.5 left needs 33 s. At zero the list of who caused the anger
    // is emptied too.
    step(110.0);
    EXPECT_DOUBLE_EQ(npc(MUZHIK).anger, 0.0);
    EXPECT_TRUE(npc(MUZHIK).anger_by.empty());
}

TEST_F(TownTest, FinesOf300AreAtLeast45SecondsApart) {
    make();
    for (int i = 0; i < 3; ++i) in(fist(BABKA));  // 22.4 + 28 + 33.6 = 84
    auto fines = of("fine");
    ASSERT_EQ(fines.size(), 1u);
    EXPECT_EQ(fines[0],
              json({{"k", "fine"}, {"n", BABKA}, {"to", "me"}, {"fine", 300}, {"child", false}}));
    EXPECT_EQ(of("say", BABKA, "militia").size(), 1u);
    for (int i = 0; i < 4; ++i) in(fist(DED));  // crosses 80 at the fourth
    EXPECT_GE(npc(DED).anger, 80.0);
    // DED is over 80 as well, but the earlier fine blocks his: the pause is shared by the whole
    // town, not kept per resident.
    EXPECT_EQ(of("fine").size(), 1u);
    step(45.05);
    // The sum is 12.6 * (1 + 1.25 + 1.5 + 1.75 + 2) = 94.5; after four fists it was 69.3.
    for (int i = 0; i < 5; ++i) in(fist(MAMA));  // crosses 80 at the fifth
    ASSERT_EQ(of("fine").size(), 2u);
    EXPECT_EQ(of("fine")[1]["n"], MAMA);
    EXPECT_EQ(of("say", MAMA, "rage").size(), 1u);
}

TEST_F(TownTest, MurderCosts1500WithFinesOff) {
    make();
    core->set_fines(false);
    // Enough for 84 points of anger, which brings a fine in the test above. None comes, so the
    // switch works and the later police event does not depend on it.
    for (int i = 0; i < 3; ++i) in(fist(BABKA));
    EXPECT_TRUE(of("fine").empty());
    // Less than the 7 points a fist takes, so the next one kills.
    npc(DED).hp = 5.0;
    in(fist(DED));
    EXPECT_FALSE(npc(DED).alive);
    EXPECT_EQ(npc(DED).mode, "dead");
    ASSERT_EQ(of("die", DED).size(), 1u);
    EXPECT_EQ(of("say", MAMA, "murder").size(), 1u);  // the nearest survivor
    auto police = of("police");
    ASSERT_EQ(police.size(), 1u);
    EXPECT_EQ(police[0],
              json({{"k", "police"}, {"n", MAMA}, {"to", "me"}, {"fine", 1500}, {"murder", true}}));
    // The body stays for 6.9 s at least; 10.1 s after the death the record is marked removed.
    step(6.9);
    EXPECT_TRUE(of("gone").empty());
    step(0.2);
    step(3.0);
    EXPECT_EQ(of("gone", DED).size(), 1u);
    EXPECT_TRUE(npc(DED).removed);
    EXPECT_EQ(core->npcs().size(), 8u);  // the dog stays at index 8
}

TEST_F(TownTest, HittingTheChildCostsAndAngersTheAdultsNearby) {
    make();
    // The fist would take him below zero. Health stops at 5 instead, so it even rises from 3, and
    // the child stays alive.
    npc(KID).hp = 3.0;
    in(fist(KID));
    EXPECT_TRUE(npc(KID).alive);
    EXPECT_DOUBLE_EQ(npc(KID).hp, 5.0);
    auto fines = of("fine");
    ASSERT_EQ(fines.size(), 1u);
    EXPECT_EQ(fines[0]["child"], true);
    EXPECT_EQ(of("say", KID, "cry").size(), 1u);
    // Here -1 stands for any resident: the child's case brings a fine without the usual rage or
    // militia lines.
    EXPECT_TRUE(of("say", -1, "rage").empty());
    EXPECT_TRUE(of("say", -1, "militia").empty());
    // A flat 45 for an adult in range. The distances noted place the limit between 11.1 and 13.9
    // m.
    EXPECT_DOUBLE_EQ(TownCore::anger_of(npc(MAMA), std::string("me")), 45.0);  // 11.1 m off
    EXPECT_DOUBLE_EQ(TownCore::anger_of(npc(DED), std::string("me")), 0.0);    // 13.9 m off
    EXPECT_DOUBLE_EQ(TownCore::anger_of(npc(PYANY), std::string("me")), 0.0);
    EXPECT_EQ(of("say", MAMA, "childHit").size(), 1u);
}

TEST_F(TownTest, ThreeFistsKnockDedDownAndHeFleesOnGettingUp) {
    make();
    for (int i = 0; i < 3; ++i) in(fist(DED));
    EXPECT_EQ(npc(DED).mode, "fall");
    EXPECT_EQ(of("say", DED, "hitMedium").size(), 1u);
    bool fled = false;
    // Looks for the flight in steps of 0.05 s, for at most 200 * 0.05 = 10 s, as the time he
    // spends lying down is not fixed here.
    for (int i = 0; i < 200 && !fled; ++i) {
        step(0.05);
        fled = npc(DED).mode == "flee";
    }
    EXPECT_TRUE(fled);
    EXPECT_EQ(of("say", DED, "flee").size(), 1u);
}

TEST_F(TownTest, ShoveLimitByPreset) {
    struct Case {
        const char* preset;
        // limit is the resident's own push_limit; extra_at is the shove that brings the surcharge.
        // The aggressive preset allows one shove more than the limit of 2, the others charge at
        // the limit itself.
        int limit, extra_at;
    } cases[] = {{"aggressive", 2, 3}, {"medium", 2, 2}, {"medium", 3, 3}, {"calm", 2, 2}};
    for (const Case& c : cases) {
        make(c.preset);
        // Set after make, which starts a fresh town for each case.
        npc(MUZHIK).push_limit = c.limit;
        const double temper = c.preset == std::string("aggressive") ? 1.4
                              : c.preset == std::string("calm")     ? 0.7
                                                                    : 1.0;
        double expect = 0.0;
        for (int i = 1; i <= 3; ++i) {
            in({{"k", "push"}, {"n", MUZHIK}, {"dir", {1, 0}}});
            // A shove counts half a fist. Medium with limit 2: 8.75, then 10.9375 plus the
            // surcharge 18.75 makes 38.4375, then 13.125 makes 51.5625. The surcharge is not
            // scaled by the temper.
            expect += 0.5 * 14 * 1.25 * temper * (1 + 0.25 * (i - 1));
            if (i == c.extra_at) expect += 15 * 1.25;
            EXPECT_NEAR(npc(MUZHIK).anger, std::min(100.0, expect), 1e-9)
                << c.preset << " limit " << c.limit << " shove " << i;
        }
        EXPECT_TRUE(of("hit").empty());  // a shove is no hit
    }
}

TEST_F(TownTest, EmptyDetourPathCountsAsArrival) {
    make();
    place(DED, 4.72, 0.0);
    game::ResidentTask t;
    t.kind = "go";
    t.goal = {5.08, 0.0};
    npc(DED).task = t;
    npc(DED).detour = glm::dvec3(4.9, 0.0, 0.1);
    step(0.1);
    // The detour leaves nothing to walk, and the step must then end as an arrival, moving the
    // schedule index on from 0; otherwise he would stand there for good.
    EXPECT_EQ(npc(DED).si, 1u);
}

TEST_F(TownTest, ResidentOffTheBedComesDownOutOfTheTruck) {
    // The first four numbers are the truck's footprint, x from -1.155 to 1.155 and z from -11.6 to
    // -4.62. It has to exist before make.
    map.build(json::array({json::array({-1.155, -11.6, 1.155, -4.62, 3.12})}));
    make();
    place(DED, 0.9, -9.0);
    npc(DED).y = 0.95;
    npc(DED).mode = "react";
    npc(DED).react_v = glm::dvec2(1.5, 0.0);
    npc(DED).react_dur = 1.0;
    // At 1.5 m/s he is at about x = 1.05, short of the edge at 1.155.
    step(0.1);
    EXPECT_DOUBLE_EQ(npc(DED).y, 0.95);  // still over the bed
    // By now x may reach 0.9 + 0.525 = 1.425, over the edge but closer than the 0.3 clearance, so
    // he must also be moved out to 1.455.
    step(0.25);
    EXPECT_DOUBLE_EQ(npc(DED).y, 0.0);  // off it: on the ground and out of the truck
    EXPECT_GE(npc(DED).x, 1.155 + 0.3 - 1e-9);
}

TEST_F(TownTest, WithoutPlayersEveryoneKeepsToTheSchedule) {
    make();
    step(400.0);
    for (const game::ResidentRecord& r : core->npcs()) {
        EXPECT_TRUE(r.alive) << r.type;
        // At least one full round each in 400 s, which catches a resident stuck at some step of
        // the schedule.
        EXPECT_GE(r.rounds, 1) << r.type;
    }
    EXPECT_TRUE(of("fine").empty());
    // The same seed repeats the run.
    json first = core->dump();
    make();
    step(400.0);
    // Compares the complete dumps, so a random draw from outside the seeded generator would show
    // up here.
    EXPECT_EQ(core->dump(), first);
}

TEST_F(TownTest, DedJoinsBabkaOnHerBench) {
    make();
    // Babka sits on bench 0, slot 0, in her do phase; ded's talk step finds her there.
    game::ResidentRecord& b = npc(BABKA);
    // Seat, position and task are set together so that the record is consistent: she is on the
    // seat she holds, in the phase of sitting.
    b.seat = game::TownMap::bench_seat(0, 0);
    b.x = b.seat->seat.x;
    b.z = b.seat->seat.y;
    game::ResidentTask sit;
    sit.kind = "sit";
    sit.phase = "do";
    sit.dur = 100.0;
    b.task = sit;
    // Index 2 is his talk step, so the test starts there without the steps before it.
    npc(DED).si = 2;
    place(DED, 0.0, -15.0);
    step(0.05);
    ASSERT_TRUE(npc(DED).task);
    EXPECT_EQ(npc(DED).task->kind, "talk");
    ASSERT_TRUE(npc(DED).task->seat_ref);
    // Slot 0 is hers, so he must be given slot 1 of the same bench.
    EXPECT_NEAR(npc(DED).task->seat_ref->seat.x, game::TownMap::bench_seat(0, 1).seat.x, 1e-12);
    // Babka walking away: the talk step is skipped and he goes to (0.9, -16.6).
    make();
    // With no task she is not sitting, so there is nobody to join and the index moves on to 3.
    npc(BABKA).task.reset();
    npc(DED).si = 2;
    place(DED, 0.0, -15.0);
    step(0.1);
    EXPECT_EQ(npc(DED).si, 3u);
}

TEST_F(TownTest, SitStepIsSkippedWhenTheBenchIsFull) {
    make();
    for (int n : {DED, MAMA}) {
        npc(n).seat = game::TownMap::bench_seat(5, n == DED ? 0 : 1);
        npc(n).x = npc(n).seat->seat.x;
        npc(n).z = npc(n).seat->seat.y;
        npc(n).mode = "down";  // held still on the bench
        // Far beyond the step below, so neither gets up and frees a slot.
        npc(n).down_until = 100.0;
    }
    step(0.05);  // pacan's first step sits on bench 5: both slots held
    EXPECT_EQ(npc(3).si, 1u);
    // The skipped step must not leave a claim on a seat behind.
    EXPECT_FALSE(npc(3).seat);
}

TEST_F(TownTest, RecognisesTheOffenderBetween20And180Seconds) {
    make();
    in(fist(MAMA));
    EXPECT_NEAR(npc(MAMA).anger, 12.6, 1e-9);
    core->set_player("me", {0, 0, 0}, 0.0, true, true);  // out of sight
    // Inside the window for recognition. Her anger has meanwhile decayed for 21 s, from 12.6 to
    // about 2.1.
    step(25.0);
    // Read after the wait because she has been walking; the player is then put one metre from
    // where she is now.
    const glm::dvec2 at = npc(MAMA).pos();
    core->set_player("me", {at.x + 1.0, 0.0, at.y}, 0.0, true);
    step(0.05);
    // Exactly 22, so recognition raises the anger to that value and does not add to the remaining
    // 2.1. It is also enough for level 1.
    EXPECT_DOUBLE_EQ(npc(MAMA).anger, 22.0);
    EXPECT_EQ(of("say", MAMA, "recognize").size(), 1u);
    EXPECT_EQ(npc(MAMA).aggro, 1);
}

TEST_F(TownTest, PursuitEndsWhenThePlayerLeavesTheYard) {
    make();
    core->set_player("me", {10.0, 0.0, -13.0}, 0.0, true);
    in(fist(MUZHIK));
    in(fist(MUZHIK));
    step(1.0);
    ASSERT_EQ(npc(MUZHIK).mode, "fight");
    core->set_player("me", {10.0, 6.0, -21.0}, 0.0, true);  // up in the flat
    step(0.05);
    // One short step is enough to drop the chase, and no task is left over from it.
    EXPECT_EQ(npc(MUZHIK).mode, "normal");
    EXPECT_FALSE(npc(MUZHIK).task);
}

TEST_F(TownTest, FallStopsShortOfAWall) {
    // The wall's near face is at x = 20.5, half a metre in front of him in the direction of the
    // blow.
    map.build(json::array({json::array({20.5, -2.0, 21.5, 2.0, 2.0})}));
    make();
    place(DED, 20.0, 0.0);
    in({{"k", "hit"}, {"n", DED}, {"kind", "run"}, {"dir", {1, 0}}});
    ASSERT_EQ(npc(DED).mode, "fall");
    // The landing point is already limited when the hit arrives, before time passes: 20.5 - 0.3 =
    // 20.2, so he has 0.2 m to fall.
    EXPECT_LE(npc(DED).fall_to.x, 20.5 - 0.3 + 1e-9);
    step(1.0);
    EXPECT_LE(npc(DED).x, 20.5 - 0.3 + 1e-9);
}
