// Players in a network game over the loopback hub: each peer has its own small world with a
// player and pockets, and sees the others as avatars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/io/files.h"
#include "engine/net/codec.h"
#include "engine/net/loopback.h"
#include "game/mp/mp_fixture.h"
#include "game/mp/player_wire.h"
#include "game/mp/players_fixture.h"
#include "game/mp/remote_player.h"
#include "game/mp/session.h"
#include "game/player/emotes.h"
#include "game/ui/emote_wheel.h"
#include "game/ui/ui_theme.h"
#include "game/world/physics_space.h"

namespace {

using engine::json;
using game::PlayerState;
using game::RemotePlayer;
using game::Session;
using mptest::Players;

// Sets only place, yaw and the grounded flag; the other fields keep their defaults, so a test
// comparing two of these states sees just the differences it made itself.
PlayerState state_at(glm::vec3 pos, float yaw) {
    PlayerState s;
    s.pos = pos;
    s.yaw = yaw;
    s.grounded = true;
    return s;
}

// Packs a state with negative, large and fractional values and reads it back. The tolerances
// follow the wire's steps: a position rounded to 1 mm is off by at most 0.5 mm plus float error,
// hence 0.0006, and a sixteen-bit angle has steps of 2 pi / 65536, about 0.000096 rad, hence 1e-4.
TEST(PlayerWire, a_state_goes_through_at_millimetres_and_sixteen_bit_angles) {
    PlayerState s;
    s.pos = {-123.4567f, 2.0005f, 4567.891f};
    s.yaw = 3.1f;
    s.pitch = -1.2f;
    s.crouching = s.dead = true;
    s.hspeed = 4.27f;
    s.vel = {-3.5f, 9.81f, 0.02f};
    s.drink_t = 1.25f;
    s.hurt_t = 0.4f;
    s.fatigue = 87.0f;
    const auto wire = game::mp::pack_player(s);
    // A state goes out many times a second for each moving player, so its size is held to 30
    // bytes; a new field in the packet has to fit under this limit.
    EXPECT_LE(wire.size(), 30u);
    PlayerState back;
    ASSERT_TRUE(game::mp::unpack_player(wire, back));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back.pos[i], s.pos[i], 0.0006f) << i;
    EXPECT_NEAR(back.yaw, s.yaw, 1e-4f);
    EXPECT_NEAR(back.pitch, s.pitch, 1e-4f);
    EXPECT_EQ(back.flags(), s.flags());
    EXPECT_NEAR(back.hspeed, s.hspeed, 0.006f);
    EXPECT_NEAR(back.vel.y, s.vel.y, 0.006f);
    EXPECT_NEAR(back.drink_t, s.drink_t, 0.006f);
    EXPECT_NEAR(back.fatigue, s.fatigue, 0.5f);
    // A turn past half round comes back in (-pi, pi].
    s.yaw = 7.0f;
    // Worked case: 7.0 rad is more than a full turn, so it comes back as 7.0 - 6.2832 = 0.7168.
    // The reader must compare angles modulo a turn and not expect the number that was packed.
    ASSERT_TRUE(game::mp::unpack_player(game::mp::pack_player(s), back));
    EXPECT_NEAR(back.yaw, 7.0f - 2.0f * 3.14159265f, 1e-3f);
}

