/*
 * Carries the main scene from the end of its start-up to the end of a day. Two fixed steps in, it
 * places the props and opens the menu, or the lobby of a waiting session. From then on
 * fixed_update() moves the simulation and frame_update() the cameras, effects, shadows and sound,
 * each in a set order. The state in the hub's Game decides how input, pausing and the menu camera
 * behave. A day closes through end() and end_report(), while restart() asks the host for a new
 * scene instead of resetting this one.
 */
#include "game/main/main_scene.h"
#include "game/main/main_session.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/model_instance.h"
#include "engine/assets/model_render_sync.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/physics_world.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "game/audio/audio.h"
#include "game/audio/music.h"
#include "game/core/bounds.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/inp.h"
#include "game/core/interact.h"
#include "game/core/item_defs.h"
#include "game/core/layout.h"
#include "game/core/services.h"
#include "game/core/settings.h"
#include "game/core/u.h"
#include "game/game/game_manager.h"
#include "game/game/report.h"
#include "game/main/main_audio.h"
#include "game/main/main_day_world.h"
#include "game/main/main_hud_source.h"
#include "game/main/main_truck.h"
#include "game/net/net.h"
#include "game/npc/customer.h"
#include "game/npc/town_sim.h"
#include "game/objects/carpet_cloth.h"
#include "game/objects/elevator.h"
#include "game/objects/fixtures.h"
#include "game/objects/sim_fixture.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/player/player_camera.h"
#include "game/player/viewmodel.h"
#include "game/prologue/drive_test.h"
#include "game/prologue/prologue.h"
#include "game/props/item_commands.h"
#include "game/props/item_hooks.h"
#include "game/props/item_looks.h"
#include "game/props/prop.h"
#include "game/props/prop_bridge.h"
#include "game/props/prop_dump.h"
#include "game/props/prop_env.h"
#include "game/props/yard_truck.h"
#include "game/systems/contact_shadows.h"
#include "game/systems/fire_system.h"
#include "game/systems/fx_draw.h"
#include "game/systems/paint_system.h"
#include "game/systems/shard_system.h"
#include "game/systems/sim_commands.h"
#include "game/systems/sim_env.h"
#include "game/systems/water_system.h"
#include "game/ui/hud.h"
#include "game/ui/ui_commands.h"
#include "game/world/lamp_pool.h"
#include "game/world/physics_space.h"
#include "game/world/world_body.h"
#include "game/world/world_loader.h"
#include "game/world/yard_fix.h"

