#include "game/main/game_app.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include <thread>

#include <glm/gtc/matrix_transform.hpp>
#include "engine/assets/model_instance.h"
#include "engine/assets/model_node.h"
#include "engine/assets/model_render_sync.h"
#include "engine/core/log.h"
#include "engine/render/draw_list_2d.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "engine/render/test_scene.h"
#include "engine/render/window.h"
#include "game/audio/audio.h"
#include "game/core/game.h"
#include "game/core/gfx.h"
#include "game/core/i18n.h"
#include "game/core/inp.h"
#include "game/core/item_defs.h"
#include "game/core/mats.h"
#include "game/core/settings.h"
#include "game/core/tex.h"
#include "game/main/characters_scene.h"
#include "game/net/net.h"
#include "game/npc/town_map.h"
#include "game/prologue/prologue_data.h"
#include "game/ui/ui_theme.h"
#include "game/world/truck_store.h"

namespace game {

GameApp::GameApp(engine::Args args, NetFactory make_net)
    : _app(std::move(args), engine::AppInfo{"valmora", "VALMORA"}), _make_net(std::move(make_net)) {
    // Read by the main scene ("autostart", "noprologue") and the network service.
    for (const char* name :
         {"autostart", "noprologue", "port", "room-id", "room-name", "room-manager", "scene",
          "quality", "public-server", "net-drop", "realtime", "device"})
        _app.args().register_name(name);
}

GameApp::~GameApp() {
    // The services hold references into the App and each other: free them newest first,
    // before the App's tree goes; the scene goes first of all.
    if (Main* m = _main.get()) {
        if (auto* parent = m->parent()) parent->detach_child(m).reset();
    }
    _services.reset();
    _theme.reset();
    _ui.reset();
    _audio.reset();
    _inp.reset();
    _net.reset();
    _game.reset();
    _i18n.reset();
    _gfx.reset();
    _settings.reset();
}

bool GameApp::init() {
    if (_settings || _test_scene) return true;
    if (!_app.init()) return false;
    if (auto scene = _app.args().value("scene")) {
        if (*scene == "rendertest") return _make_render_test();
        if (*scene == "props") return _make_props_scene();
        if (*scene == "characters") {
            // The people of the game on their own, for looking at them; the services serve
            // their item definitions and the portrait.
            _test_scene = true;
            _make_services();
            _app.tree().root()->make_child<CharactersScene>(*_services);
            return true;
        }
        // "drivetest": the game, with the drive's bench in the main scene.
        if (*scene != "drivetest")
            log_warn("game", "unknown --scene '%s'; the game starts", scene->c_str());
    }
    if (!_check_required_files()) {
        _app.quit(1);
        return false;
    }
    _make_services();
    _add_dump_sections();
    _make_main();
    return true;
}

bool GameApp::_check_required_files() {
    // The world, its colliders, the items and the yard's props: without any of them there is
    // no game to play, so say which one and stop.
    bool ok = true;
    for (const char* rel : {"data/fixtures.json", "data/colliders.json", "data/item_defs.json",
                            "data/spawned_props.json"}) {
        std::string why;
        if (!engine::load_json_file(_app.files().game_path(rel), &why)) {
            log_error("game", "required game file '%s' %s (game folder: %s)", rel,
                      why == "cannot read" ? "is missing" : "is not valid JSON",
                      _app.files().game_dir().c_str());
            ok = false;
        }
    }
    // The residents' texts: names, templates and their lines.
    {
        const char* rel = "data/i18n/npc_town.json";
        std::string why;
        auto j = engine::load_json_file(_app.files().game_path(rel), &why);
        if (!j || !j->is_object()) {
            log_error("game", "required game file '%s' %s (game folder: %s)", rel,
                      !j ? (why == "cannot read" ? "is missing" : "is not valid JSON")
                         : "is not a JSON object",
                      _app.files().game_dir().c_str());
            ok = false;
        }
    }
    return ok;
}

void GameApp::_make_main() {
    _main = engine::WeakRef<Main>(_app.tree().root()->make_child<Main>(*_services, *this));
}

void GameApp::reload_main() {
    // The old scene goes at the end of this frame and the new one is built at the start of
    // the next, so the two never live together.
    if (Main* old = _main.get()) old->queue_free();
    _reload_pending = true;
}

DeviceFacts GameApp::_device_facts() {
    // Headless runs have no adapter ("none") and take the screen from --size; a window
    // reports its display's mode.
    DeviceFacts device;
    device.cores = int(std::thread::hardware_concurrency());
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && page > 0) device.ram_gib = double(pages) * double(page) / 1073741824.0;
    device.screen_w = _app.screen_size().x;
    device.screen_h = _app.screen_size().y;
    if (auto given = _app.args().value("device")) {
        // "--device=CORES,RAM_GIB": the machine as the tests want it seen, so that pictures
        // of the settings screen do not depend on the machine that takes them.
        int cores = 0;
        double ram = 0.0;
        char tail = 0;
        if (std::sscanf(given->c_str(), "%d,%lf%c", &cores, &ram, &tail) == 2 && cores > 0 &&
            cores <= 4096 && std::isfinite(ram) && ram > 0.0 && ram <= 65536.0) {
            device.cores = cores;
            device.ram_gib = ram;
        } else {
            log_warn("game", "--device wants CORES,RAM_GIB; the machine's own are used");
        }
    }
    if (auto* w = _app.window()) {
        device.gpu = w->renderer_name();
        if (auto mode = w->display_mode()) {
            device.screen_w = mode->width;
            device.screen_h = mode->height;
            device.refresh_hz = mode->refresh_hz;
        }
    }
    return device;
}

