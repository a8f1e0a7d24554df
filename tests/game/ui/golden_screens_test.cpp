// Screenshots of the game's screens through the software rasteriser, compared with small
// reference images. VALMORA_UPDATE_GOLDEN=1 rewrites the references;
// VALMORA_SHOT_DIR=<dir> also keeps the full-size shots there for looking at.
#include "gameui_fixture.h"

#include <cstdlib>

#include "engine/ui/scroll_pane.h"

using engine::render::Image;
namespace fs = std::filesystem;

namespace {

// A stand-in for the 3D view behind the interface: sky over a yard.
Image backdrop(int w, int h) {
    Image img = Image::filled(w, h, {0, 0, 0, 255});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // `v` goes from 0 at the top to almost 1 at the bottom. The horizon is at 0.55, and
            // each side is rescaled to 0..1 for its own gradient: v = 0.775 lies halfway down the
            // yard, (0.775 - 0.55) / 0.45 = 0.5.
            float v = float(y) / float(h);
            glm::vec3 c = v < 0.55f ? glm::mix(glm::vec3(0.45f, 0.62f, 0.78f),
                                               glm::vec3(0.78f, 0.84f, 0.86f), v / 0.55f)
                                    : glm::mix(glm::vec3(0.42f, 0.45f, 0.36f),
                                               glm::vec3(0.30f, 0.32f, 0.26f), (v - 0.55f) / 0.45f);
            // Every third column of 90 pixels, starting with the second, becomes a block: x 90 to
            // 179, then 360 to 449 and so on, from 0.3 of the height down to the horizon.
            if (v > 0.3f && v < 0.55f && (x / 90) % 3 == 1)
                c = glm::vec3(0.62f, 0.55f, 0.5f);  // houses
            uint8_t* p = &img.rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(c.r * 255), p[1] = uint8_t(c.g * 255), p[2] = uint8_t(c.b * 255),
            p[3] = 255;
        }
    return img;
}

// The reference images are a quarter of the size on each side: small to keep, and still
// enough to catch a moved panel, a lost text or a wrong colour.
constexpr int SHRINK = 4;

// Each output pixel is the mean of a 4 x 4 block, so 1280x720 becomes 320x180. If a side is not a
// multiple of 4, the remaining pixels at its end are left out.
Image shrink(const Image& a) {
    Image out = Image::filled(a.width / SHRINK, a.height / SHRINK, {0, 0, 0, 255});
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int s = 0;
                for (int dy = 0; dy < SHRINK; ++dy)
                    for (int dx = 0; dx < SHRINK; ++dx)
                        s += a.rgba[(size_t(SHRINK * y + dy) * a.width + SHRINK * x + dx) * 4 + c];
                // Adding half the divisor rounds to nearest instead of down: a sum of 24 gives (24
                // + 8) / 16 = 2. The largest sum, 16 x 255 = 4080, gives 255 and still fits the
                // byte.
                out.rgba[(size_t(y) * out.width + x) * 4 + c] =
                    uint8_t((s + SHRINK * SHRINK / 2) / (SHRINK * SHRINK));
            }
    return out;
}

// The share of pixels where some channel differs by more than 32: a lost stamp or label
// shows here even when the mean hardly moves.
double changed_share(const Image& a, const Image& b) {
    // Different sizes count as wholly changed, which fails the check and keeps the loop from
    // reading past the smaller image.
    if (a.width != b.width || a.height != b.height) return 1;
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 32) {
                // A pixel counts once, however many of its channels differ.
                ++n;
                break;
            }
    return double(n) / double(a.rgba.size() / 4);
}

double mean_difference(const Image& a, const Image& b) {
    // Far above 255, the largest mean two images of equal size can have, so a wrong size cannot
    // pass.
    if (a.width != b.width || a.height != b.height) return 1e9;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return sum / double(a.rgba.size());
}