TEST(PlayerWire, short_long_or_foreign_data_is_refused_and_leaves_the_state) {
    const auto wire = game::mp::pack_player(state_at({1, 2, 3}, 0.5f));
    PlayerState keep = state_at({9, 9, 9}, 1.0f);
    // Four inputs: no bytes, the packet without its last byte, the whole packet, which the next
    // line makes one byte too long, and a lone byte 2. The length therefore has to match exactly;
    // extra bytes at the end are refused just as missing ones are.
    std::vector<std::vector<uint8_t>> bad = {{}, {wire.begin(), wire.end() - 1}, wire, {2}};
    bad[2].push_back(0);
    for (auto& b : bad) {
        // A fresh copy for each input, so a field written before the refusal shows up in the
        // comparison with keep. Unpacking must check everything before it touches the output.
        PlayerState out = keep;
        EXPECT_FALSE(game::mp::unpack_player(b, out));
        EXPECT_EQ(out, keep);
    }
    // A millimetre is below what a peer sees; a centimetre is not.
    PlayerState a = state_at({1, 0, 1}, 0.0f), b = a;
    // The first nudge of 0.4 mm is under the threshold; the second brings the total to 10.4 mm and
    // is over it.
    b.pos.x += 0.0004f;
    EXPECT_FALSE(game::mp::player_differs(a, b));
    b.pos.x += 0.01f;
    EXPECT_TRUE(game::mp::player_differs(a, b));
}

TEST(Players, every_peer_sees_the_others_and_follows_their_moves) {
    Players room(3);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(room.s(i).mp()) << i;
        EXPECT_EQ(room.av(i, room.id(i)), nullptr) << "no avatar of oneself";
        for (size_t k = 0; k < 3; ++k)
            if (k != i) {
                // Avatars are looked up by the session's peer number, while the fixture's s, w and
                // player take the index in the room. id() turns one into the other.
                RemotePlayer* a = room.av(i, room.id(k));
                ASSERT_NE(a, nullptr) << i << " sees " << k;
                EXPECT_TRUE(a->has_state);
                EXPECT_EQ(a->name(), std::string("Remote_") + std::to_string(room.id(k)));
                EXPECT_NEAR(glm::distance(a->pos, room.player(k).pos), 0.0f, 0.01f);
            }
    }
    // A step of 2 m glides; a respawn 8 m away is shown there at once.
    RemotePlayer* seen = room.av(1, 1);
    // A moving player sends about every third step (20 a second at 60 steps), so four steps are
    // enough for the new place to arrive but not for the glide to end. One more second closes the
    // gap to under a centimetre.
    room.player(0).teleport(room.player(0).pos + glm::vec3(2, 0, 0));
    room.step(4);
    EXPECT_GT(glm::distance(seen->pos, room.player(0).pos), 0.05f) << "still gliding";
    room.step(60);
    EXPECT_LT(glm::distance(seen->pos, room.player(0).pos), 0.01f);
    // The same four steps now suffice to be within 1 cm, so the avatar jumped. The distance at
    // which gliding gives way to a jump lies between 2 m and 8 m.
    room.player(0).teleport(room.player(0).pos + glm::vec3(0, 0, 8));
    room.step(4);
    EXPECT_LT(glm::distance(seen->pos, room.player(0).pos), 0.01f);
}

TEST(Players, a_still_player_sends_a_keepalive_a_second_and_a_moving_one_twenty) {
    Players room(2);
    // Half a second lets the traffic from the start of play die down before the count is taken.
    room.step(30);
    long before = room.sent(1, "rpc_pl");
    room.step(int(3.0 / Players::H));
    // Three seconds at one keepalive a second give 3 messages; 2 to 4 allows for where the
    // window's edges fall between two sends.
    const long still = room.sent(1, "rpc_pl") - before;
    EXPECT_GE(still, 2);
    EXPECT_LE(still, 4);
    before = room.sent(1, "rpc_pl");
    for (int k = 0; k < 60; ++k) {
        // Turning alone counts as a change worth sending. The yaw moves in every step, so each
        // send slot of this second finds a new state: 20 expected, 19 accepted for the edge of the
        // window.
        room.player(1).yaw += 0.05f;
        room.step();
    }
    EXPECT_GE(room.sent(1, "rpc_pl") - before, 19);
}

