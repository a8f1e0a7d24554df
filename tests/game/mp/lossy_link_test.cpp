// Play over a loopback link that loses unreliable messages, from the hub's seeded source so
// every run repeats: a busy day of four whole games after which every peer agrees with the
// host (props, fixtures, fire grid, paint, shared bag, report), a late joiner whose first
// messages are lost, and the chat and emotes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <thread>

#include "engine/io/files.h"
#include "game/game/game_manager.h"
#include "game/main/main_scene.h"
#include "game/mp/players_fixture.h"
#include "game/mp/remote_player.h"
#include "game/mp/whole_game.h"
#include "game/objects/fixture.h"
#include "game/player/emotes.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/props/item_hooks.h"
#include "game/props/prop.h"
#include "game/systems/fire_system.h"
#include "game/systems/paint_system.h"
#include "game/systems/water_system.h"

using engine::json;
using game::RemotePlayer;
using mptest::GamePeer;
using mptest::WholeGame;

namespace {

game::Player* player_of(GamePeer& p) {
    return p.get<game::Player>(game::Slot::player);
}

game::Prop* prop_of(GamePeer& p, const std::string& def) {
    for (const game::PropRef& ref : p.game().live_props())
        if (game::Prop* q = ref.as<game::Prop>(); q && !q->removed && q->def().id == def) return q;
    return nullptr;
}

// A prop as every peer must see it once nobody carries anything: what its dump says but for
// the peer's own view of it (puppet, asleep) and its place, compared apart.
json agreed(const json& entry) {
    json e = entry;
    for (const char* k : {"puppet", "asleep", "pos", "room"}) e.erase(k);
    return e;
}

std::map<std::string, json> props_by_id(GamePeer& p) {
    std::map<std::string, json> out;
    const json dump = p.app->app().dump().build();
    for (const json& e : dump["props"]) out[e.value("id", "")] = e;
    return out;
}

std::vector<std::string> bag_of(GamePeer& p) {
    std::vector<std::string> ids;
    if (auto* inv = p.get<game::Inventory>(game::Slot::inventory))
        for (const auto& s : inv->slots) ids.push_back(s ? s->def_id : "");
    return ids;
}

// Every fixture's state as the dump gives it, its reals to the centimetre (a door swings to
// its target on every peer by itself), without the hit points of a broken one (a joiner
// rebuilds the break, not the blows before it).
json fixtures_of(GamePeer& p) {
    json f = p.app->app().dump().build()["fixtures"];
    for (auto& [id, e] : f.items()) {
        json& st = e["state"];
        if (st.is_object() && st.value("broken", false)) st.erase("hp");
        for (auto& [k, v] : st.items())
            if (v.is_number_float()) v = std::round(v.get<double>() * 100.0) / 100.0;
    }
    return f;
}

// The peer's props and fire grid are the host's: each prop as `agreed` says and where the
// host has it to 2 cm, each node's fire level and marks.
void expect_same_world(GamePeer& p, GamePeer& host) {
    const auto host_props = props_by_id(host);
    const auto props = props_by_id(p);
    EXPECT_EQ(props.size(), host_props.size());
    for (const auto& [id, e] : host_props) {
        auto it = props.find(id);
        if (it == props.end()) {
            ADD_FAILURE() << "no prop " << id;
            continue;
        }
        EXPECT_EQ(agreed(it->second), agreed(e)) << id;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(it->second["pos"][k].get<double>(), e["pos"][k].get<double>(), 0.02) << id;
    }
    const auto& mine = p.get<game::FireSystem>(game::Slot::fire)->nodes();
    const auto& hosts = host.get<game::FireSystem>(game::Slot::fire)->nodes();
    ASSERT_EQ(mine.size(), hosts.size());
    for (size_t n = 0; n < hosts.size(); ++n) {
        EXPECT_EQ(mine[n]->fire, hosts[n]->fire) << n;
        EXPECT_EQ(mine[n]->burnt, hosts[n]->burnt) << n;
        EXPECT_EQ(mine[n]->soot, hosts[n]->soot) << n;
    }
}

// Whole games with a player's pick-up as a test drives it.
class LossyGame : public WholeGame {
protected:
    // The peer's player steps up to the first live `def` and takes it, in hand or into the
    // pockets; true once it holds it or its pockets have it, within a second.
    bool take(GamePeer& p, const std::string& def, bool to_hands) {
        game::Prop* it = prop_of(p, def);
        if (!it) return false;
        player_of(p)->teleport(it->pos() + glm::vec3(0.0f, 0.0f, 0.8f));
        frames(2);
        player_of(p)->try_pick_up(prop_of(p, def), to_hands);
        return frames_until(60, [&] {
            if (!to_hands) return bag_of(p)[0] == def;
            const game::CarryProp* h = player_of(p)->held();
            return h && h->carry_def()->id == def;
        });
    }
};

}  // namespace