namespace game {

namespace render = engine::render;
namespace {

// Returns a at t = 0 and b at t = 1; both are hex colour strings.
glm::vec3 lerp_color(const std::string& a, const std::string& b, float t) {
    return glm::mix(render::color_from_hex(a), render::color_from_hex(b), t);
}

}  // namespace

// The space is built on the physics world and the bodies on the space. The members are declared in
// that same order, so they are destroyed in reverse and none outlives what it refers to.
Main::Main(Services& services, SceneHost& host)
    : engine::Node3D("Main"),
      _s(services),
      _host(host),
      _physics(std::make_unique<engine::physics::PhysicsWorld>()) {
    set_pause_mode(engine::PauseMode::pausable);
    _space = std::make_unique<PhysicsSpace>(*_physics);
    _bodies = std::make_unique<SpaceBodies>(*_space);
}

Main::~Main() {
    // Every node holding bodies or render entries goes before the worlds they live in.
    while (child_count() > 0) detach_child(child(child_count() - 1)).reset();
}

// Detaches from the network first, so the session no longer points at a scene that is leaving. A
// fixture is removed from the hub only if its id still leads to this very object; an entry since
// taken over by another fixture is left alone.
void Main::exit_tree() {
    _s.net.attach_scene(nullptr);
    // Fixtures are plain objects listed in the hub: take them out before they go.
    for (Fixture* f : _fix_list)
        if (_s.game.fixture(f->id) == f) _s.game.remove_fixture(f->id);
}

// Runs once, from fixed_update(). The fire grid, the hall's paint and the props come before
// ready_done, which opens the normal step and frame. An open session ends the function at the
// lobby, so the main menu, the drive test and --autostart apply only without one.
void Main::_second_half() {
    Game& g = _s.game;
    _fire->build();
    _paint->build_hall();
    _spawn_props();
    ready_done = true;
    // The player's own camera never draws his head and backpack (render layer 2).
    if (_player && _player->camera()) _player->camera()->cull_mask &= ~2u;
    _build_gfx();
    g.state = GameState::menu;
    _menu_cam_start();
    // A session open (after a reload inside it, or a dedicated server) waits in its lobby.
    if (_s.net.active()) {
        _session_scene->show_lobby();
        return;
    }
    _menu->show_main();
    _make_drive_test();
    if (_s.app.args().has("autostart")) start_game(false);
}

// The drive's test bench, on the command line's --scene=drivetest.
void Main::_make_drive_test() {
    if (_s.app.args().value("scene").value_or("") != "drivetest") return;
    _drive_test = make_child<DriveTest>(_s, *_physics, _loader, _player);
    _drive_test->register_commands();
    DriveTest* d = _drive_test;
    _s.app.dump().add_section(
        "drive", [d] { return d->dump(); }, d);
}

// Bad data costs as little as possible: an unreadable file or one that is not a list spawns
// nothing, while a bad entry is logged and skipped and the rest still spawn.
void Main::_spawn_props() {
    constexpr const char* PATH = "data/spawned_props.json";
    std::string why;
    auto list = engine::load_json_file(_s.app.files().game_path(PATH), &why);
    if (!list || !list->is_array()) {
        log_warn("main", "%s %s: no props spawned", PATH, list ? "is not a list" : why.c_str());
        return;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const engine::json& rec = (*list)[i];
        if (!rec.is_object()) {
            log_warn("main", "%s: entry %zu is not an object, skipped", PATH, i);
            continue;
        }
        const engine::json& pos = engine::js::obj(rec, "pos");
        glm::vec3 p = U::v3(pos);
        if (!bounds::is_inside_world(p)) {
            log_warn("main", "%s: '%s' lies outside the world, skipped", PATH,
                     engine::js::str(rec, "id").c_str());
            continue;
        }
        if (p.x > 300.0f) continue;  // the prologue's factory
        const engine::json& q = engine::js::obj(rec, "q");
        PropSpawnOpts opts;
        opts.state = engine::js::obj(rec, "state");
        // glm::quat takes w first. A record without "q" gets (1, 0, 0, 0), which is no rotation.
        opts.quat = glm::quat(engine::js::numf(q, "w", 1.0f), engine::js::numf(q, "x", 0.0f),
                              engine::js::numf(q, "y", 0.0f), engine::js::numf(q, "z", 0.0f));
        std::string id = engine::js::str(rec, "id");
        if (!Prop::spawn(*_prop_env, id, p, opts)) log_warn("main", "prop %s", id.c_str());
    }
}

// Only an explicit boolean false in the setting turns the orbit off; a missing value or one of
// another type leaves it on. Without the camera, _menu_cam_update() returns at once.
void Main::_menu_cam_start() {
    if (engine::js::get(_s.settings.s, "menuOrbit").is_boolean() &&
        !_s.settings.flag("menuOrbit", true))
        return;
    render::CameraDesc d;
    d.fov_y_deg = 55.0f;
    d.far = 600.0f;
    _menu_cam = make_child<render::Camera3D>(_s.app.render_world(), d, "MenuCamera");
    _menu_angle = _s.app.rng().range(0.0, 2.0 * engine::pi<double>);
    _menu_cam->make_current();
    // A zero step places the camera on its orbit now, before the first frame is drawn from it.
    _menu_cam_update(0.0);
}

// Also retires the camera: once the state is no longer the menu, it frees the node, clears the
// pointer and makes the view camera current.
void Main::_menu_cam_update(double dt) {
    if (!_menu_cam) return;
    if (_s.game.state != GameState::menu) {
        _menu_cam->queue_free();
        _menu_cam = nullptr;
        if (_view_cam) _view_cam->make_current();
        return;
    }
    // At 0.045 radians per second a full turn takes about 140 seconds.
    _menu_angle += 0.045 * dt;
    float a = float(_menu_angle);
    glm::vec3 c(L::TRUCK.x, 1.6f, L::TRUCK.z + 4.0f);
    // The path is an ellipse, 14 m by 12 m in half-axes, around a point near the truck. The eye
    // bobs between 11 and 14 m above that point, at 0.7 of the orbit's rate.
    glm::vec3 eye =
        c + glm::vec3(14.0f * std::cos(a), 12.5f + 1.5f * std::sin(0.7f * a), 12.0f * std::sin(a));
    // lookAt() gives the world-to-view matrix; its inverse is the camera's own transform.
    _menu_cam->set_global_transform(
        glm::inverse(glm::lookAt(eye, c + glm::vec3(0, 1.5f, 0), {0, 1, 0})));
}

// Frees the menu camera here and clears its pointer, so _menu_cam_update() does not free it a
// second time. The state is already "playing" when the prologue is tried.
void Main::start_game(bool mp) {
    Game& g = _s.game;
    if (_menu_cam) {
        _menu_cam->queue_free();
        _menu_cam = nullptr;
    }
    if (_view_cam) _view_cam->make_current();
    started = true;
    g.state = GameState::playing;
    if (_menu) _menu->hide_all();
    // Without a prologue the day starts here: the truck gets its cargo before the rules begin.
    if (!_make_prologue(mp)) {
        if (_truck) _truck->load_cargo(false);
        if (_day) _day->begin(false);
    }
    _s.app.set_mouse_captured(true);
    resume_music();
}

// The tree's pause and the sounds belong to the app and its services, not to this scene, so they
// are reset by hand or the new scene would start paused. The reload is asked for last.
void Main::restart() {
    Game& g = _s.game;
    g.clear_for_restart();
    _s.audio.stop_all();
    _s.app.tree().set_paused(false);
    _host.reload_main();
}

// Ignored before the game starts, in the menu and after the end. In multiplayer the world keeps
// running and the state stays "playing": only the menu, the pointer and the typing flag change.
void Main::pause(bool on) {
    Game& g = _s.game;
    if (!started || g.state == GameState::ending || g.state == GameState::menu) return;
    if (_s.net.mp()) {
        _s.inp.typing = on;
        _s.app.set_mouse_captured(!on);
        if (on)
            _menu->show_pause();
        else
            _menu->hide_all();
        return;
    }
    // Returns when the wanted state already holds, so a repeated call does not touch the pointer
    // or the menu again.
    if (on == (g.state == GameState::paused)) return;
    g.state = on ? GameState::paused : GameState::playing;
    _s.app.tree().set_paused(on);
    _s.app.set_mouse_captured(!on);
    if (on)
        _menu->show_pause();
    else
        _menu->hide_all();
}

void Main::quit() {
    _s.app.quit(0);
}

void Main::show_mouse() {
    _s.app.set_mouse_captured(false);
}

// The "ending" state also makes pause() ignore later calls.
void Main::end_game() {
    _s.game.state = GameState::ending;
    _s.app.set_mouse_captured(false);
}

// The report goes through the network layer first, and the record that comes back is the one
// shown.
void Main::end(const RoundReport& report) {
    end_report(_s.net.end_all(report.to_json()));
}

// Works on the JSON record, so a local end and one sent by a host take the same path. The typing
// flag is cleared because a multiplayer pause may have left it set.
void Main::end_report(const engine::json& report) {
    _report = report;
    // The dump shows what the receipt shows: on a client the host's record, with the players.
    if (auto* day = _s.game.get<GameManager>(Slot::game)) day->show_report(report);
    _s.inp.typing = false;
    end_game();
    if (_hud) _hud->clear_say();
    if (_menu) _menu->show_ending(ReceiptReport::from_json(_report));
    // An ending other than the four named here plays no sound effect, but its name still reaches
    // the music.
    const std::string ending = engine::js::str(report, "ending");
    if (ending == "perfect" || ending == "good") {
        _s.audio.play("coins", engine::json::object());
    } else if (ending == "fire") {
        _s.audio.play("siren", engine::json{{"kind", "fire"}});
    } else if (ending == "flood") {
        _s.audio.play("siren", engine::json{{"kind", "police"}});
    }
    _s.audio.music().ending(ending);
}

void Main::resume_music() {
    _s.audio.music().start("main", 1.5);
}

// Sets the light energies from the indoor factor and the stored dusk together, so set_dusk() calls
// it again after changing its part.
void Main::set_interior(double k) {
    _interior = std::clamp(k, 0.0, 1.0);
    // Indoors the sky's light comes in through the windows only, and glossy tiles no longer
    // mirror it; at dusk the ambient light falls to 30 %: the lamps then carry the rooms.
    render::Environment& env = _s.app.render_world().environment();
    // Indoors lowers 0.9 to 0.4 and dusk multiplies by 0.3: a day outdoors gives 0.9, a day
    // indoors 0.4, dusk outdoors 0.27 and dusk indoors 0.12.
    env.ambient_energy = float((0.9 + (0.4 - 0.9) * _interior) * (1.0 - 0.7 * _dusk));
    env.reflection_energy = float(1.0 - 0.75 * _interior);
    // Without shadow maps nothing stops the sun at a wall or a ceiling: indoors it fades out
    // with the same factor, so closed rooms are lit by their windows' sky and their lamps.
    if (_sun) {
        const bool shadowed = _s.app.render_world().quality().shadows;
        const double sun_k = shadowed ? 1.0 : 1.0 - _interior;
        // Outdoors the energy is about 1.3 by day and 0.39 at full dusk. Without shadows a factor
        // of 0.5 halves it, and fully indoors it is 0.
        _sun->set_energy(float(2.1 * 0.62 * (1.0 - 0.7 * _dusk) * sun_k));
    }
}

void Main::set_dusk(double k) {
    // std::clamp would pass NaN on into each colour, so a value that is not finite, infinity
    // included, counts as 0.
    _dusk = std::clamp(std::isfinite(k) ? k : 0.0, 0.0, 1.0);
    const float f = float(_dusk);
    auto blend = [f](const std::string& day, const std::string& dusk) {
        return lerp_color(day, dusk, f);
    };
    render::Environment& env = _s.app.render_world().environment();
    env.sky_top = blend("#7fa6cf", "#2a3656");
    env.sky_horizon = blend("#cfd9e2", "#e8a070");
    env.ground_horizon = env.sky_horizon;
    env.sky_energy = 1.0f - 0.45f * f;
    // The day's ambient, turned to the blue of the evening sky.
    const glm::vec3 ambient = lerp_color("#dde5ee", "#5f584b", 0.35f);
    // At f = 0 this is the plain day colour. At 1 red falls to 62 % and blue only to 85 %, which
    // gives the blue cast.
    env.ambient_color = glm::mix(ambient, ambient * glm::vec3(0.62f, 0.66f, 0.85f), f);
    env.fog_color = blend("#cfd9e2", "#8c7a82");
    if (_sun) {
        _sun->set_color(blend("#fff1dc", "#ff9c5c"));
        // The sun sinks from 48 to 7 degrees above the horizon.
        _sun->set_rotation_euler({glm::radians(-48.0f + 41.0f * f), glm::radians(28.0f), 0.0f});
    }
    // Reapplies the last indoor factor, since the ambient and sun energies computed there depend
    // on the new dusk.
    set_interior(_interior);
}

void Main::_register_commands() {
    // {"cmd": "dusk", "k": 0..1}: the evening look (1 when "k" is left out, 0 the day again).
    _s.app.register_command("dusk", [this](const engine::json& r) {
        set_dusk(engine::js::num(r, "k", 1.0));
        return true;
    });
}

// Mouse clicks are dealt with first and never reach the key handling. Key repeats are dropped, so
// a held Escape or Tab does not flip its screen back and forth.
void Main::_on_input(const engine::InputEvent& ev) {
    if (ev.type == engine::InputEvent::Type::mouse_button && ev.down) {
        // A click while playing with a free pointer and nothing open takes the pointer back.
        if (_s.game.state == GameState::playing && !_s.app.is_mouse_captured() &&
            !(_menu && _menu->visible) && !(_hud && _hud->inv_open()))
            _s.app.set_mouse_captured(true);
        return;
    }
    if (ev.type != engine::InputEvent::Type::key || !ev.down || ev.repeat) return;
    Game& g = _s.game;
    switch (ev.keycode) {
        case SDLK_ESCAPE:
            // A multiplayer pause leaves the state at "playing", so an open menu is the only sign
            // of it. This test must come before the plain "playing" branch, which would open the
            // pause menu again.
            if (_s.net.mp() && g.state == GameState::playing && _menu && _menu->visible) {
                pause(false);
            } else if (g.state == GameState::playing) {
                // Escape closes an open inventory first; it takes a second press to pause.
                if (_hud && _hud->inv_open())
                    _hud->toggle_inventory(false);
                else
                    pause(true);
            } else if (g.state == GameState::paused) {
                pause(false);
            }
            break;
        case SDLK_TAB:
            if (g.state == GameState::playing && _hud) _hud->toggle_inventory();
            break;
        case SDLK_F5:
            // In multiplayer the restart goes through the session. A session that is active but
            // not yet multiplayer ignores the key, as restarting alone would pull this scene out
            // from under it.
            if (_s.net.mp())
                _s.net.restart_all();
            else if (!_s.net.active())
                restart();
            break;
        case SDLK_F1:
            if (_hud) _hud->toggle_help();
            break;
        default:
            break;
    }
}

// Steps the bodies only while this node may process, which its pausable mode ties to the tree's
// pause.
void Main::_step_physics(double h) {
    if (can_process()) _physics->step(h);
}

// Until ready_done is set, this only counts steps. After that, each system sees the results of
// those before it in the same step. The carpets, shards, fire, water, paint, customer and town are
// used without a null test, so they must exist before ready_done is set.
void Main::fixed_update(double h) {
    if (!ready_done) {
        // The second half of the start-up runs after two fixed steps, when ray queries see
        // the world's colliders.
        if (++_steps_since_start >= 2) _second_half();
        return;
    }
    Game& g = _s.game;
    bool trace = engine::log_enabled(engine::LogLevel::debug);
    std::string order;
    // Collects the names of the systems that ran, for the debug line at the end; with debug
    // logging off it builds no text.
    auto mark = [&](const char* what) {
        if (trace) order += order.empty() ? what : std::string(", ") + what;
    };
    // The clock moves first, so every system in this step reads the new time.
    g.time += h;
    mark("clock");
    // The elevator goes ahead of the other fixtures and is skipped in the loop below, or it would
    // move twice per step. The comma keeps both the update and its mark under the one condition.
    if (_elevator) _elevator->update(h), mark("elevator");
    for (Fixture* f : _fix_list)
        if (f != _elevator && !f->disabled) f->update(h);
    _carpets->update(h);
    mark("fixtures");
    if (_drive_test) _drive_test->step(h), mark("prologue");
    if (_prologue && _prologue->active) _prologue->update(h), mark("prologue");
    if (_player) _player->fixed_update(h), mark("player");
    _shards->update(h);
    mark("shards");
    _fire->update(h);
    mark("fire");
    _water->update(h);
    mark("water");
    _paint->update(h);
    mark("paint");
    if (_day) _day->update(h), mark("rules");
    _customer->update(h);
    mark("client");
    _town->update(h);
    mark("town");
    // Tickers run last and so find the step's state complete.
    g.run_tickers(h);
    mark("tickers");
    if (trace) log_debug("main", "step [%s]: %s", to_string(g.state), order.c_str());
}

// The menu camera is updated even before the start-up is done; everything after it waits for
// ready_done.
void Main::frame_update(double dt) {
    _menu_cam_update(dt);
    if (!ready_done) return;
    // How far this frame lies between two fixed steps; the player uses it to draw smooth motion.
    double alpha = _s.app.interpolation_fraction();
    if (_player) _player->frame_update(dt, alpha);
    PlayerCamera* cam = _player ? _player->camera() : nullptr;
    // The view camera is a copy of the player's camera, lens and cull mask included, so it has to
    // be copied again after anything that moves that camera.
    auto copy_view = [&] {
        if (!cam || !_view_cam) return;
        _view_cam->set_global_transform(cam->global_transform());
        _view_cam->set_fov(cam->fov_deg);
        _view_cam->set_near(cam->near_m);
        _view_cam->set_far(cam->far_m);
        _view_cam->set_cull_mask(cam->cull_mask);
    };
    // The drive's cameras move the player's camera after the effects: the view follows them.
    if (!_drive_test && !_prologue) copy_view();
    if (cam) _lamps->update(dt, cam->global_position());
    // Indoors the daylight's ambient gives way to the rooms' own, lower one.
    if (_player && _player->interior != _interior) set_interior(_player->interior);
    if (_fx) _fx->update(dt);
    if (_fx_draw) _fx_draw->sync();
    if (_contact_shadows) {
        // The list is built afresh each frame, so a prop that has gone leaves no shadow behind. A
        // prop for which of() gives nothing is passed over.
        std::vector<ShadowCaster> casters;
        for (const PropRef& r : _s.game.live_props())
            if (const Prop* p = r.as<Prop>())
                if (auto c = ContactShadows::of(*p)) casters.push_back(*c);
        _contact_shadows->sync(casters);
    }
    // The drive test and the prologue move the camera in their own frame call, so the copy comes
    // after it. The sound listener follows last and hears from the final position.
    if (_drive_test) _drive_test->frame(dt), copy_view();
    if (_prologue) _prologue->frame(dt), copy_view();
    if (cam) _s.audio.set_listener(*cam);
}

// The sections are lambdas that read the scene when a dump is taken, not now. Those for parts that
// may not be made yet test the pointer and return null JSON.
void Main::_add_dump_sections() {
    engine::StateDump& dump = _s.app.dump();
    dump.add_section(
        "fixtures",
        [this] {
            engine::json j = engine::json::object();
            for (Fixture* f : _fix_list) {
                j[f->id] = {{"cls", _fixture_classes[f->id]}};
                // A fixture without state of its own gets only its "cls" entry.
                if (engine::json st = f->state_json(); !st.is_null())
                    j[f->id]["state"] = std::move(st);
            }
            return j;
        },
        this);
    dump.add_section(
        "world_keys",
        [this] {
            engine::json j = engine::json::object();
            // A world value may point at live objects, which JSON cannot hold: a fixture is
            // written as its id and a reference to something else as null. In a list each such
            // null keeps its place, so positions still match.
            for (auto& [key, v] : _s.game.world) {
                if (v.is_ref()) {
                    auto* f = v.as<Fixture>();
                    j[key] = f ? engine::json(f->id) : engine::json();
                } else if (v.is_refs()) {
                    engine::json list = engine::json::array();
                    for (auto& r : std::get<Var::Refs>(v.storage())) {
                        auto* f = dynamic_cast<Fixture*>(r.get());
                        list.push_back(f ? engine::json(f->id) : engine::json());
                    }
                    j[key] = list;
                } else if (v.is_json()) {
                    j[key] = v.as_json();
                } else {
                    j[key] = v.to_json();
                }
            }
            return j;
        },
        this);
    Game* g = &_s.game;
    dump.add_section(
        "props", [g] { return props_dump(*g); }, this);
    dump.add_section(
        "player",
        [g] {
            engine::json j = Player::state_section(*g);
            // The footstep surface under the player's feet.
            if (const Player* p = g->get<Player>(Slot::player); p && j.is_object())
                j["surface"] = p->surface();
            return j;
        },
        this);
    dump.add_section(
        "shards", [this] { return _shards ? _shards->dump() : engine::json(); }, this);
    dump.add_section(
        "lamps", [this] { return _lamps ? _lamps->dump() : engine::json(); }, this);
    dump.add_section(
        "truck", [this] { return _truck_tools ? _truck_tools->dump() : engine::json(); }, this);
}

}  // namespace game