TEST(Players, a_running_peer_is_drawn_ahead_along_its_velocity) {
    Players room(2);
    RemotePlayer* a = room.av(0, room.id(1));
    ASSERT_NE(a, nullptr);
    PlayerState s = state_at({3, 0, 3}, 0.0f);
    s.vel = {6.0f, 0.0f, 0.0f};
    // The state is given to the avatar directly and the room is not stepped afterwards, so no real
    // state from the peer replaces it.
    a->apply(s);
    for (int k = 0; k < 120; ++k) a->frame_update(Players::H);
    // After two seconds without another state the avatar rests at LEAD seconds of travel ahead of
    // the last known place. It does not run on: at 6 m/s it would otherwise be 12 m away.
    EXPECT_NEAR(a->pos.x, 3.0f + 6.0f * RemotePlayer::LEAD, 0.01f);
    s.crouching = true;
    a->apply(s);
    // The crouched head height of 1.4 m holds as soon as the state is applied, with no frame
    // update in between.
    EXPECT_NEAR(a->head_pos().y - a->pos.y, 1.4f, 1e-5f);
}

// One blow under one room rule: ff is the rule, kind and damage are what the attacker's side
// sends, and the rest is what the victim must feel.
struct FireCase {
    const char* ff;
    const char* kind;
    double damage;
    // The rows below give equal bounds, so the loss has to be exact; the pair leaves room for a
    // row with a range.
    float health_lost_min, health_lost_max;
    float shove;  // horizontal speed gained
};

class FriendlyFire : public ::testing::TestWithParam<FireCase> {};

// The client strikes its avatar of the host, and the effect is measured on the host's real player.
// The blow thus goes from the avatar through the session to the victim's peer, where health and
// speed change.
TEST_P(FriendlyFire, a_blow_on_an_avatar_reaches_its_player_by_the_rooms_rule) {
    const FireCase c = GetParam();
    Players room(2, {{"ff", c.ff}});
    // Confirms that the rule set by the host has reached the attacker before the blow is struck.
    ASSERT_EQ(engine::js::str(room.s(1).run(), "ff"), c.ff);
    game::Player& victim = room.player(0);
    RemotePlayer* a = room.av(1, 1);
    ASSERT_NE(a, nullptr);
    const float hp = victim.health;
    // Starting from rest, the speed read at the end is the shove alone.
    victim.vel = glm::vec3(0.0f);
    // The direction points slightly upwards, yet the full shove is expected along x. The upward
    // part must take nothing from the horizontal push: scaling by the length of the whole vector
    // would turn 4.5 into about 4.3.
    room.s(1).act(a, "on_hit",
                  {game::Var(c.damage), game::Var(glm::vec3(1, 0.3f, 0)),
                   game::Var(glm::vec3(0.0f)), game::Var(std::string(c.kind))});
    // room.step would also step the host's world, and the player's own movement could change the
    // speed before it is read.
    room.s(0).step(Players::H);  // the message only, before the player moves
    room.s(0).step(Players::H);
    const float lost = hp - victim.health;
    EXPECT_GE(lost, c.health_lost_min);
    EXPECT_LE(lost, c.health_lost_max);
    EXPECT_NEAR(victim.vel.x, c.shove, 0.01f);
}

// Under "push" a blow shoves but costs no health. Under "full" the loss is not simply the damage
// sent: a punch of 1 costs 3 and a push of 1 costs 4. The rule also changes the shove, as a punch
// gives 2.0 in one and 2.5 in the other.
INSTANTIATE_TEST_SUITE_P(
    Players, FriendlyFire,
    ::testing::Values(FireCase{"off", "punch", 3.0, 0.0f, 0.0f, 0.0f},
                      FireCase{"push", "push", 6.0, 0.0f, 0.0f, 4.5f},
                      FireCase{"push", "punch", 3.0, 0.0f, 0.0f, 2.0f},
                      FireCase{"full", "punch", 1.0, 3.0f, 3.0f, 2.5f},
                      FireCase{"full", "push", 1.0, 4.0f, 4.0f, 6.0f},
                      // A peer asking for more than the strongest kick gets that kick.
                      FireCase{"full", "kick", 500.0, 8.75f, 8.75f, 2.5f}));