struct Screens : GameUiFixture {
    // Takes the same steps as `shot`, but over the backdrop instead of black, so wherever the
    // interface lets the background through, the blend shows in the picture too.
    Image take() {
        ui.layout();
        engine::render::DrawList2D dl;
        ui.build_draw_list(dl);
        auto v = ui.viewport_size();
        Image img = backdrop(v.x, v.y);
        engine::ui::rasterize(dl, img);
        return img;
    }
    void check(const std::string& name) {
        Image shot = take();
        // Saved before any comparison, so the full-size picture is there even when the check fails
        // or the size has no reference.
        if (const char* dir = std::getenv("VALMORA_SHOT_DIR"))
            engine::render::save_png(fs::path(dir) / (name + ".png"), shot);
        // References exist for 1280x720 only. At another size the test draws the screen and can
        // keep the shot, but compares nothing.
        if (ui.viewport_size() != glm::ivec2(1280, 720)) return;
        Image small = shrink(shot);
        const fs::path golden = fs::path(VALMORA_SOURCE_DIR) / "tests/golden" / (name + ".png");
        // Being set is what counts, not the value: even 0 would rewrite the references. Nothing is
        // compared in this mode, so the test passes once the file is written.
        if (std::getenv("VALMORA_UPDATE_GOLDEN")) {
            ASSERT_TRUE(engine::render::save_png(golden, small));
            return;
        }
        auto want = engine::render::load_png(golden);
        ASSERT_TRUE(want.has_value()) << "no reference image " << golden;
        // The two limits catch different changes: the mean sees a slight shift over the whole
        // screen, the share a small but strong one. Of 320 x 180 = 57600 pixels at most 115 may
        // differ by more than 32 in some channel.
        EXPECT_LT(mean_difference(small, *want), 1.5) << name;
        EXPECT_LT(changed_share(small, *want), 0.002) << name;
    }
    // Sets data only and creates no nodes, so the tests call it before `make_hud` and the first
    // frame already sees the full world.
    void fill_world() {
        world.started = true;
        world.due = 1200;
        world.est = 14600;
        world.hp = 64;
        world.tired = 41;
        world.target = true;
        world.prompt_list = {
            {"E", "Взять: Коробка «Кухня» · 12 кг"}, {"ЛКМ", "держать"}, {"", "Тяжёлая, не урони"}};
        world.rows = {
            {"boxes", "📦", "Коробки по комнатам", "3/7", false, false},
            {"sofa", "🛋", "Диван в зал", {}, true, false},
            {"table", "🪑", "Стол в зал", {}, false, false},
            {"carpet", "🧶", "Ковёр в зал", {}, false, false},
            {"tv", "📺", "Телевизор на стену", {}, false, false},
            {"paintings", "🖼", "Картины на крючки", "1/2", false, false},
            {"fragile", "🏺", "Хрупкое — целым", "2/2", false, false},
            {"paint", "🖌", "Покрасить зал", "34%", false, false},
            {"small", "🧸", "Мелочи", "5/8", false, false},
            {"rules", "⚠", "Не ломать", "1", false, true},
            {"done", "🔔", "Позвать клиента", {}, false, false},
        };
        world.inventory = true;
        // The third slot is left empty so that the hotbar shows both filled and empty places.
        world.pockets = {game::HudItem{"roller", {{"color", "mint"}, {"amount", 0.456}}},
                         game::HudItem{"beer", {}}, std::nullopt,
                         game::HudItem{"extinguisher", {}}};
        // A starting point, not a frozen clock: `run(2.5)` takes it to 339.5, against the deadline
        // of 1200. Changing how long a test runs can therefore change its picture.
        game.time = 337;
        game.stats.set("broken", 1);
        game.stats.set("beers", 1);
    }
};

}  // namespace

TEST_F(Screens, main_menu) {
    // Replaces the `playing` state set by the fixture, before the nodes are made.
    game.state = game::GameState::menu;
    make_hud();
    auto& menu = make_menu();
    menu.show_main();
    run(0.5);
    check("main_menu");
}

TEST_F(Screens, settings) {
    game.state = game::GameState::menu;
    auto& menu = make_menu();
    settings.set_value("master", 0.65);
    settings.set_value("invertY", true);
    menu.show_settings([&] { menu.show_main(); });
    run(0.1);
    // Scrolled to where the graphics rows end and the sound rows begin.
    auto* pane =
        dynamic_cast<engine::ui::ScrollPane*>(menu.screen_box().find_child("SettingsPane"));
    // The cast gives null if the pane is renamed or becomes another type; the test then stops here
    // instead of using it.
    ASSERT_NE(pane, nullptr);
    pane->set_scroll({0, 330});
    run(0.4);
    check("settings");
}