void GameApp::_make_services() {
    // Settings first (the device pick may write the file); the texts take its profanity
    // switch; the hub, the gateway and the input state need nothing else at start.
    _settings = std::make_unique<Settings>(_app.files(), _device_facts());
    if (auto level = _app.args().value("quality")) {
        // For this run only: the file keeps its level.
        if (!_settings->set_run_level(*level))
            log_warn("game", "unknown --quality '%s': the stored level stays", level->c_str());
    }
    _gfx = std::make_unique<Gfx>(*_settings);
    _i18n = std::make_unique<I18n>(_app.files(), _settings->flag("profanity", true), _app.rng());
    _game = std::make_unique<Game>(&_app.tree(), _i18n.get());
    _net = _make_net ? _make_net(_app, *_game, *_settings) : nullptr;
    if (!_net) _net = std::make_unique<Net>(*_game);
    _inp = std::make_unique<Inp>(*_settings);
    _inp->attach(_app, false);

    // The audio service reads the volumes at start and follows every change of them; it
    // runs on every frame, also while the game is paused.
    Settings* settings = _settings.get();
    _audio = std::make_unique<Audio>(
        _app.files(), _app.rng(), _app.mixer(),
        [settings](const std::string& key) { return settings->number(key, 1.0); });
    Audio* audio = _audio.get();
    _settings->changed.connect(audio,
                               [audio](const std::string& key) { audio->on_setting_changed(key); });
    _app.frame_begin.connect(audio, [audio](double dt) { audio->update(dt); });
    _net->attach_audio(audio);

    _app.frame_begin.connect(nullptr, [this](double) {
        if (_reload_pending && !_main.get()) {
            _reload_pending = false;
            _make_main();
        }
    });
    _defs = std::make_unique<ItemDefsStore>();
    _mats = std::make_unique<MatsStore>();
    _tex = std::make_unique<TexStore>();
    _truck = std::make_unique<TruckStore>();
    _town_map = std::make_unique<TownMap>();
    _prologue = std::make_unique<PrologueStore>();

    // The interface takes input first; what it leaves goes to the game's input state and
    // to the main scene's global keys.
    engine::ui::UiSystem::Config ui_config;
    ui_config.icon_dir = _app.files().game_path("assets/ui/icons");
    _ui = std::make_unique<engine::ui::UiSystem>(ui_config);
    _ui->set_viewport_size(_app.screen_size());
    if (_settings->is_mobile_mode()) _ui->set_fixed_scale(float(_app.screen_size().y) / 720.0f);
    _theme = std::make_unique<UITheme>(*_ui, _app.files().game_dir(), audio, _app.rng());
    _ui->set_default_theme(_theme->get_theme());
    Inp* inp = _inp.get();
    engine::ui::UiSystem* ui = _ui.get();
    _app.input_event.connect(ui, [this, ui, inp](const engine::InputEvent& ev) {
        if (ui->handle_input(ev)) return;
        inp->handle_event(ev);
        _game_input.emit(ev);
    });
    _app.render.connect(ui, [this, ui](double dt) {
        if (auto* w = _app.window()) ui->set_viewport_size(w->size());
        // In mobile mode the interface is 720 units high, its width following the screen.
        ui->set_fixed_scale(_settings->is_mobile_mode()
                                ? std::max(1.0f, float(ui->viewport_size().y)) / 720.0f
                                : 0.0f);
        ui->update(dt);
        engine::render::DrawList2D& list = _app.ui_draw_list();
        list.clear();
        ui->build_draw_list(list);
    });

    _services.reset(new Services{_app, *_settings, *_i18n, *_game, *_net, *_inp, *_audio, *_defs,
                                 *_mats, *_tex, *_truck, *_town_map, *_ui, *_theme, _game_input,
                                 *_prologue, *_gfx});
}

