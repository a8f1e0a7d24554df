/*
 * Tests the lift's state machine of idle, open, closing, moving and opening, first alone and then
 * in the generated world. The lone lift has no nodes, and its tests make it from a small record,
 * queue floors and step a fixed clock while sounds and a lamp record the side effects. Random
 * halts are switched off or forced through stuck_chance, which has to be set after the lift is
 * made. The last test uses a full world with physics to show that a player and a box are carried
 * along.
 */
#include "game/objects/elevator.h"

#include <gtest/gtest.h>

#include "engine/render/render_world.h"

#include <memory>
#include <set>
#include <string>

#include "../objects/fixture_world.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/scene/scene_tree.h"
#include "game/core/game.h"
#include "game/objects/fixtures.h"
#include "game/world/lamp_pool.h"

namespace {

using engine::json;
using game::Elevator;
using game::L;
using game::LiftState;

constexpr double H = 1.0 / 60.0;

// The lift's machine on its own: a record without nodes, the hub with a tree for its
// delayed sounds, a lamp for its flicker.
class Lift : public ::testing::Test {
protected:
    void SetUp() override {
        lamps = tree.root()->make_child<game::LampPool>(render_world, nullptr, nullptr);
        game.set(game::Slot::lamps, lamps);
        // The only lamp gets index 0, which the base record's "lamp" entry refers to.
        lamps->add_lamp({{"pos", {0, 0, 0}}});
        env.game = &game;
        env.audio = &sounds;
        env.rng = &rng;
    }
    // Builds a fresh lift in place of the last one, so values set on the old one, such as
    // stuck_chance, are lost. The given record overrides the base key by key at the top level
    // only: a nested object is replaced whole, not merged.
    void make(json rec = json::object()) {
        json base = {{"y", 0.0},
                     {"floor", 1},
                     {"target", 1},
                     {"state", "open"},
                     {"door", 1.0},
                     {"timer", 3.5},
                     {"lamp", {{"lamp", 0}}},
                     {"cabin", nullptr},
                     {"cabinDoor", nullptr},
                     {"body", nullptr},
                     {"doorBody", nullptr},
                     {"landing", json::array()}};
        for (auto& [k, v] : rec.items()) base[k] = v;
        lift = std::make_unique<Elevator>();
        lift->setup("fx1", base, env);
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the update, so a sound played in this step carries the new
            // time; the tree's frame comes last and lets delayed sounds fall due.
            game.time += H;
            lift->update(H);
            tree.frame(H);
        }
    }
    // Steps until the state changes (at most `limit` seconds); the seconds it took.
    double until_state_leaves(LiftState s, double limit = 30.0) {
        // The result is a whole number of steps, so callers allow an error of 2 * H. If the state
        // never changes it comes back at about the limit, which fails their check.
        double t = 0.0;
        while (lift->state == s && t < limit) {
            step();
            t += H;
        }
        return t;
    }
    // Runs until the queue is served; the floors where the cabin arrived, in order.
    std::vector<int> arrivals(double limit = 200.0) {
        std::vector<int> out;
        LiftState last = lift->state;
        // An empty queue alone isn't the end: a floor leaves the queue when its trip starts, so
        // the cabin must also have come to rest with its doors open.
        for (double t = 0; t < limit && !(lift->queue.empty() && lift->state == LiftState::open &&
                                          last == LiftState::open);
             t += H) {
            step();
            // Only the change from moving to opening is an arrival; doors reopened at the cabin's
            // own floor are not counted.
            if (last == LiftState::moving && lift->state == LiftState::opening)
                out.push_back(lift->floor_n);
            last = lift->state;
        }
        return out;
    }

    engine::render::RenderWorld render_world;  // outlives the tree's lamps
    engine::SceneTree tree;
    game::Game game{&tree, nullptr};
    fixtures_test::Sounds sounds{&game};
    // A fixed seed makes each run draw the same numbers.
    engine::Rng rng{3};
    game::LampPool* lamps = nullptr;
    game::FixtureEnv env;
    std::unique_ptr<Elevator> lift;
};

TEST_F(Lift, requests_are_served_in_the_order_made_not_by_direction) {
    make();
    lift->stuck_chance = 0.0;
    // Travel by direction would serve 2, 8, 9 instead, so this order tells the two schemes apart.
    for (int n : {9, 2, 8, 9, 2}) lift->request(n);  // repeats of queued floors are dropped
    EXPECT_EQ(lift->queue, (std::vector<int>{9, 2, 8}));
    EXPECT_EQ(arrivals(), (std::vector<int>{9, 2, 8}));
    EXPECT_FLOAT_EQ(lift->y, L::floor_y(8));
}