// The host and three clients each carry a box; clients break the vase and kick a door off,
// light a kitchen fire and spray it out, paint, pocket a beer into the shared bag; one leaves
// and comes back, and one presses the done button twice, so the client's visit ends the day.
TEST_F(LossyGame, four_peers_on_a_lossy_link_agree_on_everything_after_a_busy_day) {
    hub.set_drop(0.1);
    start_day(3, json{{"bag", true}});
    ASSERT_EQ(peers.size(), 4u);
    GamePeer &host = *peers[0], &c1 = *peers[1], &c2 = *peers[2], &c3 = *peers[3];
    for (auto& p : peers) ASSERT_TRUE(player_of(*p) && p->get<game::FireSystem>(game::Slot::fire));

    // Every player takes a box of the yard in hand; the clients' claims go to the host.
    const char* boxes[] = {"box_hall1", "box_hall2", "box_kitchen1", "box_bath"};
    for (size_t i = 0; i < 4; ++i) {
        game::Prop* box = prop_of(*peers[i], boxes[i]);
        ASSERT_NE(box, nullptr) << boxes[i];
        player_of(*peers[i])->teleport(box->pos() + glm::vec3(0.0f, 0.0f, 1.0f));
    }
    frames(2);
    for (size_t i = 0; i < 4; ++i)
        player_of(*peers[i])->try_pick_up(prop_of(*peers[i], boxes[i]), true);
    ASSERT_TRUE(frames_until(60, [&] {
        for (size_t i = 0; i < 4; ++i) {
            game::CarryProp* h = player_of(*peers[i])->held();
            if (!h || h->carry_def()->id != boxes[i]) return false;
        }
        return true;
    }));
    // Carried across the yard and set down: they come to rest, and the clients' go back to
    // the host after a while at rest.
    for (size_t i = 0; i < 4; ++i)
        player_of(*peers[i])->teleport({-4.0f + 2.0f * float(i), 0.05f, -4.0f});
    frames(40);
    for (auto& p : peers) player_of(*p)->release_held();
    frames(200);
    for (size_t i = 0; i < 4; ++i) {
        game::Prop* box = prop_of(host, boxes[i]);
        ASSERT_NE(box, nullptr);
        EXPECT_LT(glm::length(glm::vec2(box->pos().x, box->pos().z) -
                              glm::vec2(-4.0f + 2.0f * float(i), -4.0f)),
                  2.0f)
            << boxes[i];
        EXPECT_EQ(box->net_owner, 1) << boxes[i] << " is handed back at rest";
    }

    // A client punches the vase, which the host owns: broken once, everywhere.
    {
        game::Prop* vase = prop_of(c2, "vase");
        ASSERT_NE(vase, nullptr);
        c2.session->send_owner(vase, "hit",
                               {game::Var(500.0), game::Var(glm::vec3(0.0f)),
                                game::Var(vase->pos()), game::Var("punch")});
    }
    // Another kicks the first door off its hinges: its leaf is the kicker's, the same on all.
    game::Fixture* door = c1.game().fixture("fx10");
    ASSERT_NE(door, nullptr);
    c1.session->act(door, "on_hit",
                    {game::Var(50.0), game::Var(glm::vec3(1, 0, 0)), game::Var(glm::vec3(0.0f)),
                     game::Var("kick")});
    frames(30);
    for (auto& p : peers) EXPECT_EQ(p->game().stats.get("broken"), 2) << p->session->my_id();

    // A client lights the kitchen and puts it out with its spray, each burst sent to the host.
    auto fire = [](GamePeer& p) { return p.get<game::FireSystem>(game::Slot::fire); };
    glm::vec3 kitchen(0.0f);
    for (auto& n : fire(host)->nodes())
        if (n->room == "kitchen") kitchen = {n->x, game::FireSystem::FLOOR_Y, n->z};
    ASSERT_TRUE(fire(c1)->ignite(kitchen, 0.9));
    ASSERT_TRUE(frames_until(60, [&] { return fire(host)->burning_count() > 0; }));
    frames(30);
    for (auto& p : peers) EXPECT_GT(fire(*p)->burning_count(), 0) << p->session->my_id();
    // The spray goes at one flame after another, as the client sees them.
    ASSERT_TRUE(frames_until(1800, [&] {
        for (auto& n : fire(c1)->nodes())
            if (n->fire > 0.0) {
                const glm::vec3 at(n->x, game::FireSystem::FLOOR_Y + 1.3f, n->z);
                fire(c1)->extinguish_cone(at, {0.0f, -1.0f, 0.0f}, 4.5, 0.883, 1.6, 1.0 / 60.0);
                break;
            }
        return fire(host)->total() <= 0.0;
    })) << "the host's fire never went out";

    // Two clients paint the hall.
    for (GamePeer* p : {&c1, &c3}) {
        auto* paint = p->get<game::PaintSystem>(game::Slot::paint);
        ASSERT_TRUE(paint && !paint->surfaces().empty());
        const game::PaintSurface& wall = paint->surfaces()[p == &c1 ? 0 : 1];
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 at =
                wall.origin + wall.u_dir * (0.4f + 0.3f * float(k)) + glm::vec3(0, 1.2f, 0);
            if (paint->stroke(at, wall.normal, "mint", 1.0))
                p->session->paint(at, wall.normal, "mint", 1.0);
        }
    }
    // A client pockets a beer: it lands in the shared bag of all.
    ASSERT_TRUE(take(c2, "beer", false));
    frames(60);

    // The third client leaves with the mug in its hands and comes back into the running game,
    // with its own counters and where it stood; the mug falls where it left it.
    c3.game().stats.set("beers", 2);
    c3.session->push_stats();
    ASSERT_TRUE(take(c3, "mug", true));
    frames(120);  // an unchanged state still goes out every second: a lost one is made good
    const glm::vec3 left_at = player_of(c3)->pos;
    ASSERT_GT(prop_of(host, "mug")->pos().y, 1.0f) << "in the leaver's hands";
    c3.session->leave(true);
    frames(30);
    EXPECT_FALSE(c3.session->mp());
    EXPECT_LT(prop_of(host, "mug")->pos().y, 0.5f) << "dropped when its carrier left";
    join(c3);
    ASSERT_TRUE(frames_until(300, [&] { return c3.session->mp(); }));
    frames(240);
    EXPECT_EQ(c3.game().stats.get("broken"), 2) << "the host's count, through the snapshot";
    EXPECT_EQ(c3.game().stats.get("beers"), 2) << "its own, through the restore";
    EXPECT_LT(glm::length(player_of(c3)->pos - left_at), 0.1f);

    // Everyone agrees with the host.
    for (size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        expect_same_world(*peers[i], host);
        EXPECT_EQ(fixtures_of(*peers[i]), fixtures_of(host));
        EXPECT_EQ(peers[i]->app->app().dump().build()["paint"]["painted"],
                  host.app->app().dump().build()["paint"]["painted"]);
        EXPECT_EQ(bag_of(*peers[i]), bag_of(host));
    }
    EXPECT_EQ(bag_of(host)[0], "beer");
    EXPECT_GT(host.app->app().dump().build()["paint"]["painted"].get<int>(), 0);
    // Each sees the three others where they stand (the leaver's old self gone), with the bag.
    for (auto& p : peers) {
        SCOPED_TRACE(p->session->my_id());
        std::set<int> seen;
        for (auto& q : peers) {
            if (q == p) continue;
            const int id = q->session->my_id();
            const game::RemotePlayer* av = p->session->avatar(id);
            ASSERT_NE(av, nullptr) << id;
            EXPECT_TRUE(av->has_state) << id;
            EXPECT_LT(glm::length(av->pos - player_of(*q)->pos), 0.1f) << id;
            EXPECT_EQ(av->pack(), bag_of(host)) << id;
            seen.insert(id);
        }
        json avatars = p->session->dump()["avatars"];
        EXPECT_EQ(avatars.size(), seen.size());
    }
    EXPECT_EQ(host.session->paint_log_size(), 8u);

    // A client presses the done button twice: the host calls the client, whose visit ends the
    // day, and every peer shows the host's report with the four players.
    game::Fixture* done = c2.game().fixture("fx71");
    ASSERT_NE(done, nullptr);
    c2.session->act(done, "interact", {game::Var("use")});
    frames(30);
    c2.session->act(done, "interact", {game::Var("use")});
    auto* day = host.get<game::GameManager>(game::Slot::game);
    ASSERT_TRUE(day && day->started());
    ASSERT_TRUE(frames_until(60 * 120, [&] { return day->ended(); }));
    frames(10);
    const json& report = host.app->main_scene()->last_report();
    ASSERT_TRUE(report.contains("players"));
    EXPECT_EQ(report["players"].size(), 4u);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(peers[i]->app->main_scene()->last_report(), report) << i;
    int back_beers = -1;
    for (const json& row : report["players"])
        if (row.value("nick", "") == c3.session->nick_of(c3.session->my_id()))
            back_beers = row["st"].value("beers", 0);
    EXPECT_EQ(back_beers, 2) << "the returning player's own counters";
}

