// The railing's landing point, the neighbours' knock, and records with keys missing.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "fixture_world.h"
#include "game/objects/elevator.h"
#include "game/objects/locked_door.h"
#include "game/objects/railing.h"
#include "game/objects/sash_window.h"

namespace {

using fixtures_test::OnWorld;

// Adds nothing to OnWorld but a suite name; gtest builds a new instance, and so a new w, for each
// test.
class ClimbAndKnock : public OnWorld {};

TEST_F(ClimbAndKnock, the_railing_lands_the_climber_beyond_it_and_never_past_its_ends) {
    auto* r = w->build<game::Railing>("fx23");
    ASSERT_NE(r, nullptr);
    const engine::json& o = engine::js::obj(w->record("fx23"), "o");
    // The expected point is worked out from the fixture's own record, so the test follows the data
    // if the railing is moved or resized.
    const float x0 = engine::js::numf(o, "x0"), x1 = engine::js::numf(o, "x1");
    const float top = engine::js::numf(o, "y") + engine::js::numf(o, "h") + 0.2f;
    const float z = engine::js::numf(o, "z") + 0.7f;
    // The landing x follows the climber but is held 0.4 inside each end: standing at x1 - 0.2 or
    // x1 + 5 both land at x1 - 0.4, while the middle is left as it is.
    struct Case {
        float stand_x, land_x;
    } cases[] = {{x0 - 3.0f, x0 + 0.4f},
                 {x0 + 0.1f, x0 + 0.4f},
                 {(x0 + x1) / 2, (x0 + x1) / 2},
                 {x1 - 0.2f, x1 - 0.4f},
                 {x1 + 5.0f, x1 - 0.4f}};
    for (const Case& c : cases) {
        glm::vec3 p = r->landing(c.stand_x);
        EXPECT_NEAR(p.x, c.land_x, 1e-4f) << c.stand_x;
        EXPECT_NEAR(p.y, top, 1e-4f);
        EXPECT_NEAR(p.z, z, 1e-4f);
    }
    EXPECT_EQ(r->get_prompt()[0].k, "Space");
    EXPECT_FALSE(r->interact("use"));

    game::Player& pl = w->spawn({x1 - 0.1f, 6.05f, z - 1.5f}, 0.0f);
    ASSERT_TRUE(r->interact("climb"));
    // The player stood at x1 - 0.1, yet landing(x1) is the same point because both are held to x1
    // - 0.4. The climb places the player at once, with no time run in between.
    EXPECT_NEAR(glm::distance(pl.pos, r->landing(x1)), 0.0f, 1e-4f);
}

TEST_F(ClimbAndKnock, a_knock_sounds_twice_and_the_neighbour_answers_later) {
    auto* door = w->build<game::LockedDoor>("fx105");
    ASSERT_NE(door, nullptr);
    ASSERT_FALSE(door->joke_key().empty());
    EXPECT_EQ(door->get_prompt()[0].t, "prompt.knock");
    ASSERT_TRUE(door->interact("use"));
    EXPECT_EQ(w->sounds.count("impact"), 1);
    EXPECT_EQ(engine::js::str(w->sounds.last("impact")->opts, "material"), "wood");
    w->run(0.1);
    // The first knock sounds at once, the second falls between 0.1 and 0.25 s, and the answer
    // comes after that, by 0.75 s.
    EXPECT_EQ(w->sounds.count("impact"), 1);
    w->run(0.15);
    EXPECT_EQ(w->sounds.count("impact"), 2);
    EXPECT_TRUE(w->hud.says.empty());
    w->run(0.5);
    ASSERT_EQ(w->hud.says.size(), 1u);
    EXPECT_EQ(w->hud.says[0], door->joke_key());  // no text service: the key itself

    EXPECT_FALSE(door->interact("climb"));
    door->on_hit(3.0, {0, 0, 1}, {0, 1, 0}, "kick");
    // A blow to the door sounds of metal, unlike the wooden knock.
    EXPECT_EQ(engine::js::str(w->sounds.last("impact")->opts, "material"), "metal");
}

// Every kind takes a record with keys missing, or no record at all, without failing, and
// names the fixture in its warning.
TEST_F(ClimbAndKnock, records_with_keys_missing_take_defaults_with_a_warning_naming_the_fixture) {
    const char* ids[] = {"fx1",  "fx2",  "fx3",  "fx4",  "fx11", "fx20", "fx23",
                         "fx30", "fx40", "fx42", "fx55", "fx65", "fx105"};
    // The three records are an empty one, one with values of the wrong type, and one with a short
    // array, an unknown state and an out-of-place number.
    const engine::json bad[] = {
        engine::json::object(), engine::json{{"o", "nonsense"}, {"sashes", 5}},
        engine::json{{"landing", {1, 2}}, {"state", "dancing"}, {"lamp", {{"lamp", 999}}}}};
    for (const char* id : ids)
        for (const engine::json& rec : bad) {
            // A new capture for each build keeps a warning from an earlier record from passing
            // this check.
            engine::LogCapture log;
            game::Fixture* f = w->build<game::Fixture>(id, rec);
            ASSERT_NE(f, nullptr) << id;
            EXPECT_TRUE(log.contains(id)) << id << " " << rec.dump();
            // The results are ignored: these calls only have to run on a fixture built from
            // defaults.
            f->get_prompt();
            f->interact("use");
            f->interact("climb");
            f->on_hit(50.0, {0, 0, 1}, {0, 0, 0}, "kick");
            f->on_contact_force(1e5, nullptr);
            w->run(0.2);
            // The id is freed so the next record can be built under it.
            w->game->remove_fixture(id);
        }
    auto* lift = dynamic_cast<game::Elevator*>(w->game->fixture("fx1"));
    // Removed fixtures are no longer found, and dynamic_cast of a null pointer gives null.
    EXPECT_EQ(lift, nullptr);
}

}  // namespace
