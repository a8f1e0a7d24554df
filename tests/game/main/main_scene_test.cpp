/*
 * Boots the whole game headless on a small test world and checks how its main scene builds, steps,
 * pauses, restarts and fails to start. Each test makes a GameRun, which lays out a throwaway game
 * folder and constructs the app; the test then calls init(), runs frames by hand and reads the
 * results back through the Game object. Scene and fixtures are looked up only after init() has
 * succeeded. The gap between construction and init() lets a test damage the folder first.
 */
#include "game/main/main_scene.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/audio/audio.h"
#include "game/core/game.h"
#include "game/main/game_app.h"
#include "game/objects/fixtures.h"
#include "game/world/lamp_pool.h"
#include "support/image_compare.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

// A game folder with the built game's assets and data, the fixtures, colliders and props
// of a small test world laid over them.
fs::path make_game_dir() {
    fs::path dir = test_support::temp_dir("main");
    fs::path game = dir / "game";
    fs::create_directories(game);
    // The assets are linked to spare a copy, but the data is copied: the overlay below and one of
    // the tests change files in it, and through a link they would change the built game itself.
    fs::create_directory_symlink(fs::path(VALMORA_GAME_DIR) / "assets", game / "assets");
    fs::copy(fs::path(VALMORA_GAME_DIR) / "data", game / "data", fs::copy_options::recursive);
    // Without overwrite_existing the copy would throw on the first file that both folders hold.
    // Built files with no counterpart in the small world stay as they are.
    fs::copy(fs::path(VALMORA_SOURCE_DIR) / "tests/game/fixtures/small_world/data", game / "data",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dir;
}

// Owns one game folder and the app running on it. dir is declared before app because the
// constructor body needs the finished folder for its arguments.
struct GameRun {
    fs::path dir = make_game_dir();
    std::unique_ptr<GameApp> app;
    explicit GameRun(std::vector<std::string> extra = {}) {
        // A fatal assertion returns from its function and cannot be used in a constructor, so this
        // only records the failure and goes on.
        if (!fs::exists(fs::path(VALMORA_GAME_DIR) / "assets/world/world.baked.glb"))
            ADD_FAILURE() << "no built game folder at " << VALMORA_GAME_DIR;
        std::vector<std::string> args{"--headless", "--seed=7",
                                      "--user-dir=" + (dir / "user").string(),
                                      "--data-dir=" + (dir / "game").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        app = std::make_unique<GameApp>(engine::Args(args));
    }
    ~GameRun() {
        // Members die after the destructor's body, so without this reset the folder would be
        // deleted under a living app.
        app.reset();
        // remove_all deletes the assets link itself and does not follow it, so the built assets
        // survive.
        fs::remove_all(dir);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) app->app().run_frame();
    }
    Game& game() { return *app->game(); }
};

}  // namespace

TEST(MainScene, fixtures_build_in_id_order_with_the_fridge_last_and_unknown_classes_warned) {
    // Capture starts before init(), as the warnings come while the fixtures are built.
    engine::LogCapture log;
    GameRun run;
    ASSERT_TRUE(run.app->init());
    Main* m = run.app->main_scene();
    ASSERT_NE(m, nullptr);
    std::vector<std::string> ids;
    for (Fixture* f : m->fix_list()) ids.push_back(f->id);
    // The order is by number, not by text, which would put fx10 before fx3. fx2 is the fridge and
    // stands last in spite of the lowest number.
    EXPECT_EQ(ids, (std::vector<std::string>{"fx3", "fx10", "fx25", "fx50", "fx71", "fx79", "fx88",
                                             "fx2"}));
    EXPECT_EQ(log.count("Нет класса фикстуры Sofa"), 1);
    EXPECT_FALSE(log.contains("Truck"));
    // The fridge found its door although the door's id is higher.
    auto* fridge = dynamic_cast<Fridge*>(run.game().fixture("fx2"));
    ASSERT_NE(fridge, nullptr);
    EXPECT_EQ(fridge->door, run.game().fixture("fx25"));
    EXPECT_EQ(run.game().get<engine::Object>(Slot::elevator), run.game().fixture("fx10"));
}

TEST(MainScene, world_keys_resolve_to_fixtures) {
    GameRun run;
    ASSERT_TRUE(run.app->init());
    auto& w = run.game().world;
    EXPECT_EQ(w["aptDoor"].as_object(), run.game().fixture("fx25"));
    // Checked first, so that the null below is known to belong to a stored key and not to an
    // absent one.
    ASSERT_TRUE(w.count("missing"));
    EXPECT_EQ(w["missing"].as_object(), nullptr);
    EXPECT_TRUE(w["empty"].as_json().is_array());
    EXPECT_TRUE(w["empty"].as_json().empty());
    auto pair = w["pair"].as_objects();
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(pair[0], run.game().fixture("fx3"));
    EXPECT_EQ(pair[1], run.game().fixture("fx25"));
    // A plain value stays JSON; it is not taken for a fixture id.
    EXPECT_EQ(w["note"].as_json(), engine::json(5));
    EXPECT_EQ(run.game().order.color, "sky");
}