// The host answers an admission into a running game with the shared bag before the joiner's
// play begins; the joiner's empty pockets of the start must not count as the bag taken out.
TEST_F(LossyGame, a_player_let_into_a_running_game_keeps_the_shared_bag) {
    start_day(1, json{{"bag", true}});
    GamePeer& host = *peers[0];
    ASSERT_TRUE(take(host, "beer", false));
    frames(10);
    ASSERT_EQ(bag_of(*peers[1])[0], "beer");
    GamePeer& late = add();
    join(late);
    ASSERT_TRUE(frames_until(300, [&] { return late.session->mp(); }));
    frames(60);
    for (auto& p : peers) EXPECT_EQ(bag_of(*p)[0], "beer") << p->session->my_id();
}

// A joiner whose link loses every unreliable message both ways for its first second (the
// streams the host sends whole after the snapshot among them) still catches up: the props
// where the host has them, the fire grid, the clock and the avatars.
TEST_F(LossyGame, a_joiner_whose_first_messages_are_lost_still_catches_up) {
    hub.set_drop(0.1);
    start_day(1);
    GamePeer &host = *peers[0], &c1 = *peers[1];
    auto fire = [](GamePeer& p) { return p.get<game::FireSystem>(game::Slot::fire); };
    glm::vec3 kitchen(0.0f);
    for (auto& n : fire(host)->nodes())
        if (n->room == "kitchen") kitchen = {n->x, game::FireSystem::FLOOR_Y, n->z};
    ASSERT_TRUE(fire(host)->ignite(kitchen, 0.9));
    ASSERT_TRUE(take(c1, "box_hall1", true));

    GamePeer& late = add();
    late.session->set_net_drop(1.0, 3);
    host.session->set_net_drop(1.0, 4);
    join(late);
    ASSERT_TRUE(frames_until(300, [&] { return late.session->mp(); }));
    // The box goes on moving in the client's hands while nothing unreliable gets through.
    for (int k = 0; k < 6; ++k) {
        player_of(c1)->teleport({-3.0f + float(k), 0.05f, -5.0f});
        frames(10);
    }
    // Nothing of the fire nor of the joiner's own state has got through yet.
    ASSERT_GT(fire(host)->burning_count(), 0);
    EXPECT_EQ(fire(late)->burning_count(), 0);
    ASSERT_NE(host.session->avatar(late.session->my_id()), nullptr);
    EXPECT_FALSE(host.session->avatar(late.session->my_id())->has_state);
    late.session->set_net_drop(0.0, 3);
    host.session->set_net_drop(0.0, 4);
    player_of(c1)->release_held();
    for (int k = 0; k < 5; ++k) {
        for (auto& n : fire(host)->nodes()) n->fire = 0.0;
        frames(1);
    }
    frames(200);

    expect_same_world(late, host);
    EXPECT_NEAR(late.game().time, host.game().time, 0.5);
    for (int peer : {1, 2}) {
        game::RemotePlayer* av = late.session->avatar(peer);
        ASSERT_NE(av, nullptr) << peer;
        EXPECT_TRUE(av->has_state) << peer;
        EXPECT_LT(glm::length(av->pos - player_of(*peers[size_t(peer - 1)])->pos), 0.1f) << peer;
    }
    game::RemotePlayer* seen = host.session->avatar(late.session->my_id());
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->has_state);
}

