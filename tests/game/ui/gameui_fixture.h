/*
 * Runs the HUD and the menu without a window. A test fills the fields of `FakeWorld`, calls
 * `make_hud` or `make_menu`, which hang the node in the tree and register it in its game slot, and
 * then steps frames with `run`. Results are read from the recorders, from the fake world, which
 * the interface can also change, or from the pixels of `shot`. Input to the interface comes from
 * plain fields, so a test can change the world between frames.
 */
#pragma once
// One game interface at 1280x720 with the real text tables, fonts and icons of the built game
// folder, a scene tree that runs the frames, a sound recorder and a world of fake data.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../temp_dir.h"
#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/render/draw_list_2d.h"
#include "engine/render/image.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/soft_raster.h"
#include "engine/ui/ui_system.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/item_defs.h"
#include "game/core/settings.h"
#include "game/core/sinks.h"
#include "game/ui/hud.h"
#include "game/ui/hud_source.h"
#include "game/ui/menu.h"
#include "game/ui/ui_theme.h"

// Keeps the names in the order they were played and drops the parameters.
struct RecordingSound : game::SoundSink {
    std::vector<std::string> played;
    void play(const std::string& name, const engine::json&) override { played.push_back(name); }
    long count(const std::string& name) const {
        return std::count(played.begin(), played.end(), name);
    }
};

// The world as the HUD sees it, filled in by each test.
struct FakeWorld : game::HudSource {
    bool player = true;
    std::vector<game::PromptEntry> prompt_list;
    double hp = 100, tired = 0, kick = -1;
    bool target = false, dead = false, driving = false, captured = true, space = false;
    std::optional<std::pair<std::string, double>> carried;
    bool started = false, prologue = false;
    double due = 1200;
    std::vector<game::HudTaskRow> rows;
    long long est = 0;
    int task_calls = 0;
    bool inventory = false;
    // Four empty slots. A test may replace the whole vector, and `swap_slots` expects both indices
    // to lie within it.
    std::vector<std::optional<game::HudItem>> pockets{4};
    int active = 0;
    std::map<std::string, std::shared_ptr<const game::ItemDef>> defs;  // item_def answers these

    bool has_player() const override { return player; }
    std::vector<game::PromptEntry> prompts() const override { return prompt_list; }
    double health() const override { return hp; }
    double fatigue() const override { return tired; }
    double kick_charge() const override { return kick; }
    bool has_target() const override { return target; }
    bool is_dead() const override { return dead; }
    bool is_driving() const override { return driving; }
    std::optional<std::pair<std::string, double>> held() const override { return carried; }
    bool day_started() const override { return started; }
    double deadline() const override { return due; }
    // Counts the call, then returns a copy of the rows, so a test can tell how often the task list
    // was asked for.
    std::vector<game::HudTaskRow> task_view() override { return ++task_calls, rows; }
    long long estimate() const override { return est; }
    bool prologue_active() const override { return prologue; }
    std::string color_hex(const std::string&) const override { return "#8fd3b6"; }
    bool has_inventory() const override { return inventory; }
    std::vector<std::optional<game::HudItem>> slots() const override { return pockets; }
    int active_slot() const override { return active; }
    void select_slot(int i) override { active = i; }
    void swap_slots(int a, int b) override { std::swap(pockets[size_t(a)], pockets[size_t(b)]); }
    // Independent of `defs`: an item can count as defined here while `item_def` still returns
    // null, until `use_game_defs` or the test adds its entry.
    bool has_item_def(const game::HudItem& it) const override { return it.def_id != "nothing"; }
    std::string item_icon(const game::HudItem& it) const override {
        // Any id not named here falls back to the box, as in `item_name`.
        return it.def_id == "roller"         ? "🖌"
               : it.def_id == "beer"         ? "🍺"
               : it.def_id == "extinguisher" ? "🧯"
                                             : "📦";
    }
    std::string item_name(const game::HudItem& it) const override {
        return it.def_id == "roller"         ? "Валик"
               : it.def_id == "beer"         ? "Пиво"
               : it.def_id == "extinguisher" ? "Огнетушитель"
                                             : "Коробка";
    }
    std::shared_ptr<const game::ItemDef> item_def(const game::HudItem& it) const override {
        auto found = defs.find(it.def_id);
        return found == defs.end() ? nullptr : found->second;
    }
    bool mouse_captured() const override { return captured; }
    void set_mouse_captured(bool on) override { captured = on; }
    bool space_pressed() const override { return space; }
};