TEST_F(Lift, a_trip_ignores_its_own_target_and_queues_the_floor_just_left) {
    make();
    lift->stuck_chance = 0.0;
    lift->request(4, true);
    until_state_leaves(LiftState::open);
    until_state_leaves(LiftState::closing);
    ASSERT_EQ(lift->state, LiftState::moving);
    // The cabin is already on its way to 4, so this call adds nothing. Floor 1 is queued although
    // the cabin has barely left it, because it can't be served without coming back.
    lift->request(4, true);
    lift->request(1, true);
    EXPECT_EQ(lift->queue, (std::vector<int>{1}));
    EXPECT_EQ(arrivals(), (std::vector<int>{4, 1}));
}

TEST_F(Lift, doors_travel_and_waits_take_their_times) {
    make();
    lift->stuck_chance = 0.0;
    lift->request(2);
    // The call cuts the remaining wait from 3.5 s to the short one.
    EXPECT_FLOAT_EQ(lift->timer, Elevator::HURRY_WAIT);  // an open cabin closes soon after a call
    EXPECT_NEAR(until_state_leaves(LiftState::open), 0.4, 2 * H);
    EXPECT_EQ(sounds.count("elev/doors"), 1);
    // The doors run from 1 to 0 at 1.4 per second, about 0.71 s.
    EXPECT_NEAR(until_state_leaves(LiftState::closing), 1.0 / 1.4, 2 * H);
    EXPECT_EQ(sounds.count("elevCreak"), 1);
    // One storey is 3.0 high and the cabin moves at 1.4 per second, so the trip takes about 2.14
    // s.
    EXPECT_NEAR(until_state_leaves(LiftState::moving), 3.0 / 1.4, 2 * H);
    EXPECT_EQ(sounds.count("elevatorDing"), 1);
    ASSERT_NE(sounds.last("elevCreak"), nullptr);
    // The creak is ended by a further play under the same name with "stop" set, so the last entry
    // is the stop and not the start.
    EXPECT_TRUE(engine::js::boolean(sounds.last("elevCreak")->opts, "stop"));
    EXPECT_NEAR(until_state_leaves(LiftState::opening), 1.0 / 1.4, 2 * H);
    // The delayed sound falls within the 0.71 s of opening, so it is already recorded when the
    // doors stand open.
    EXPECT_EQ(sounds.count("elev/doors"), 2);  // the arrival's, 0.6 s after the ding
    EXPECT_FLOAT_EQ(lift->timer, Elevator::OPEN_WAIT);
    // With nothing queued the cabin stays open for good.
    step(int(60 / H));
    EXPECT_EQ(lift->state, LiftState::open);
    EXPECT_FLOAT_EQ(lift->door, 1.0f);
}

TEST_F(Lift, a_call_at_its_own_floor_reopens_shut_doors_with_one_sound) {
    make({{"state", "idle"}, {"door", 0.0}, {"floor", 3}, {"y", 6.0}, {"target", 3}});
    lift->request(5);
    step(120);
    EXPECT_EQ(lift->state, LiftState::idle);  // idle waits for a call at its own floor
    EXPECT_EQ(sounds.count("elev/doors"), 0);
    lift->request(3);
    // The call acts at once, without waiting for an update.
    EXPECT_EQ(lift->state, LiftState::opening);
    EXPECT_EQ(sounds.count("elev/doors"), 1);
    step(5);
    lift->request(3);  // already opening: no second sound
    EXPECT_EQ(sounds.count("elev/doors"), 1);
    until_state_leaves(LiftState::opening);
    EXPECT_EQ(lift->state, LiftState::open);
}

TEST_F(Lift, only_trips_of_two_floors_or_more_stop_halfway_for_four_seconds) {
    make();
    // A chance of 1 makes every trip that may halt do so, which shows that the one-storey trip is
    // exempt.
    lift->stuck_chance = 1.0;
    lift->request(2);
    EXPECT_EQ(arrivals(), (std::vector<int>{2}));
    EXPECT_EQ(sounds.count("impact"), 0);

    lift->request(4);
    until_state_leaves(LiftState::open);
    until_state_leaves(LiftState::closing);
    ASSERT_TRUE(lift->stuck_at.has_value());
    // Floors 2 and 4 lie at 3 and 9, so the halt is due at 6.
    EXPECT_FLOAT_EQ(*lift->stuck_at, (L::floor_y(2) + L::floor_y(4)) / 2);
    while (lift->stuck <= 0.0f) step();
    // The cabin moves in whole steps and may pass the halfway point by up to one step of travel.
    EXPECT_NEAR(lift->y, 6.0f, Elevator::SPEED * H + 1e-4f);
    EXPECT_EQ(sounds.count("impact"), 1);
    EXPECT_DOUBLE_EQ(lamps->get_lamp(0)->flicker, 1.0);
    const float held_at = lift->y;
    double stopped = 0;
    while (lift->stuck > 0.0f) {
        step();
        stopped += H;
        // The height must stay put during the halt, not creep on.
        EXPECT_FLOAT_EQ(lift->y, held_at);
    }
    EXPECT_NEAR(stopped, Elevator::STUCK_TIME, 2 * H);
    EXPECT_DOUBLE_EQ(lamps->get_lamp(0)->flicker, 0.0);
    // One impact for the halt and one for the release; the trip then goes on to its own floor, so
    // the halt must not drop the target.
    EXPECT_EQ(sounds.count("impact"), 2);
    EXPECT_EQ(arrivals(), (std::vector<int>{4}));
}