// What lies on the floors is neither a prop nor a fixture of the world: a player let in later
// finds the laid carpet where the host's lies and the water the kitchen took.
TEST_F(LossyGame, a_player_let_in_later_finds_the_laid_carpet_and_the_water) {
    hub.set_drop(0.1);
    start_day(1);
    GamePeer& host = *peers[0];
    game::Prop* carpet = prop_of(host, "carpet");
    ASSERT_NE(carpet, nullptr);
    carpet->place({3.0f, 6.3f, -22.0f}, glm::quat(1, 0, 0, 0));
    frames(10);
    ASSERT_TRUE(game::ItemHooks::on_place(*carpet));  // as the player puts it down
    const glm::vec3 spill(9.0f, 6.0f, -27.0f);
    host.get<game::WaterSystem>(game::Slot::water)->add("kitchen", 120.0, spill);
    host.session->bcast_water("kitchen", 120.0, spill);
    frames(60);
    GamePeer& late = add();
    join(late);
    ASSERT_TRUE(frames_until(300, [&] { return late.session->mp(); }));
    frames(60);
    const json hd = host.app->app().dump().build();
    ASSERT_TRUE(hd["carpet"].is_object());
    const json late_d = late.app->app().dump().build();
    EXPECT_EQ(prop_of(late, "carpet"), nullptr);
    ASSERT_TRUE(late_d["carpet"].is_object());
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(late_d["carpet"]["center"][k].get<double>(),
                    hd["carpet"]["center"][k].get<double>(), 0.002);
    EXPECT_NEAR(late_d["carpet"]["yaw"].get<double>(), hd["carpet"]["yaw"].get<double>(), 1e-6);
    for (const char* room : {"kitchen", "hall"}) {
        const double vol = hd["water"]["rooms"][room]["vol"].get<double>();
        EXPECT_GT(vol, 0.0) << room;
        EXPECT_NEAR(late_d["water"]["rooms"][room]["vol"].get<double>(), vol, 0.01) << room;
        EXPECT_NEAR(late_d["water"]["rooms"][room]["wet"].get<double>(),
                    hd["water"]["rooms"][room]["wet"].get<double>(), 0.01)
            << room;
    }
}