TEST(Players, an_avatar_has_a_capsule_and_a_hit_box_and_takes_only_blows) {
    // Declared before the room so that it is destroyed after it: the avatar worlds hold plain
    // pointers to these spaces.
    std::vector<std::unique_ptr<game::PhysicsSpace>> spaces;
    Players room(2, {}, [&](mptest::PeerWorld& p, int) {
        spaces.push_back(std::make_unique<game::PhysicsSpace>(p.w.physics));
        p.scene.world.space = spaces.back().get();
    });
    RemotePlayer* a = room.av(0, room.id(1));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->blocks());
    engine::Node* hit = a->find_child("hitbox", false);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->has_meta(game::meta::OWNER_OBJ));
    EXPECT_TRUE(hit->has_meta(game::meta::HITBOX));
    ASSERT_NE(a->find_child("body", false), nullptr);
    // A kick reaches it as a blow; thrown props and the use key do nothing to it.
    EXPECT_TRUE(a->is_npc());
    EXPECT_TRUE(a->has(game::Interactable::ON_HIT));
    EXPECT_FALSE(a->has(game::Interactable::ON_KICK));
    EXPECT_FALSE(a->has(game::Interactable::ON_PROP_HIT));
    EXPECT_FALSE(a->interact("use"));
    // The prompt is a single line with the nick, a label and not an offer to interact.
    ASSERT_EQ(a->get_prompt().size(), 1u);
    EXPECT_EQ(a->get_prompt()[0].t, a->nick);
    // The peer dies in its own world; ten steps carry the dead flag over to the host's avatar,
    // which then stops blocking.
    room.player(1).die("");
    room.step(10);
    EXPECT_TRUE(a->last.dead);
    EXPECT_FALSE(a->blocks()) << "the dead block nobody";
}

TEST(Players, a_player_knocked_out_by_another_reads_the_nick_and_the_dead_ignore_blows) {
    Players room(2);
    game::Player& victim = room.player(0);
    // Low enough for one punch to knock the player out.
    victim.health = 2.0f;
    // The first argument is a peer number, and 1 is the host; it is not the index of the attacker.
    room.s(1).hit_player(1, 3.0, {1, 0, 0}, "punch");
    room.step(2);
    EXPECT_TRUE(victim.dead);
    const auto& t = room.w(0).hud.toasts;
    // The HUD notes a toast as its kind, a colon and the text. The nick is the one the host knows
    // for the attacker.
    EXPECT_NE(std::find(t.begin(), t.end(),
                        std::string("bad:Тебя вырубил ").append(room.s(0).nick_of(room.id(1)))),
              t.end());
    const float hp = victim.health;
    room.s(1).hit_player(1, 3.0, {1, 0, 0}, "punch");
    room.step(2);
    EXPECT_EQ(victim.health, hp);
    // The dead avatar shows no label and blocks nobody.
    room.step(30);
    RemotePlayer* seen = room.av(1, 1);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->last.dead);
}

TEST(Players, a_handshake_in_front_is_shared_and_both_turn_to_face_each_other) {
    Players room(2);
    game::Player& me = room.player(1);
    game::Player& other = room.player(0);
    // The host stands 1.5 m in front of the client (who looks along -z).
    other.teleport(me.pos + glm::vec3(0, 0, -1.5f), 1.0f);
    // A second for the host's avatar on the client to settle at the new place before a partner is
    // looked for.
    room.step(60);
    me.yaw = 0.3f;  // still within the front cone
    room.s(1).emote("handshake");
    room.step(3);
    EXPECT_NEAR(me.yaw, 0.0f, 1e-3f);
    // The host started at yaw 1.0 and has to end up looking along +z, which is pi. The remainder
    // folds the difference into half a turn either way, so -pi passes as well as pi.
    EXPECT_NEAR(std::remainder(other.yaw - 3.14159265f, 6.2831853f), 0.0f, 0.02f);
    const auto& toasts = room.w(0).hud.toasts;
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(),
              std::string("good:") + room.s(1).nick + " пожал(а) тебе руку 🤝");
}

