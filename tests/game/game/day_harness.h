#pragma once
// The day's rules on a fake world with a test clock: the hub, the offline gateway, the real
// text tables, a seeded source, and a manager in a scene tree. `step` does what the main
// scene's fixed step and frame do for these parts: the clock, the manager, the client, the
// hub's timers, and the HUD's task card every 0.3 s while the day runs.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/io/files.h"
#include "engine/scene/scene_tree.h"
#include "fake_day_world.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/game/game_manager.h"
#include "game/net/net.h"

namespace fakes {

class DayHarness {
public:
    static constexpr double H = 1.0 / 60.0;

    explicit DayHarness(const std::filesystem::path& game_dir, uint64_t seed = 7)
        : files(game_dir, std::filesystem::temp_directory_path()),
          rng(seed),
          i18n(files, true, rng),
          game(&tree, &i18n),
          net(game) {
        net.attach_audio(&sound);
        game.set(game::Slot::hud, &world);
        make_manager();
    }

    // A new manager in place of the old one (a restart of the scene).
    void make_manager() {
        if (mgr) mgr->queue_free();
        tree.frame(0.0);
        mgr = tree.root()->add_child(std::make_unique<game::GameManager>(
            game::DayServices{game, net, i18n, rng, &sound}, world));
        game.set(game::Slot::game, mgr);
        _card_t = 0.0;
    }

    void step(double dt = H) {
        game.time += dt;
        mgr->update(dt);
        world.step_customer(dt);
        game.run_tickers(dt);
        tree.frame(dt);
        _card_t += dt;
        if (card && _card_t >= 0.3 && mgr->started() && !world.prologue_running) {
            _card_t = 0.0;
            mgr->task_view();
            mgr->estimate();
        }
    }
    // Steps until `secs` more have passed (or `until` holds).
    template <class F>
    bool run_until(double secs, F until) {
        const int n = int(secs / H + 0.5);
        for (int i = 0; i < n; ++i) {
            step();
            if (until()) return true;
        }
        return false;
    }
    void run(double secs) {
        run_until(secs, [] { return false; });
    }

    engine::SceneTree tree;  // first: the manager it holds goes last
    engine::Files files;
    engine::Rng rng;
    game::I18n i18n;
    game::Game game;
    game::Net net;
    RecordingSound sound;
    FakeDayWorld world;
    game::GameManager* mgr = nullptr;
    bool card = true;

private:
    double _card_t = 0.0;
};

}  // namespace fakes