void GameApp::_add_dump_sections() {
    engine::StateDump& dump = _app.dump();
    Game* g = _game.get();
    Settings* s = _settings.get();
    const engine::Object* owner = _inp.get();  // lives exactly as long as the services
    dump.add_section(
        "state", [g] { return engine::json(to_string(g->state)); }, owner);
    dump.add_section(
        "time", [g] { return engine::json(g->time); }, owner);
    dump.add_section(
        "stats", [g] { return g->stats.to_json(); }, owner);
    dump.add_section(
        "order", [g] { return g->order.to_json(); }, owner);
    dump.add_section(
        "settings", [s] { return s->s; }, owner);
}

bool GameApp::_make_render_test() {
    // The renderer's test scene alone, without the game: for looking at the renderer.
    _test_scene = true;
    std::string quality = _app.args().value("quality").value_or("high");
    engine::render::build_render_test_scene(_app.render_world(), quality);
    _app.render.connect(nullptr, [this](double) {
        engine::render::DrawList2D& list = _app.ui_draw_list();
        list.clear();
        glm::ivec2 size = _app.window() ? _app.window()->size() : _app.screen_size();
        engine::render::build_render_test_overlay(list, size);
    });
    return true;
}

bool GameApp::_make_props_scene() {
    // Every item's model in rows on the yard's asphalt under the day's sun: for looking at them.
    _test_scene = true;
    namespace render = engine::render;
    render::RenderWorld& world = _app.render_world();
    render::Environment env;
    env.ambient_energy = 0.9f;
    env.fog = false;
    world.set_environment(env);
    engine::Node* root = _app.tree().root()->make_child<engine::Node3D>("Props");
    auto floor = std::make_shared<render::MeshData>();
    {
        render::MeshSurface s;
        s.positions = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
        s.normals.assign(4, {0, 1, 0});
        s.indices = {0, 2, 1, 0, 3, 2};
        s.material = std::make_shared<render::MaterialDesc>();
        s.material->albedo = render::color_from_hex("#55585c");
        floor->surfaces.push_back(std::move(s));
    }
    root->make_child<engine::assets::ModelNode>("Floor", floor);
    auto defs = engine::load_json_file(_app.files().game_path("data/item_defs.json"));
    std::vector<std::string> ids;
    if (defs)
        for (auto it = defs->begin(); it != defs->end(); ++it) ids.push_back(it.key());
    const int per_row = 9;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!engine::is_safe_relative_path(ids[i])) continue;
        auto model = engine::assets::load_model_scene(
            _app.files().game_path("assets/props/" + ids[i] + ".glb"));
        if (!model) continue;
        float x = (float(i % per_row) - (per_row - 1) * 0.5f) * 1.5f;
        float z = -float(i / per_row) * 1.6f;
        model->set_position({x, 0.0f, z});
        root->add_child(std::move(model));
    }
    auto* sun = root->make_child<render::DirectionalLight3D>(world, "Sun");
    sun->set_energy(1.3f);
    sun->set_shadows(true);
    sun->set_rotation_euler({glm::radians(-48.0f), glm::radians(28.0f), 0.0f});
    auto* cam = root->make_child<render::Camera3D>(world, render::CameraDesc{.fov_y_deg = 50.0f});
    cam->set_global_transform(
        glm::inverse(glm::lookAt(glm::vec3(0, 7.5f, 6.5f), glm::vec3(0, 0, -3.2f), {0, 1, 0})));
    cam->make_current();
    root->make_child<engine::assets::ModelRenderSync>(world, root);
    return true;
}

int GameApp::run() {
    if (!init()) return _app.exit_code();
    return _app.run();
}

}  // namespace game
