// The in-game overlay's cost per rendered frame at 1280x720: the HUD's frame step with a
// full task card, prompts, toasts and a typing subtitle, then layout and the draw list.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/core/random.h"
#include "engine/io/files.h"
#include "engine/render/draw_list_2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/ui/ui_system.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/settings.h"
#include "game/ui/hud.h"
#include "game/ui/ui_theme.h"

namespace {

// The answers never change, so the HUD faces the same load on every frame.
struct World : game::HudSource {
    bool has_player() const override { return true; }
    std::vector<game::PromptEntry> prompts() const override {
        return {{"E", "Взять: Коробка «Кухня» · 12 кг"}, {"ЛКМ", "держать"}};
    }
    bool day_started() const override { return true; }
    double deadline() const override { return 1200; }
    // The eleven rows are built anew on each call, so this string work counts towards the frame
    // whenever the HUD asks for them during the loop. The ids run from 0 to 10 and end each text,
    // which keeps the rows distinct.
    std::vector<game::HudTaskRow> task_view() override {
        std::vector<game::HudTaskRow> rows;
        for (int i = 0; i < 11; ++i) {
            game::HudTaskRow r;
            r.id = std::to_string(i);
            r.icon = "📦";
            r.text = "Задача номер ";
            r.text += r.id;
            r.prog = "1/7";
            rows.push_back(std::move(r));
        }
        return rows;
    }
};

void BM_HudFrame(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path user = fs::temp_directory_path() / "valmora_bench_hud";
    engine::Files files(VALMORA_GAME_DIR, user);
    engine::Rng rng(1);
    game::I18n i18n(files, true, rng);
    engine::SceneTree tree;
    game::Game g(&tree, &i18n);
    g.state = game::GameState::playing;
    game::Settings settings(files, game::DeviceFacts{});
    engine::ui::UiSystem ui({{}, fs::path(VALMORA_GAME_DIR) / "assets/ui/icons"});
    ui.set_viewport_size({1280, 720});
    game::UITheme theme(ui, VALMORA_GAME_DIR, nullptr, rng);
    World world;
    // The tree owns the HUD, and this plain pointer is only for sending it messages.
    auto* hud = tree.root()->add_child(std::make_unique<game::HUD>(
        ui, theme, game::HUD::Deps{g, i18n, nullptr, &settings, &world}));
    engine::render::DrawList2D dl;
    int frame = 0;
    for (auto _ : state) {
        // The test passes on frame 0, so even the shortest run has a subtitle and a toast. After
        // that they repeat every 120 frames, or 2 s of game time.
        if (frame % 120 == 0) {
            hud->say("Алло! Коробки — по комнатам, диван — в зал. И аккуратнее с вазой!");
            hud->toast("✓ Диван в зал", "good");
        }
        ++frame;
        // Game time is moved by hand, in the same 1/60 s step as the tree and the UI. The HUD's
        // step comes before the UI update, and the draw list is built last, from the state both
        // have left.
        g.time += 1.0 / 60.0;
        tree.frame(1.0 / 60.0);
        ui.update(1.0 / 60.0);
        // Starting from an empty list keeps one frame's commands from piling onto the last one's.
        dl = {};
        ui.build_draw_list(dl);
        benchmark::DoNotOptimize(dl);
    }
    // With an error code, a failed removal is ignored rather than thrown.
    std::error_code ec;
    fs::remove_all(user, ec);
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