TEST(MainScene, lamp_switch_flips_every_street_lamp_together) {
    GameRun run;
    ASSERT_TRUE(run.app->init());
    auto* lamps = run.game().get<LampPool>(Slot::lamps);
    auto* sw = dynamic_cast<FxButton*>(run.game().fixture("fx3"));
    ASSERT_TRUE(lamps && sw);
    ASSERT_EQ(sw->get_prompt().size(), 1u);
    sw->interact("use");
    EXPECT_TRUE(lamps->get_lamp(0)->on);
    EXPECT_TRUE(lamps->get_lamp(1)->on);
    EXPECT_TRUE(lamps->get_lamp(2)->on);  // not a street lamp: untouched
    // The second press tells flipping from switching on: lamps 0 and 1 go dark again, while lamp 2
    // would go dark with them if the button reached every lamp.
    sw->interact("use");
    EXPECT_FALSE(lamps->get_lamp(0)->on);
    EXPECT_FALSE(lamps->get_lamp(1)->on);
    EXPECT_TRUE(lamps->get_lamp(2)->on);
}

TEST(MainScene, menu_state_steps_the_clock_and_autostart_plays) {
    {
        // The scope ends this run, folder included, before the autostart run is built.
        GameRun run;
        ASSERT_TRUE(run.app->init());
        // 62 frames less the two of start-up leave 60 steps of 1/60 s, so the clock reads 1.0 up
        // to rounding.
        run.frames(62);
        EXPECT_EQ(run.game().state, game::GameState::menu);
        EXPECT_NEAR(run.game().time, 60 / 60.0, 1e-9);  // two steps of start-up, then the clock
    }
    {
        GameRun run({"--autostart", "--noprologue"});
        ASSERT_TRUE(run.app->init());
        run.frames(3);
        EXPECT_EQ(run.game().state, game::GameState::playing);
        EXPECT_TRUE(run.app->main_scene()->started);
    }
}

TEST(MainScene, pause_freezes_the_clock_and_after_timers_but_not_the_audio_clock) {
    GameRun run({"--autostart", "--noprologue"});
    ASSERT_TRUE(run.app->init());
    run.frames(5);
    Main* m = run.app->main_scene();
    int fired = 0;
    run.game().after(m, 0.1, [&] { ++fired; });
    double t0 = run.game().time, a0 = run.app->audio()->now();
    m->pause(true);
    EXPECT_EQ(run.game().state, game::GameState::paused);
    // 30 frames are half a second, well past the 0.1 s timer, so it would have fired if pausing
    // did not hold it.
    run.frames(30);
    EXPECT_EQ(run.game().time, t0);
    EXPECT_EQ(fired, 0);
    EXPECT_GT(run.app->audio()->now(), a0);
    m->pause(false);
    // 10 frames are about 0.17 s, enough for the 0.1 s timer to run out once.
    run.frames(10);
    EXPECT_GT(run.game().time, t0);
    EXPECT_EQ(fired, 1);
}

TEST(MainScene, restart_clears_the_day_and_keeps_the_services) {
    GameRun run({"--autostart", "--noprologue"});
    ASSERT_TRUE(run.app->init());
    run.frames(10);
    // This reference is used across the restart, so the Game object has to outlive the scene; only
    // what the old day left on it goes.
    Game& g = run.game();
    Main* first = run.app->main_scene();
    engine::WeakRef<Main> old(first);
    int old_listener = 0;
    g.on(first, "ping", [&](const EventData&) { ++old_listener; });
    g.add_ticker(first, [](double) { return true; });
    g.stats.add("broken", 3);
    Audio* audio = run.app->audio();
    first->restart();
    run.frames(1);
    EXPECT_EQ(g.stats.get("broken"), 0);
    EXPECT_EQ(g.ticker_count(), 0u);
    run.frames(4);
    Main* second = run.app->main_scene();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(old.get(), nullptr);  // the first scene is gone (its memory may be reused)
    EXPECT_EQ(run.app->audio(), audio);
    g.emit_event("ping");
    EXPECT_EQ(old_listener, 0);
    EXPECT_EQ(g.state, game::GameState::playing);  // --autostart starts every new scene
    // The same eight as in the first build: the old fixtures are neither kept beside the new ones
    // nor lost.
    EXPECT_EQ(second->fix_list().size(), 8u);
    EXPECT_EQ(g.fixture("fx25"), g.world["aptDoor"].as_object());
}

TEST(MainScene, a_missing_required_file_stops_with_its_name) {
    GameRun run;
    // Only the temporary copy loses the file. It must go before init(), which is the call expected
    // to fail.
    fs::remove(run.dir / "game/data/spawned_props.json");
    engine::LogCapture log;
    EXPECT_FALSE(run.app->init());
    EXPECT_EQ(run.app->app().exit_code(), 1);
    EXPECT_TRUE(log.contains("data/spawned_props.json"));
}

TEST(MainScene, the_fixed_step_runs_in_its_order_also_in_the_menu) {
    GameRun run;
    ASSERT_TRUE(run.app->init());
    run.frames(3);
    // Capture begins after the start-up frames, so the line must come from the single menu frame
    // below.
    engine::LogCapture log;
    run.frames(1);
    EXPECT_TRUE(
        log.contains("step [menu]: clock, elevator, fixtures, player, shards, fire, water, paint, "
                     "rules, client, town, "
                     "tickers"))
        << log.text();
}
