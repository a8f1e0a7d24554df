// The player's hands on the yard's people in the real game, by keys alone: a kick at the dog
// (it flees, then chases him, and its owner comes after him), a resident kicked down, lifted
// with E and thrown with F, and the called client felled by a thrown 12 kg box. Each scene
// first runs once to learn where its target stands (the seeded yard repeats itself), then
// plays the same start with the player placed beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/io/json.h"
#include "support/game_run.h"

using engine::json;
namespace js = engine::js;

namespace {

struct Flat {
    double x = 0.0, z = 0.0;
};

Flat flat_of(const json& pos) {
    const json& a = pos.is_array() ? pos : json::array();
    if (a.size() < 3 || !a[0].is_number() || !a[2].is_number()) return {};
    return {a[0].get<double>(), a[2].get<double>()};
}

double dist(Flat a, Flat b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

json key(double t, const char* code, bool down) {
    return {{"t", t}, {"key", code}, {"down", down}};
}

json dump_at(double t, const std::string& file) {
    return {{"t", t}, {"cmd", "dump"}, {"file", file}};
}

Flat player_at(const json& doc) {
    return flat_of(js::get(js::obj(doc, "player"), "position"));
}

const json& resident(const json& doc, size_t n) {
    const json& npcs = js::arr(js::obj(doc, "town"), "npcs");
    static const json none = json::object();
    return n < npcs.size() ? npcs[n] : none;
}

}  // namespace

TEST(TownActions, a_kicked_dog_flees_then_chases_the_player_and_its_owner_comes_after_him) {
    // Where the dog walks at 2.4 s and 2.5 s, at its owner's heel.
    test_support::GameRun look("town_dog_where");
    ASSERT_TRUE(look.play(json::array({dump_at(2.4, "a.json"), dump_at(2.5, "b.json")}), 2.6));
    const Flat a = flat_of(js::get(js::obj(js::obj(look.at("a.json"), "town"), "dog"), "pos"));
    const Flat b = flat_of(js::get(js::obj(js::obj(look.at("b.json"), "town"), "dog"), "pos"));
    // The player steps in half a metre behind where it will be and kicks (V) toward it.
    double vx = (b.x - a.x) / 0.1, vz = (b.z - a.z) / 0.1;
    const double v = std::hypot(vx, vz);
    if (v < 0.05) vx = 1.0, vz = 0.0;
    const Flat ahead{b.x + vx * 0.15, b.z + vz * 0.15};
    const double ux = vx / std::max(v, 0.05), uz = vz / std::max(v, 0.05);
    const Flat stand{b.x - ux * 0.5, b.z - uz * 0.5};

    test_support::GameRun run("town_dog_kick");
    json script = json::array({
        {{"t", 2.5}, {"cmd", "teleport"}, {"pos", {stand.x, 0.05, stand.z}}},
        {{"t", 2.5}, {"cmd", "look"}, {"at", {ahead.x, 0.3, ahead.z}}},
        key(2.55, "KeyV", true),
        key(2.65, "KeyV", false),
        dump_at(4.0, "fleeing.json"),
        dump_at(8.0, "chasing.json"),
        // He backs away for two seconds; dog and owner follow.
        key(8.2, "KeyS", true),
        key(10.2, "KeyS", false),
        dump_at(13.0, "followed.json"),
    });
    ASSERT_TRUE(run.play(script, 13.5));

    const json fleeing = run.at("fleeing.json");
    EXPECT_EQ(js::integer(js::obj(fleeing, "stats"), "kicks"), 1) << "the kick missed the dog";
    bool hit = false;
    for (const json& e : js::arr(js::obj(fleeing, "town"), "events"))
        hit = hit || (js::str(e, "k") == "hit" && js::integer(e, "n", -1) == 8 &&
                      js::str(e, "by") == "me");
    EXPECT_TRUE(hit);
    const json& dog1 = js::obj(js::obj(fleeing, "town"), "dog");
    EXPECT_EQ(js::str(dog1, "anim"), "run");
    EXPECT_EQ(js::str(dog1, "chaseP"), "me");
    EXPECT_GT(dist(flat_of(js::get(dog1, "pos")), player_at(fleeing)), 3.0) << "it ran off";
    const json& owner = resident(fleeing, 5);
    EXPECT_EQ(js::str(owner, "mode"), "fight");
    EXPECT_EQ(js::str(owner, "grudge"), "me");

    const json chasing = run.at("chasing.json");
    const json& dog2 = js::obj(js::obj(chasing, "town"), "dog");
    EXPECT_LT(dist(flat_of(js::get(dog2, "pos")), player_at(chasing)), 3.0) << "it came back";

    const json followed = run.at("followed.json");
    const Flat away = player_at(followed);
    EXPECT_GT(dist(away, stand), 3.0) << "the player did not back away";
    const json& dog3 = js::obj(js::obj(followed, "town"), "dog");
    EXPECT_LT(dist(flat_of(js::get(dog3, "pos")), away), 2.5);
    EXPECT_EQ(js::str(dog3, "chaseP"), "me");
    const Flat owner_then = flat_of(js::get(resident(chasing, 5), "pos"));
    const Flat owner_now = flat_of(js::get(resident(followed, 5), "pos"));
    EXPECT_LT(dist(owner_now, away), 3.5);
    EXPECT_GT(dist(owner_then, owner_now), 2.0) << "the owner stayed where he was";
}

TEST(TownActions, a_resident_kicked_down_is_carried_with_e_and_thrown_with_f) {
    // The yard keeper sweeps in one place; a long kick (V held 0.75 s) fells him.
    test_support::GameRun look("town_keeper_where");
    ASSERT_TRUE(look.play(json::array({dump_at(2.5, "a.json")}), 2.6));
    const Flat k = flat_of(js::get(resident(look.at("a.json"), 2), "pos"));
    json start = json::array({
        {{"t", 2.5}, {"cmd", "teleport"}, {"pos", {k.x - 0.9, 0.05, k.z}}},
        {{"t", 2.5}, {"cmd", "look"}, {"at", {k.x, 1.0, k.z}}},
        key(2.55, "KeyV", true),
        key(3.3, "KeyV", false),
        dump_at(4.4, "down.json"),
    });
    test_support::GameRun fell("town_keeper_fell");
    ASSERT_TRUE(fell.play(start, 4.5));
    const json down = fell.at("down.json");
    ASSERT_EQ(js::str(resident(down, 2), "mode"), "down") << "the kick did not fell him";
    EXPECT_TRUE(js::boolean(resident(down, 2), "rag_on"));
    const Flat lies = flat_of(js::get(resident(down, 2), "pos"));

    // The same start, then the player steps up to him, lifts him (E) and throws him (F).
    json script = start;
    script.push_back({{"t", 4.5}, {"cmd", "teleport"}, {"pos", {lies.x - 0.9, 0.05, lies.z}}});
    script.push_back({{"t", 4.5}, {"cmd", "look"}, {"at", {lies.x, 0.2, lies.z}}});
    script.push_back(dump_at(4.6, "aimed.json"));
    script.push_back(key(4.7, "KeyE", true));
    script.push_back(key(4.8, "KeyE", false));
    script.push_back(dump_at(5.5, "carried.json"));
    script.push_back({{"t", 6.0}, {"cmd", "look"}, {"yaw_deg", 0}, {"pitch_deg", 20}});
    script.push_back(key(6.5, "KeyF", true));
    script.push_back(key(6.6, "KeyF", false));
    script.push_back(dump_at(6.8, "flying.json"));
    test_support::GameRun run("town_keeper_throw");
    auto last = run.play(script, 9.0);
    ASSERT_TRUE(last);

    const json aimed = run.at("aimed.json");
    const json& prompts = js::arr(js::obj(aimed, "player"), "prompts");
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(js::str(prompts[0], "k"), "E");
    EXPECT_NE(js::str(prompts[0], "t").find("поднять"), std::string::npos);

    const json carried = run.at("carried.json");
    EXPECT_EQ(js::integer(js::obj(carried, "town"), "carrying"), 2);
    EXPECT_EQ(js::str(resident(carried, 2), "mode"), "carried");
    EXPECT_EQ(js::str(resident(carried, 2), "carrier"), "me");
    EXPECT_FALSE(js::boolean(resident(carried, 2), "rag_on"));
    const json& keys = js::arr(js::obj(carried, "player"), "prompts");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(js::str(keys[0], "k"), "F");
    EXPECT_EQ(js::str(keys[1], "k"), "E");

    const json flying = run.at("flying.json");
    EXPECT_EQ(js::str(resident(flying, 2), "mode"), "flying");
    EXPECT_EQ(js::integer(js::obj(flying, "town"), "carrying"), -1);
    EXPECT_EQ(js::integer(js::obj(flying, "stats"), "thrown"), 1);
    // He lands several metres off, toward -z where the player looked.
    const json& after = resident(*last, 2);
    const Flat landed = flat_of(js::get(after, "pos"));
    EXPECT_LT(landed.z, lies.z - 3.0);
    EXPECT_TRUE(js::str(after, "mode") == "down" || js::str(after, "mode") == "getup")
        << js::str(after, "mode");
}

TEST(TownActions, the_called_client_felled_by_a_thrown_box_gets_up_and_walks_on_to_his_verdict) {
    // He waits at his fifth stop from about 13 s; where he came from is free floor.
    test_support::GameRun look("client_where");
    ASSERT_TRUE(look.play(json::array({{{"t", 1.0}, {"cmd", "call_client"}},
                                       dump_at(10.0, "a.json"),
                                       dump_at(14.5, "b.json")}),
                          14.6));
    const json doc_a = look.at("a.json"), doc_b = look.at("b.json");
    const json& ca = js::obj(doc_a, "customer");
    const json& cb = js::obj(doc_b, "customer");
    ASSERT_EQ(js::str(cb, "st"), "inspect");
    const Flat from = flat_of(js::get(ca, "pos")), at = flat_of(js::get(cb, "pos"));
    const double y = js::arr(cb, "pos").size() > 1 ? js::arr(cb, "pos")[1].get<double>() : 0.0;
    const double d = std::max(dist(from, at), 0.1);
    const Flat stand{at.x + (from.x - at.x) / d * 2.0, at.z + (from.z - at.z) / d * 2.0};

    test_support::GameRun run("client_felled");
    json script = json::array({
        {{"t", 1.0}, {"cmd", "call_client"}},
        {{"t", 15.0}, {"cmd", "teleport"}, {"pos", {stand.x, y + 0.05, stand.z}}},
        {{"t", 15.0}, {"cmd", "look"}, {"at", {at.x, y + 1.0, at.z}}},
        {{"t", 15.05},
         {"cmd", "prop_move"},
         {"def", "box_hall1"},
         {"pos", {stand.x + (at.x - stand.x) * 0.3, y + 0.3, stand.z + (at.z - stand.z) * 0.3}}},
        {{"t", 15.1}, {"cmd", "prop_hold"}, {"def", "box_hall1"}},
        {{"t", 15.6}, {"cmd", "look"}, {"at", {at.x, y + 1.0, at.z}}},
        dump_at(15.65, "holding.json"),
        key(15.7, "KeyF", true),
        key(15.8, "KeyF", false),
        dump_at(16.4, "felled.json"),
        dump_at(17.0, "lying.json"),
        dump_at(22.0, "up.json"),
    });
    auto last = run.play(script, 80.0);
    ASSERT_TRUE(last);
    EXPECT_FALSE(js::get(js::obj(run.at("holding.json"), "player"), "held").is_null())
        << "the player did not take the box";

    const json felled = run.at("felled.json");
    const json& c1 = js::obj(felled, "customer");
    EXPECT_EQ(js::str(c1, "st"), "fall");
    EXPECT_TRUE(js::boolean(c1, "ragdoll"));
    EXPECT_EQ(js::integer(js::obj(felled, "stats"), "customerFalls"), 1);
    EXPECT_GE(js::integer(js::obj(felled, "stats"), "customerHits"), 1);
    // Not up before 1.4 s, up by 5 s.
    EXPECT_EQ(js::str(js::obj(run.at("lying.json"), "customer"), "st"), "fall");
    const json up = run.at("up.json");
    const json& c3 = js::obj(up, "customer");
    EXPECT_NE(js::str(c3, "st"), "fall");
    EXPECT_FALSE(js::boolean(c3, "ragdoll"));

    // He walks on through the rest of the flat, and the day ends on his verdict.
    EXPECT_EQ(js::str(*last, "state"), "ending");
    const json& c4 = js::obj(*last, "customer");
    EXPECT_GT(js::integer(c4, "stops"), js::integer(c1, "stops"));
    EXPECT_FALSE(js::str(js::obj(*last, "report"), "ending").empty());
}