// Logs the menu's requests without acting on them: the game state does not change by itself, so a
// test that needs a pause sets it. The two directions of `pause` get separate names.
struct MenuHostLog : game::MenuHost {
    std::vector<std::string> calls;
    void start_game(bool) override { calls.push_back("start_game"); }
    void pause(bool on) override { calls.push_back(on ? "pause" : "resume"); }
    void restart() override { calls.push_back("restart"); }
    void quit() override { calls.push_back("quit"); }
};

// Members are built in the order they are declared, and later ones take earlier ones: `files`
// needs the folder of `tmp`, `i18n` needs `files` and `rng`, and `theme` needs `ui`, `sound` and
// `rng`. Keep that order when adding a member.
struct GameUiFixture : ::testing::Test {
    TempDir tmp;
    engine::Files files{VALMORA_GAME_DIR, tmp.path()};
    // The fixed seed makes random choices repeat from run to run.
    engine::Rng rng{7};
    game::I18n i18n{files, true, rng};
    engine::SceneTree tree;
    game::Game game{&tree, &i18n};
    game::Settings settings{files, game::DeviceFacts{}};
    engine::ui::UiSystem ui{{{}, std::filesystem::path(VALMORA_GAME_DIR) / "assets/ui/icons"}};
    RecordingSound sound;
    game::UITheme theme{ui, VALMORA_GAME_DIR, &sound, rng};
    FakeWorld world;
    MenuHostLog host;

    GameUiFixture() {
        ui.set_viewport_size({1280, 720});
        ui.set_default_theme(theme.get_theme());
        game.state = game::GameState::playing;
    }
    // The game's own definitions of these items answer `item_def` of the world.
    void use_game_defs(std::initializer_list<const char*> ids) {
        // The definitions are loaded on the first call only; later calls reuse the store.
        if (game_defs.defs.empty()) game::ItemDefs::load_defs(game_defs, files);
        for (const char* id : ids) world.defs[id] = game::ItemDefs::find_def(game_defs, id);
    }
    game::ItemDefsStore game_defs;

    game::HUD& make_hud() {
        // The tree owns the HUD; the returned reference is valid as long as the node stays in it.
        auto* h = tree.root()->add_child(std::make_unique<game::HUD>(
            ui, theme, game::HUD::Deps{game, i18n, &sound, &settings, &world}));
        game.set(game::Slot::hud, h);
        return *h;
    }
    game::Menu& make_menu() {
        auto* m = tree.root()->add_child(std::make_unique<game::Menu>(
            ui, theme, game::Menu::Deps{game, i18n, settings, &sound, &host}));
        game.set(game::Slot::menu, m);
        return *m;
    }
    // Runs frames of dt for `seconds`, as the main loop would (the game clock follows).
    void run(double seconds, double dt = 1.0 / 60.0) {
        // The slack of 1e-9 keeps rounding in the summed `t` from adding a frame: 0.5 s at 1/60
        // should be 30 frames, even if the sum ends a hair under 0.5.
        for (double t = 0; t < seconds - 1e-9; t += dt) {
            // A pause stops the game clock alone. The tree and the interface go on getting `dt`,
            // so a pause menu still runs its frames.
            if (game.state != game::GameState::paused) game.time += dt;
            tree.frame(dt);
            ui.update(dt);
            ui.layout();
        }
    }
    engine::render::Image shot() {
        // Lays out again so that changes made since the last frame are in the picture, even if
        // `run` was never called.
        ui.layout();
        engine::render::DrawList2D dl;
        ui.build_draw_list(dl);
        auto v = ui.viewport_size();
        engine::render::Image img = engine::render::Image::filled(v.x, v.y, {0, 0, 0, 255});
        engine::ui::rasterize(dl, img);
        return img;
    }
};