TEST(Players, a_hug_with_nobody_near_is_done_alone_after_the_hint) {
    Players room(3);
    room.step(30);
    // Peer 2 stands 2.4 m to the side: too far.
    room.player(2).teleport(room.player(1).pos + glm::vec3(0, 0, -2.4f), 0.0f);
    room.step(60);
    // 0 stands for nobody; it cannot be mistaken for the host, whose number is 1.
    EXPECT_EQ(room.s(1).find_partner(), 0);
    room.s(1).emote("hug");
    room.step(3);
    const auto& mine = room.w(1).hud.toasts;
    ASSERT_FALSE(mine.empty());
    // The hint has no kind, so its note begins with the bare colon.
    EXPECT_EQ(mine.back(), ":Подойди к игроку поближе — обнять вдвоём");
    // A hug done alone concerns nobody else, so neither of the other two gets a toast.
    for (size_t i : {0u, 2u}) EXPECT_TRUE(room.w(i).hud.toasts.empty()) << i;
}

TEST(Players, an_emote_naming_a_partner_far_away_is_shown_alone) {
    Players room(2);
    room.step(30);
    // The client names the host as its hug's partner from 10 m away, then from 1.5 m.
    auto claim = [&] {
        // The frame is built by hand and sent past the session's own search for a partner. What is
        // tested is therefore the receiving side, which must judge the distance itself and not
        // take the sender's word.
        engine::net::Frame f{"rpc_emote", 0, 0, 0, json::array({"hug", 1})};
        room.s(1).transport().send(1, engine::net::encode_frame(f), true);
        room.step(3);
    };
    claim();
    EXPECT_TRUE(room.w(0).hud.toasts.empty());
    room.player(0).teleport(room.player(1).pos + glm::vec3(1.5f, 0, 0), 0.0f);
    room.step(30);
    claim();
    // Exactly one toast after both claims: the far one added none, not even late.
    ASSERT_EQ(room.w(0).hud.toasts.size(), 1u);
    EXPECT_EQ(room.w(0).hud.toasts[0],
              std::string("good:") + room.s(1).nick + " обнял(а) тебя 🤗");
}