TEST_F(Screens, hud_with_prompts_tasks_and_hotbar) {
    fill_world();
    auto& hud = make_hud();
    hud.render_inventory();
    hud.say("Алло! Это клиент. Коробки — по комнатам, диван — в зал. И аккуратнее с вазой!",
            "Клиент (по телефону)");
    hud.toast("✓ Диван в зал", "good");
    hud.toast("Ваза: трещина!", "bad");
    hud.hint("E — взять, ЛКМ — держать, F — бросить. Вещи в фургоне во дворе.");
    hud.flash("hurt", 0.3);
    world.carried = std::make_pair(std::string("Коробка «Кухня»"), 12.0);
    run(2.5);
    check("hud");
}

TEST_F(Screens, hud_at_1920x1080) {
    // `check` returns early at this size, so this covers only that the HUD lays out and draws on a
    // larger screen.
    ui.set_viewport_size({1920, 1080});
    fill_world();
    auto& hud = make_hud();
    hud.render_inventory();
    hud.say("Ну что, работаем?", "");
    run(1.0);
    check("hud_1920");
}

TEST_F(Screens, pause_menu) {
    fill_world();
    auto& hud = make_hud();
    hud.render_inventory();
    run(0.4);
    // The first 0.4 s ran while playing and moved the clock to 337.4. From here on it stands
    // still, so the HUD behind the menu keeps that time through the next half second.
    game.state = game::GameState::paused;
    auto& menu = make_menu();
    menu.show_pause();
    run(0.5);
    check("pause");
}

TEST_F(Screens, death_screen) {
    fill_world();
    auto& hud = make_hud();
    hud.render_inventory();
    world.dead = true;
    world.hp = 0;
    // The world's prompts would otherwise still be handed to the HUD, since `dead` does not clear
    // them in the fake.
    world.prompt_list.clear();
    hud.show_death("Упал с лестницы с диваном на плечах");
    run(0.5);
    check("death");
}

TEST_F(Screens, receipt_of_an_ended_day) {
    game.state = game::GameState::ending;
    auto& menu = make_menu();
    game::ReceiptReport r;
    r.ending = "good";
    r.time = 1034;
    r.lines = {{"Коробки: 6 на месте, 1 не в той комнате", 5800},
               {"Диван", 1500},
               {"Стол", 800},
               {"Телевизор на стене", 1200},
               {"Картины: 2", 1000},
               {"Покраска (мятный): 64%", 2400},
               {"Мелочи: 5", 500},
               {"Сломано: 2", -1500},
               {"Пропало пива: 1", -200},
               {"Опоздание", 0}};
    // Given by hand and not computed, so it must be kept equal to the sum of the lines: 13200 of
    // income less 1500 and 200 is 11500.
    r.total = 11500;
    r.stats = std::map<std::string, long long>{{"broken", 2},  {"deaths", 1}, {"beers", 3},
                                               {"punches", 4}, {"kicks", 2},  {"hooligan", 2}};
    menu.show_ending(r);
    run(4.0);
    check("receipt");
}

TEST_F(Screens, icon_sheet) {
    auto* layer = tree.root()->add_child(std::make_unique<engine::ui::UiLayer>(ui, 0));
    auto* card = layer->make_child<game::Card>(theme, "paper", true, 30, 30);
    card->set_position({140, 110});
    // Seven columns put the 26 icons in three full rows and a last one of five.
    auto* grid = card->make_child<engine::ui::GridContainer>(7);
    grid->h_separation = 40;
    grid->v_separation = 14;
    for (const char* name :
         {"back",  "ban",   "beer",    "bolt",   "boot", "chat",  "check", "clock", "close",
          "crack", "crown", "devil",   "exit",   "fist", "gear",  "globe", "lock",  "pad",
          "play",  "plus",  "refresh", "repeat", "send", "skull", "throw", "users"}) {
        auto* cell = grid->make_child<engine::ui::VBox>();
        auto icon = theme.icon_rect(name, 48, game::UITheme::INK);
        // Keeps the icon at its own width in the middle of the cell. It is set before the move
        // below, after which `icon` is null.
        icon->size_flags_h = engine::ui::size_flags::SHRINK_CENTER;
        cell->add_child(std::move(icon));
        auto* l = cell->make_child<engine::ui::Label>(name);
        l->h_align = engine::ui::HAlign::center;
        l->font_size = 13;
    }
    run(0.1);
    check("icons");
}
