// The player's plain state record: read from a real player, through JSON and the stance bits.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>

#include "engine/core/log.h"
#include "game/player/player_state.h"
#include "game/player/player_world.h"

namespace {

using engine::json;
using game::PlayerState;
using player_test::World;

// The then step runs after the keys have been held for their second; a null one is skipped.
struct StanceCase {
    const char* name;
    std::vector<const char*> keys;  // held for a second
    std::function<void(game::Player&, World&)> then;
    uint32_t flags;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const StanceCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayerStateTable : public ::testing::TestWithParam<StanceCase> {};

TEST_P(PlayerStateTable, the_record_of_a_real_player_goes_through_json_and_the_bits) {
    const StanceCase& c = GetParam();
    World w;
    w.ground();
    game::Player& p = w.spawn({1, 0, 2}, 0.5f);
    w.step(5);
    for (const char* k : c.keys) w.hold(k);
    w.seconds(1.0);
    if (c.then) c.then(p, w);

    const PlayerState s = p.state();
    EXPECT_EQ(s.flags(), c.flags);
    EXPECT_EQ(s.pos, p.pos);
    EXPECT_EQ(s.hp, p.health);
    // Exact equality is fair: a float widened to a JSON double and narrowed back is the same
    // float.
    EXPECT_EQ(PlayerState::from_json(s.to_json()), s);
    // The four bits carry the stance alone, so only those four fields are compared.
    PlayerState bits;
    bits.from_flags(s.flags());
    EXPECT_EQ(bits.crouching, s.crouching);
    EXPECT_EQ(bits.running, s.running);
    EXPECT_EQ(bits.grounded, s.grounded);
    EXPECT_EQ(bits.dead, s.dead);
    // The dump's "player" section shows the same values under its own keys.
    const json d = p.dump_state();
    const json r = s.to_json();
    for (const char* key :
         {"position", "yaw", "pitch", "velocity", "hp", "fatigue", "crouching", "dead"})
        EXPECT_EQ(d[key], r[key]) << key;
}

// The names become parts of test names through the last lambda, so they may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Player, PlayerStateTable,
    ::testing::Values(
        StanceCase{"standing", {}, nullptr, PlayerState::GROUNDED},
        StanceCase{"running",
                   {"KeyW", "ShiftLeft"},
                   nullptr,
                   PlayerState::RUNNING | PlayerState::GROUNDED},
        StanceCase{"crouching", {"KeyC"}, nullptr, PlayerState::CROUCHING | PlayerState::GROUNDED},
        StanceCase{"hurt_and_tired",
                   {},
                   [](game::Player& p, World&) {
                       p.fatigue = 60.0f;
                       p.hurt(10);
                   },
                   PlayerState::GROUNDED},
        StanceCase{"dead",
                   {},
                   [](game::Player& p, World&) { p.hurt(150); },
                   PlayerState::GROUNDED | PlayerState::DEAD},
        StanceCase{"falling",
                   {},
                   [](game::Player& p, World& w) {
                       // The 10 steps after this are a sixth of a second, too short to fall 4 m,
                       // so no bit is set.
                       p.teleport({1, 4, 2});
                       w.step(10);
                   },
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerState, stance_bits_round_trip_and_others_are_ignored) {
    // Covers the 16 mixes of the four bits, with the four bits above them set as noise. For f = 5
    // the input is 0xF5 and 5 must come back.
    for (uint32_t f = 0; f < 16; ++f) {
        PlayerState s;
        s.from_flags(f | 0xF0u);
        EXPECT_EQ(s.flags(), f);
    }
}

TEST(PlayerState, missing_and_wrongly_typed_keys_take_defaults_with_one_warning_each) {
    const char* keys[] = {"position", "yaw",    "pitch",   "hp",        "fatigue",
                          "drink_t",  "hurt_t", "dead",    "crouching", "running",
                          "grounded", "hspeed", "velocity"};
    // Several fields get values unlike the defaults, so that a kept value and a default cannot be
    // mistaken for each other.
    PlayerState set;
    set.pos = {1, 2, 3};
    set.yaw = 0.25f;
    set.hp = 40.0f;
    set.dead = set.running = true;
    set.vel = {0, -2, 0};
    struct Case {
        const char* name;
        json in;
        std::vector<std::string> bad;
    };
    json wrong = set.to_json();
    // Each change is a different kind of wrong: two numbers for three, a string inside a vector, a
    // string for a number, 1 for a bool, a double beyond float's range of about 3.4e38, and NaN.
    // One bad part spoils its whole key; the keys left alone must keep their values.
    wrong["position"] = json::array({1, 2});
    wrong["velocity"] = json::array({1, "2", 3});
    wrong["yaw"] = "0.25";
    wrong["dead"] = 1;
    wrong["hp"] = 1e300;  // no float
    wrong["hspeed"] = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"whole", set.to_json(), {}},
        {"empty", json::object(), {std::begin(keys), std::end(keys)}},
        {"wrong", wrong, {"position", "velocity", "yaw", "dead", "hp", "hspeed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        const json got = PlayerState::from_json(c.in).to_json();
        for (const char* key : keys) {
            const bool bad = std::find(c.bad.begin(), c.bad.end(), key) != c.bad.end();
            // The key is searched with its quotes, so it cannot match inside a longer word. A good
            // key must cause no warning.
            EXPECT_EQ(log.count(std::string("'") + key + "'"), bad ? 1 : 0) << key;
            EXPECT_EQ(got[key], bad ? PlayerState{}.to_json()[key] : set.to_json()[key]) << key;
        }
    }
    engine::LogCapture log;
    // Input that is no object gives one general warning and a record of defaults.
    EXPECT_EQ(PlayerState::from_json(json("player")), PlayerState{});
    EXPECT_EQ(log.count("no record"), 1);
}

}  // namespace