// Chat lines and emotes go reliably: on a link that loses three unreliable messages in ten,
// every peer reads each line once, in its sender's order, and a handshake is shared.
TEST(LossyLink, chat_lines_and_a_shared_emote_reach_every_peer_once) {
    engine::Files files(VALMORA_GAME_DIR, std::filesystem::temp_directory_path());
    mptest::Players room(4, {}, [&](mptest::PeerWorld& p, int) { p.scene.world.files = &files; });
    room.hub.set_drop(0.3);
    // The host stands 1.5 m in front of the first client.
    room.player(0).teleport(room.player(1).pos + glm::vec3(0, 0, -1.5f), 1.0f);
    room.step(60);
    for (int r = 0; r < 6; ++r) {
        for (size_t i = 0; i < 4; ++i)
            room.s(i).send_chat("line " + std::to_string(i) + "." + std::to_string(r));
        room.step(2);
    }
    room.s(1).emote("handshake");
    room.step(10);
    for (size_t j = 0; j < 4; ++j) {
        std::vector<std::string> heard[4];
        for (const json& e : room.s(j).chat_log()) {
            const std::string t = engine::js::str(e, "text");
            if (t.rfind("line ", 0) == 0) heard[t[5] - '0'].push_back(t.substr(5));
        }
        for (int i = 0; i < 4; ++i) {
            std::vector<std::string> sent;
            for (int r = 0; r < 6; ++r) sent.push_back(std::to_string(i) + "." + std::to_string(r));
            EXPECT_EQ(heard[i], sent) << "peer " << j << " hearing " << i;
        }
    }
    // Both bodies play the handshake on every other peer, and the host reads who shook.
    auto plays = [&](size_t at, int of) {
        RemotePlayer* a = room.av(at, of);
        return a && a->hobo() && a->hobo()->emote_mod() &&
               a->hobo()->emote_mod()->id == "handshake";
    };
    for (size_t j : {2u, 3u}) {
        EXPECT_TRUE(plays(j, room.id(1))) << j;
        EXPECT_TRUE(plays(j, 1)) << j;
    }
    EXPECT_TRUE(plays(0, room.id(1)));
    const auto& toasts = room.w(0).hud.toasts;
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(),
              std::string("good:") + room.s(1).nick + " пожал(а) тебе руку 🤝");
}

// On the simulated clock the props' clock (a puppet's target ages on it) is the engine's: a
// seeded run replays alike however fast the machine runs it.
TEST_F(WholeGame, the_props_clock_of_a_headless_game_is_the_engines) {
    GamePeer& solo = add();
    frames(3);  // the yard's props come two steps after the world
    game::Prop* box = nullptr;
    for (const game::PropRef& ref : solo.game().live_props())
        if ((box = ref.as<game::Prop>())) break;
    ASSERT_NE(box, nullptr);
    const double t0 = box->env().wall_now();
    frames(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    frames(3);
    EXPECT_NEAR(box->env().wall_now() - t0, 6.0 / 60.0, 1e-9);
    EXPECT_DOUBLE_EQ(box->env().wall_now(), solo.app->app().sim_time());
}