TEST(Players, a_wheel_choice_plays_for_everyone_but_while_dead_it_only_closes_the_wheel) {
    // The host draws the client's avatar with its body, so the emote on it can be seen.
    engine::Files files(VALMORA_GAME_DIR, std::filesystem::temp_directory_path());
    // Only the host gets files, as only its view of the client is inspected.
    Players room(2, {}, [&](mptest::PeerWorld& p, int i) {
        if (i == 0) p.scene.world.files = &files;
    });
    room.step(10);
    player_test::World& w = room.w(1);
    engine::ui::UiSystem ui;
    engine::Rng rng{1};
    game::UITheme theme{ui, VALMORA_GAME_DIR, nullptr, rng};
    auto* wheel = w.tree.root()->add_child(std::make_unique<game::EmoteWheel>(
        game::OverlayDeps{ui, theme, *w.game, *w.inp, room.s(1), nullptr}));
    // Feeds a key press straight into the UI; no release follows, so the wheel acts on the press.
    auto tap = [&](const char* code) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::key;
        e.code = code;
        e.down = true;
        ui.handle_input(e);
    };
    // Is false as well when the avatar, its body or a running emote is missing, so a negative
    // check does not tell these apart; the positive check further on shows that the chain works.
    auto shown = [&](const game::Emotes::Entry& e) {
        RemotePlayer* a = room.av(0, room.id(1));
        return a && a->hobo() && a->hobo()->emote_mod() && a->hobo()->emote_mod()->id == e.id;
    };
    // Alive: the second entry plays here and reaches the host.
    tap("KeyB");
    ASSERT_TRUE(wheel->is_open());
    // Digits count from one and the list from zero: Digit2 picks LIST[1], and Digit5 below picks
    // LIST[4].
    tap("Digit2");
    room.step(3);
    EXPECT_FALSE(wheel->is_open());
    // The counters run from the start of the session. The same 1 is expected again after the
    // second choice, which proves that nothing more was sent.
    EXPECT_EQ(room.sent(1, "rpc_emote"), 1);
    EXPECT_EQ(room.s(0).traffic_json()["rpc_emote"].value("received", 0L), 1);
    EXPECT_TRUE(shown(game::Emotes::LIST[1]));

    // Dead: the choice closes the wheel, gives the keyboard back, and nothing plays anywhere.
    room.player(1).die();
    room.step(2);
    tap("KeyB");
    ASSERT_TRUE(wheel->is_open());
    // An open wheel holds the typing flag, and closing it must clear the flag even when the choice
    // has no effect.
    EXPECT_TRUE(w.inp->typing);
    tap("Digit5");
    room.step(3);
    EXPECT_FALSE(wheel->is_open());
    EXPECT_FALSE(w.inp->typing);
    // Shows that the key did reach the wheel, so the silence comes from the player being dead and
    // not from a missed press.
    EXPECT_EQ(wheel->last_chosen(), game::Emotes::LIST[4].id);
    EXPECT_EQ(room.sent(1, "rpc_emote"), 1);
    EXPECT_EQ(room.s(0).traffic_json()["rpc_emote"].value("received", 0L), 1);
    EXPECT_FALSE(shown(game::Emotes::LIST[4]));
}

TEST(Players, with_the_shared_bag_two_players_pocketing_at_once_lose_nothing) {
    Players room(3, {{"bag", true}});
    ASSERT_TRUE(engine::js::boolean(room.s(1).run(), "bag"));
    room.step(10);
    // Both clients pocket in the same step, each into its first slot.
    room.w(1).inv->add(game::make_item("beer"));
    // Added before any step, so neither client knows of the other's item when it fills its slot.
    // The clash has to be settled by giving both items a place: each peer must end with one beer
    // and one apple, none lost or doubled.
    room.w(2).inv->add(game::make_item("apple"));
    room.step(10);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(room.w(i).inv->count("beer"), 1) << i;
        EXPECT_EQ(room.w(i).inv->count("apple"), 1) << i;
    }
    // One takes the beer out: gone everywhere, the apple stays.
    for (int k = 0; k < 4; ++k)
        if (room.w(2).inv->slots[size_t(k)] && room.w(2).inv->slots[size_t(k)]->def_id == "beer")
            room.w(2).inv->remove(k);
    // Peer 2 removed a beer that peer 1 had brought, so in a shared bag anyone's removal counts
    // for all.
    room.step(10);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(room.w(i).inv->count("beer"), 0) << i;
        EXPECT_EQ(room.w(i).inv->count("apple"), 1) << i;
    }
    // The dump lists slots and not items: four entries, although only the apple is left.
    EXPECT_EQ(room.s(0).dump()["bag"].size(), 4u);
}

TEST(Players, without_the_shared_bag_each_backpack_shows_on_its_avatar) {
    Players room(2);
    room.w(1).inv->add(game::make_item("duck"));
    room.step(6);
    // Without the shared bag the item must not turn up in the host's own pockets, only on the
    // avatar's back.
    EXPECT_EQ(room.w(0).inv->count("duck"), 0);
    RemotePlayer* a = room.av(0, room.id(1));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pack()[0], "duck");
    const json dump = room.s(0).dump();
    // JSON keys are strings, so the avatars are listed under the peer number written as text.
    EXPECT_EQ(dump["avatars"][std::to_string(room.id(1))]["nick"], room.s(1).nick);
}