TEST_F(Lift, the_cabin_box_holds_points_strictly_inside_and_a_little_in_front_of_the_door) {
    // The box moves with the cabin: at height 6.0 it spans 5.7 to 8.3 with both ends left out, and
    // a point at 0.5 is outside although it lies in the same shaft. At the front it reaches
    // between 0.04 and 0.06 past z1.
    make({{"y", 6.0}, {"floor", 3}});
    const auto& e = L::ELEV;
    const float cx = Elevator::CX, cz = Elevator::CZ;
    struct Case {
        glm::vec3 p;
        bool in;
    } cases[] = {
        {{cx, 6.0f, cz}, true},
        {{cx, 5.71f, cz}, true},
        {{cx, 5.7f, cz}, false},
        {{cx, 8.29f, cz}, true},
        {{cx, 8.3f, cz}, false},
        {{e.x0, 6.5f, cz}, false},
        {{e.x1 - 0.01f, 6.5f, cz}, true},
        {{cx, 6.5f, e.z1 + 0.04f}, true},
        {{cx, 6.5f, e.z1 + 0.06f}, false},
        {{cx, 6.5f, e.z0}, false},
        {{cx, 0.5f, cz}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lift->contains(c.p), c.in) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST_F(Lift, bound_buttons_show_their_floor_and_call_the_cabin) {
    make();
    std::vector<std::unique_ptr<game::Fixture>> buttons;
    std::vector<std::string> calls, cabin;
    for (int i = 0; i < 18; ++i) {
        // The ids run from fx79 to fx96: the first nine are the landings' call buttons, the other
        // nine the cabin's.
        std::string id = "fx" + std::to_string(79 + i);
        buttons.push_back(game::make_fixture("Button"));
        buttons.back()->setup(id, json::object(), env);
        game.add_fixture(*buttons.back());
        (i < 9 ? calls : cabin).push_back(id);
    }
    calls.push_back("fx999");  // no such button: skipped
    // A button's place in its list sets its floor: fx85 is seventh among the calls, so floor 7,
    // and fx89 is second in the cabin, so floor 2. The buttons must be in the hub by now, as they
    // are looked up by id.
    lift->bind_buttons(game, calls, cabin);
    EXPECT_EQ(game.fixture("fx80")->get_prompt()[0].t, "prompt.callElevator");
    EXPECT_EQ(game.fixture("fx93")->get_prompt()[0].t, "prompt.floorButton");
    game.fixture("fx85")->interact("use");  // the call button of floor 7
    game.fixture("fx89")->interact("use");  // the cabin's button 2
    EXPECT_EQ(lift->queue, (std::vector<int>{7, 2}));
    ASSERT_NE(sounds.last("elev/button"), nullptr);
    EXPECT_EQ(engine::js::arr(sounds.last("elev/button")->opts, "pos").size(), 3u);  // at the cabin
}

TEST_F(Lift, states_read_back_by_their_names_and_an_unknown_one_warns) {
    const LiftState all[] = {LiftState::idle, LiftState::open, LiftState::closing,
                             LiftState::moving, LiftState::opening};
    std::set<std::string> names;
    for (LiftState s : all) {
        names.insert(game::to_string(s));
        // With idle as the fallback, a name that isn't recognised would still pass for idle
        // itself; the is_lift_state check below covers that case.
        EXPECT_EQ(game::from_string(game::to_string(s), LiftState::idle, "t"), s)
            << game::to_string(s);
        EXPECT_TRUE(game::is_lift_state(game::to_string(s)));
    }
    // The set drops duplicates, so a full size proves that no two states share a name.
    EXPECT_EQ(names.size(), std::size(all));

    engine::LogCapture log;
    EXPECT_EQ(game::from_string("ajar", LiftState::closing, "fx2"), LiftState::closing);
    EXPECT_TRUE(log.contains("fx2: unknown state \"ajar\", closing instead")) << log.text();
    EXPECT_FALSE(game::is_lift_state("ajar"));
    EXPECT_FALSE(game::is_lift_state(""));

    // From data: the record's state, or an open cabin; the dump names it.
    make({{"state", "ajar"}});
    EXPECT_EQ(lift->state, LiftState::open);
    EXPECT_TRUE(log.contains("fx1 (Elevator): unknown state \"ajar\", open instead"));
    make({{"state", "closing"}});
    EXPECT_EQ(lift->state_json()["state"], "closing");
    EXPECT_EQ(lift->net_state()[1], "closing");
}

TEST_F(Lift, a_client_applies_the_hosts_state_and_ignores_a_malformed_one) {
    make();
    // One message is too short and the next has text for the height; either must be dropped whole,
    // so the state stays open.
    lift->apply_net_state(json::array({1, 2}));
    lift->apply_net_state(json::array({"x", "moving", 0, 1, 3, json::array(), 0, 0}));
    EXPECT_EQ(lift->state, LiftState::open);
    // The order is height, state, door, floor, target, queue and two more numbers. Floor 99
    // doesn't exist and is dropped from the queue, while the valid 2 stays.
    lift->apply_net_state(json::array({3.3, "moving", 0.0, 1, 4, json::array({2, 99}), 0.0, 0.0}));
    EXPECT_EQ(lift->state, LiftState::moving);
    EXPECT_FLOAT_EQ(lift->y, 3.3f);
    EXPECT_EQ(lift->target, 4);
    EXPECT_EQ(lift->queue, (std::vector<int>{2}));
    EXPECT_FLOAT_EQ(lift->door, 0.0f);
    lift->apply_net_state(json::array({3.35, "moving", 0.1, 1, 4, json::array(), 0.0, 0.0}));
    EXPECT_FLOAT_EQ(lift->y, 3.3f);  // small differences are the client's own motion
    EXPECT_FLOAT_EQ(lift->door, 0.0f);
    // The client sees the arrival only as a change from moving to opening, and must play the ding
    // itself on that change.
    lift->apply_net_state(json::array({9.0, "opening", 0.2, 4, 4, json::array(), 0.0, 0.0}));
    EXPECT_EQ(sounds.count("elevatorDing"), 1);
    EXPECT_EQ(lift->floor_n, 4);
}

// The cabin of the generated world carries the player and a box up to the flat's storey.
class LiftRide : public fixtures_test::OnWorld {};

TEST_F(LiftRide, the_player_and_a_box_in_the_cabin_rise_with_it_to_the_flats_storey) {
    auto* lift = w->build<Elevator>("fx1");
    ASSERT_NE(lift, nullptr);
    w->game->set(game::Slot::elevator, lift);
    lift->stuck_chance = 0.0;
    game::Player& p = w->spawn({Elevator::CX - 0.2f, 0.05f, Elevator::CZ - 0.4f}, 0.0f);
    game::Prop* box =
        game::Prop::spawn(w->props, "box_hall1", {Elevator::CX + 0.25f, 0.4f, Elevator::CZ + 0.2f});
    ASSERT_NE(box, nullptr);
    // Both must come to rest first, so that the box's height is measured from the cabin floor and
    // not in mid-fall.
    w->run(1.0);  // settled on the cabin floor
    const float box_rest = box->pos().y;
    ASSERT_LT(box_rest, 0.6f);
    ASSERT_TRUE(lift->contains(p.pos));

    lift->request(3, true);
    float worst = 0.0f;
    // The floor is tested along with the state because the lift starts open at floor 1, and the
    // state alone would end the loop at once. The 15 s cap leads to the assertion below if the
    // lift never arrives.
    for (int i = 0; i < int(15.0 / fixtures_test::FixtureWorld::H) &&
                    !(lift->floor_n == 3 && lift->state == LiftState::open);
         ++i) {
        w->tick();
        // Keeps the largest gap between the player and the cabin floor during travel, so a brief
        // drop or lag shows even if the end position is right.
        if (lift->state == LiftState::moving) worst = std::max(worst, std::abs(p.pos.y - lift->y));
    }
    ASSERT_EQ(lift->floor_n, 3);
    EXPECT_LT(worst, 0.1f);
    w->run(0.5);
    EXPECT_NEAR(p.pos.y, L::APT_Y, 0.06f);
    // The box started on a cabin at height 0, so it should end at its old rest height plus the
    // storey's.
    EXPECT_NEAR(box->pos().y, box_rest + L::APT_Y, 0.1f);
    EXPECT_TRUE(lift->contains(p.pos));
    EXPECT_TRUE(lift->contains(box->pos()));
}

}  // namespace