TEST(Players, the_team_sums_the_players_and_the_report_lists_them_by_peer) {
    Players room(3);
    room.w(0).game->stats.set("deaths", 1);
    room.w(1).game->stats.set("deaths", 2);
    room.w(2).game->stats.set("deaths", 4);
    room.w(2).game->stats.set("fines", 7);
    // Counters reach the host by message and not at once; 3.2 s gives them time to arrive.
    room.step(int(3.2 / Players::H));
    // 1 + 2 + 4 = 7, the host's own count included.
    EXPECT_EQ(room.s(0).team_stat("deaths"), 7);
    EXPECT_EQ(room.s(0).team_stat("fines"), 7);
    EXPECT_EQ(room.s(1).team_stat("deaths"), 2) << "a client counts its own";
    const json rep = room.s(0).players_report();
    ASSERT_EQ(rep.size(), 3u);
    int last = 0;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rep[i]["owner"], i == 0);
        // Eight counters in every row, also for players who never set them.
        EXPECT_EQ(rep[i]["st"].size(), 8u);
        // The host is peer 1 and the numbers rise with the room's index, so row i belongs to peer
        // i. The fines in the last row confirm it, since only that player has some.
        const int peer = i == 0 ? 1 : room.id(i);
        EXPECT_GT(peer, last);
        last = peer;
    }
    EXPECT_EQ(rep[2]["st"]["fines"], 7);
}

TEST(Players, statistics_that_are_not_whole_counts_are_refused) {
    Players room(2);
    room.step(int(3.2 / Players::H));
    // The last accepted counters; each refused request below must leave them exactly as they are.
    const json good = room.s(0).players_report()[1]["st"];
    // A negative, a fraction, a number just above the limit and a number sent as text.
    for (json bad : {json{{"beers", -1}}, json{{"beers", 2.5}}, json{{"fines", 100000}},
                     json{{"kicks", "3"}}}) {
        room.s(1).req("st", bad);
        room.s(0).step(Players::H);
        room.s(1).step(Players::H);
        room.s(0).step(Players::H);
        EXPECT_EQ(room.s(0).players_report()[1]["st"], good) << bad.dump();
    }
    // 99999 is the largest count still taken. An unknown name is dropped without spoiling the
    // valid counter beside it.
    room.s(1).req("st", json{{"beers", 99999}, {"other", 5}});
    room.step(2);
    const json st = room.s(0).players_report()[1]["st"];
    EXPECT_EQ(st["beers"], 99999);
    EXPECT_FALSE(st.contains("other"));
}

}  // namespace

namespace {

// Uses the plain room without player worlds, since only the counters matter here.
TEST(Players, a_dedicated_server_sums_only_the_connected_players) {
    mptest::Room room(3);
    room.open(true);
    room[2].req("ready", true);
    room.step();
    // On a dedicated server the first client gives the start and needs no ready mark of its own;
    // the report below names it as owner.
    room[1].req("start");
    room.step(400);
    ASSERT_TRUE(room[0].mp());
    room.game(0).stats.set("fines", 50);  // the server's own counters are nobody's
    room.game(1).stats.set("fines", 2);
    room.game(2).stats.set("fines", 3);
    // About 3.3 s, time enough for both clients' counters to arrive.
    room.step(200);
    // 2 + 3 = 5; the server's 50 stays out.
    EXPECT_EQ(room[0].team_stat("fines"), 5);
    const json rep = room[0].players_report();
    // The server has no row of its own, so the rows start with the first client.
    ASSERT_EQ(rep.size(), 2u);
    EXPECT_TRUE(rep[0]["owner"]);
    EXPECT_FALSE(rep[1]["owner"]);
    EXPECT_EQ(rep[1]["st"]["fines"], 3);
}

}  // namespace
