// The start-up of the main scene: the world and every system, built in a fixed order.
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
#include "engine/render/renderer.h"
#include "game/audio/audio.h"
#include "game/audio/music.h"
#include "game/core/bounds.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/gfx.h"
#include "game/core/gfx_tuner.h"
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
#include "game/main/main_lawn.h"
#include "game/main/main_truck.h"
#include "game/net/net.h"
#include "game/npc/char_rig.h"
#include "game/npc/customer.h"
#include "game/npc/town_sim.h"
#include "game/objects/carpet_cloth.h"
#include "game/objects/elevator.h"
#include "game/objects/fixtures.h"
#include "game/objects/sim_fixture.h"
#include "game/player/hobo_body.h"
#include "game/player/inventory.h"
#include "game/player/player.h"
#include "game/player/player_camera.h"
#include "game/player/viewmodel.h"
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
#include "game/ui/touch_ui.h"
#include "game/ui/ui_commands.h"
#include "game/world/lamp_pool.h"
#include "game/world/physics_space.h"
#include "game/world/world_body.h"
#include "game/world/world_loader.h"
#include "game/world/yard_fix.h"

namespace game {

namespace render = engine::render;
namespace {

// Classes of the fixtures data that are no fixtures; passed over without a warning.
constexpr const char* SKIP_CLS[] = {"Customer", "TownNpcView", "TownDogView", "Truck"};

bool is_skipped_class(const std::string& cls) {
    for (const char* c : SKIP_CLS)
        if (cls == c) return true;
    return false;
}

// The number after the first two characters of a fixture id ("fx10" -> 10); ids without one
// sort last, by name.
long fixture_number(const std::string& id) {
    if (id.size() < 3) return LONG_MAX;
    char* end = nullptr;
    long n = std::strtol(id.c_str() + 2, &end, 10);
    return (end && *end == '\0') ? n : LONG_MAX;
}

std::vector<std::string> range_ids(int from, int to) {
    std::vector<std::string> ids;
    for (int i = from; i <= to; ++i) ids.push_back("fx" + std::to_string(i));
    return ids;
}

}  // namespace

void Main::enter_tree() {
    _attach_hub();               // 1. the hub's main object and world root
    _build_environment();        // 2. sky, environment and sun
    if (!_load_world()) return;  // 3, 4. the world and its yard corrections
    _build_lawn();               // 5. the lawn
    _build_effects();            // 6. the picker; 7. the lamp pool; 8. effects and shards
    _build_prop_env();           // 9. the item definitions and the props' environment
    _build_fixtures(_loader->fixtures_data());  // 10. the fixtures
    _build_sims();                              // 11. fire, paint and water; 12. the ordered colour
    _hide_late_fixtures();                      // 13. the fixtures that wait hidden at the start
    // 14. The audio zones, the body sounds, the music command and the audio dump sections.
    MainAudio::attach(_s.app, _s.game, _s.audio);
    _build_player();  // 15. pockets, the player and the HUD
    _build_touch();   // 16. the touch controls, in mobile mode
    _build_day();     // 17. the day's rules
    _build_yard();    // 18. the client; 19. the yard truck; 20. the town and the menus
    _build_view();    // what is drawn, and the view camera
    _connect();       // input, physics step, commands and dump sections
}

void Main::_attach_hub() {
    Game& g = _s.game;
    // The scene is the hub's main object and world root; the prop registry starts over so
    // that the props built with the world take the same ids on every peer.
    g.set(Slot::main, this);
    g.set(Slot::world_root, this);
    g.set_space(this, _space.get());
    _s.net.reset_world();
    _s.inp.typing = false;
    _session_scene = std::make_unique<MainSessionScene>(*this, _s);
    _s.net.attach_scene(_session_scene.get());
}

void Main::_build_effects() {
    Game& g = _s.game;
    _interact = std::make_unique<Interact>(g);
    g.set(Slot::interact, _interact.get());

    // The lamp pool, before the fixtures: a ceiling lamp looks up its lamp while set up.
    _lamps = make_child<LampPool>(_s.app.render_world(), &_s.mats, &_s.app.rng());
    g.set(Slot::lamps, _lamps);
    _lamps->set_pool(_s.settings.quality_preset().lights.value_or(5) + 3);
    _lamps->load_exported(_loader->lamp_data(), _loader, &_s.app.rng());

    _fx = make_child<FX>(&_s.settings, _s.app.rng());
    g.set(Slot::fx, _fx);
    if (_s.app.renderer()) _fx_draw = std::make_unique<FxDraw>(_s.app.render_world(), *_fx);
    if (_s.app.renderer())
        _contact_shadows = std::make_unique<ContactShadows>(_s.app.render_world());
    _shards = make_child<ShardSystem>(_s.app.render_world(), _physics.get(), _s.app.rng());
    g.set(Slot::shards, _shards);
}

void Main::_build_prop_env() {
    Game& g = _s.game;
    // The item definitions are cached for the whole run.
    ItemDefs::load_defs(_s.defs, _s.app.files());
    ItemHooks::check_defs(_s.defs);
    _prop_env.reset(
        new PropEnv{g, _s.net, *_physics, _s.app.files(), _s.defs, _s.mats, _s.tex, _s.app.rng()});
    _prop_env->sound = &_s.audio;
    _prop_env->fx = _fx;
    _prop_env->shards = _shards;
    _prop_env->bodies = _bodies.get();
    _prop_env->world_root = this;
    // On the simulated clock a puppet's target ages by the engine's steps, so a seeded run
    // that goes faster or slower than the wall replays alike.
    if (_s.app.is_simulated_clock())
        _prop_env->wall_clock = [app = &_s.app] { return app->sim_time(); };
    _prop_bridge = std::make_unique<PropBridge>(*_prop_env);
    _prop_env->render = &_s.app.render_world();
    {
        Audio* a = &_s.audio;
        _prop_env->loop = [a](const std::string& name, const engine::json& opts) {
            return a->loop(name, SoundOptions::from_json(opts));
        };
    }
    _prop_env->pause_music = [a = &_s.audio] { a->music().stop(); };
    _prop_env->resume_music = [this] { resume_music(); };
    _carpets = std::make_unique<CarpetKeeper>(*_prop_env);
    _prop_env->carpets = _carpets.get();
    _carpets->add_dump_section(_s.app.dump());
}

void Main::_build_sims() {
    Game& g = _s.game;
    SimEnv senv{g, _s.app.rng()};
    senv.net = &_s.net;
    senv.render = &_s.app.render_world();
    senv.mats = &_s.mats;
    senv.tex = &_s.tex;
    senv.audio = &_s.audio;
    senv.physics = _physics.get();
    _fire = make_child<FireSystem>(senv);
    g.set(Slot::fire, _fire);
    _prop_env->fire = _fire;
    _paint = make_child<PaintSystem>(senv);
    g.set(Slot::paint, _paint);
    _water = std::make_unique<WaterSystem>(&_s.app.render_world());
    g.set(Slot::water, _water.get());
    _fire->add_dump_section(_s.app.dump());
    _paint->add_dump_section(_s.app.dump());
    _water->add_dump_section(_s.app.dump());

    // The ordered colour.
    g.order.color = engine::js::str(_loader->order(), "color", "mint");
    g.order.wrong = engine::js::str(_loader->order(), "wrong", "pink");
}

void Main::_build_player() {
    Game& g = _s.game;
    _inventory = std::make_unique<Inventory>(&_s.audio);
    g.set(Slot::inventory, _inventory.get());
    PlayerEnv penv{g, _s.net, _s.inp, *_physics, _s.app.rng()};
    penv.settings = &_s.settings;
    penv.sounds = &_s.audio;
    Audio* audio = &_s.audio;
    penv.loop = [audio](const std::string& name, const engine::json& opts) {
        return audio->loop(name, SoundOptions::from_json(opts));
    };
    penv.app = &_s.app;
    penv.spawner = _prop_bridge.get();
    penv.place_hook = _prop_bridge.get();
    penv.defs = &_s.defs;
    penv.files = &_s.app.files();  // the player's third-person body
    _player = make_child<Player>(penv);
    _set_hand_models();
    // The scene steps the player in its own order.
    _player->set_fixed_processing(false);
    _player->set_frame_processing(false);
    _hud_source = std::make_unique<MainHudSource>(_s);
    _hud = make_child<HUD>(_s.ui, _s.theme,
                           HUD::Deps{g, _s.i18n, &_s.audio, &_s.settings, _hud_source.get()});
    g.set(Slot::hud, _hud);
}

void Main::_set_hand_models() {
    // The item in the active pocket is shown in the hand: its model, scaled to the size asked,
    // made as the backpack makes its items.
    Viewmodel* vm = _player->viewmodel();
    if (!vm) return;
    const engine::Files* files = &_s.app.files();
    const ItemDefsStore* defs = &_s.defs;
    vm->set_model_factory([files, defs](const std::string& id, float size) {
        return HoboBody::item_model(*files, *defs, id, size);
    });
    vm->set_model_look(&ItemLooks::held_look);
}

void Main::_build_day() {
    Game& g = _s.game;
    _day_world = std::make_unique<MainDayWorld>(_s, *this);
    _day = make_child<GameManager>(DayServices::from(_s), *_day_world);
    g.set(Slot::game, _day);
    _day->add_dump_sections(_s.app.dump());
    if (auto* b = dynamic_cast<FxButton*>(
            g.fixture(engine::js::str(_loader->world_keys(), "doneButton", "fx71"))))
        b->on_press = [this] {
            if (_day) _day->press_done();
        };
}

void Main::_build_yard() {
    Game& g = _s.game;
    // The client; the yard truck with the procedural truck model on the world's truck
    // colliders; the town and the menus.
    _customer = make_child<Customer>(g, _customer_services());
    _truck = make_child<YardTruck>(*_prop_env);
    g.set(Slot::truck, _truck);
    _truck_tools = make_child<MainTruck>(_s, [this] {
        if (_menu_cam)
            _menu_cam->make_current();
        else if (_view_cam)
            _view_cam->make_current();
    });
    _truck_tools->build(*_truck, *_loader, *_physics);
    _truck_tools->register_commands();
    _town = make_child<TownSim>(
        g, _s.town_map, _s.app.files(), _s.app.rng().seed() ^ 0x70e1a5eedull,
        [defs = &_s.defs, files = &_s.app.files()](const std::string& id) {
            return ItemDefs::get_def(*defs, *files, id);
        },
        _town_services());
    g.set(Slot::town, _town);
    _town->attach(_s.app);
    engine::WeakRef<Customer> cust(_customer);
    _s.app.dump().add_section(
        "customer",
        [cust] {
            const Customer* c = cust.get();
            return c ? c->dump() : engine::json::object();
        },
        this);
    _menu_gfx = std::make_unique<MenuGfx>(_s.settings, _s.gfx);
    Menu::Deps menu_deps{g, _s.i18n, _s.settings, &_s.audio, this, _s.net.menu_net()};
    menu_deps.gfx = _menu_gfx.get();
    menu_deps.world = &_s.app.render_world();
    _menu = make_child<Menu>(_s.ui, _s.theme, menu_deps);
    g.set(Slot::menu, _menu);
}

namespace {

// The camera as the town's views judge their detail by.
std::function<std::optional<TownServices::Eye>()> town_eye(engine::App& app, Game* g) {
    engine::render::Renderer* r = app.renderer();
    if (!r) {
        // Nothing is drawn: the player's camera sees nothing, whatever it faces.
        return [g]() -> std::optional<TownServices::Eye> {
            const Player* p = g->get<Player>(Slot::player);
            if (!p) return std::nullopt;
            return TownServices::Eye{p->cam_pos(), nullptr};
        };
    }
    // The camera being drawn and its view volume, at the window's shape.
    engine::render::RenderWorld* rw = &app.render_world();
    return [g, rw, r]() -> std::optional<TownServices::Eye> {
        if (!g->get<Player>(Slot::player)) return std::nullopt;
        const engine::render::CameraDesc* c = rw->camera(rw->current_camera());
        if (!c) return std::nullopt;
        const glm::ivec2 size = r->output_size();
        const float aspect = size.y > 0 ? float(size.x) / float(size.y) : 16.0f / 9.0f;
        const glm::mat4 vp = glm::perspective(glm::radians(c->fov_y_deg), aspect, c->near, c->far) *
                             glm::inverse(c->transform);
        return TownServices::Eye{glm::vec3(c->transform[3]), [vp](const glm::vec3& at) {
                                     const glm::vec4 q = vp * glm::vec4(at, 1.0f);
                                     return q.w > 0.0f && std::abs(q.x) <= q.w &&
                                            std::abs(q.y) <= q.w && std::abs(q.z) <= q.w;
                                 }};
    };
}

}  // namespace

CustomerServices Main::_customer_services() {
    CustomerServices c;
    c.space = _space.get();
    c.net = &_s.net;
    c.audio = &_s.audio;
    c.i18n = &_s.i18n;
    Game* game = &_s.game;
    const engine::Files* files = &_s.app.files();
    c.rig = [game, files](engine::Node3D& at) -> std::unique_ptr<NpcRig> {
        return std::make_unique<CharRig>(at, *files, "assets/characters/biz.glb", 1.0f,
                                         [game] { return game->time; });
    };
    engine::WeakRef<HUD> hud(_hud);
    c.bubble = [hud](const std::string& text, CustomerServices::Anchor at, double dur,
                     const std::string& key) {
        if (HUD* h = hud.get()) h->bubble(text, std::move(at), dur, key);
    };
    return c;
}

TownServices Main::_town_services() {
    // The town's reach beyond the hub: the gateway, sounds, bodies in the scene's space,
    // bubbles on the HUD and the fire's size for its scares.
    TownServices t;
    t.net = &_s.net;
    t.audio = &_s.audio;
    t.space = _space.get();
    t.mobile = _s.settings.is_mobile_mode();
    t.profanity = _s.i18n.profanity();
    t.hide_me = _s.net.dedicated();
    engine::WeakRef<HUD> hud(_hud);
    t.bubble = [hud](const std::string& text, TownServices::Anchor at, double dur,
                     const std::string& key) {
        if (HUD* h = hud.get()) h->bubble(text, std::move(at), dur, key);
    };
    Game* g = &_s.game;
    const engine::Files* files = &_s.app.files();
    t.rig = [g, files](engine::Node3D& view, const std::string& model, float scale,
                       const glm::vec3* tint) -> std::unique_ptr<NpcRig> {
        char rel[96];
        std::snprintf(rel, sizeof rel, "assets/characters/town_%s.glb", model.c_str());
        return std::make_unique<CharRig>(
            view, *files, rel, scale, [g] { return g->time; }, tint);
    };
    t.eye = town_eye(_s.app, g);
    const Gfx* gfx = &_s.gfx;
    t.shadow_dist = [gfx] { return gfx->shadow_dist(); };
    t.dog_model = [files](engine::Node3D& view) -> engine::Node3D* {
        auto model =
            engine::assets::load_model_scene(files->game_path("assets/characters/dog.glb"));
        return static_cast<engine::Node3D*>(view.add_child(std::move(model)));
    };
    t.fire_total = [g] {
        const FireSystem* f = g->get<FireSystem>(Slot::fire);
        return f ? f->total() : 0.0;
    };
    return t;
}

void Main::_build_view() {
    // Every model below the scene is drawn (only when something draws), through the view of
    // the player's camera.
    if (_s.app.renderer())
        _sync = make_child<engine::assets::ModelRenderSync>(_s.app.render_world(), this);
    _view_cam =
        make_child<render::Camera3D>(_s.app.render_world(), render::CameraDesc{}, "ViewCamera");
}

void Main::_connect() {
    Game& g = _s.game;
    _s.game_input.connect(this, [this](const engine::InputEvent& ev) { _on_input(ev); });
    _s.app.fixed_step_done.connect(this, [this](double h) { _step_physics(h); });
    Player::register_commands(_s.app, g);
    register_sim_commands(_s.app, g, _s.net);
    register_item_commands(_s.app, g);
    register_ui_commands(_s.app, g);
    _register_commands();
    _add_dump_sections();
}

void Main::_build_environment() {
    render::RenderWorld& w = _s.app.render_world();
    render::Environment env;
    env.background = render::Background::sky;
    env.sky_top = render::color_from_hex("#7fa6cf");
    env.sky_horizon = render::color_from_hex("#cfd9e2");
    env.ground_horizon = render::color_from_hex("#cfd9e2");
    env.ground_bottom = render::color_from_hex("#5f584b");
    env.ambient_color =
        glm::mix(render::color_from_hex("#dde5ee"), render::color_from_hex("#5f584b"), 0.35f);
    env.ambient_energy = 0.9f;
    env.tonemap = render::ToneMapper::aces;
    env.exposure = 1.0f;
    env.ssao = engine::js::as_bool(_s.settings.effective("ssao"), false);
    env.glow = engine::js::as_bool(_s.settings.effective("bloom"), false);
    env.fog = true;
    env.fog_density = 0.0025f;
    env.fog_color = render::color_from_hex("#cfd9e2");
    w.set_environment(env);

    _sun = make_child<render::DirectionalLight3D>(w, "Sun");
    _sun->set_color(render::color_from_hex("#fff1dc"));
    _sun->set_energy(2.1f * 0.62f);
    _sun->set_shadows(true);
    // Yaw, then pitch, then roll: -48 degrees about x, 28 about y.
    _sun->set_rotation_euler({glm::radians(-48.0f), glm::radians(28.0f), 0.0f});
    // The render quality and the sun now; the rest when the tuner applies everything.
    _s.gfx.apply(_gfx_targets());
}

bool Main::_load_world() {
    _loader = make_child<WorldLoader>(*_space, &_s.mats);
    _s.game.set(Slot::loader, _loader);
    if (!_loader->load_world(_s.app.files())) {
        log_error("main", "the world cannot be loaded: %s", _loader->error().c_str());
        _s.app.quit(1);
        return false;
    }
    YardFix::apply(*_loader, _s.mats);
    return true;
}

void Main::_build_lawn() {
    // Without its data or masks the lawn stays unbuilt: one log line, and the game runs on.
    _lawn = make_child<MainLawn>(_s, _sun);
    _lawn->build();
    _lawn->attach(_s.app);
}

void Main::_build_fixtures(const engine::json& fixtures) {
    Game& g = _s.game;
    std::vector<std::string> ids;
    for (auto it = fixtures.begin(); it != fixtures.end(); ++it) ids.push_back(it.key());
    std::stable_sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        long na = fixture_number(a), nb = fixture_number(b);
        return na != nb ? na < nb : a < b;
    });

    FixtureEnv env;
    env.game = &g;
    env.i18n = &_s.i18n;
    env.audio = &_s.audio;
    env.loader = _loader;
    env.world = _loader;
    env.props = _prop_env.get();
    env.rng = &_s.app.rng();
    Audio* audio = &_s.audio;
    env.loop = [audio](const std::string& name, const engine::json& opts) {
        return audio->loop(name, SoundOptions::from_json(opts));
    };
    env.settings = &_s.settings;
    env.render = &_s.app.render_world();

    std::vector<std::pair<std::string, std::unique_ptr<Fixture>>> fridges;
    auto install = [&](const std::string& id, std::unique_ptr<Fixture> f, const std::string& cls) {
        if (auto* sf = dynamic_cast<SimFixture*>(f.get())) sf->props = _prop_env.get();
        f->setup(id, engine::js::obj(fixtures[id], "data"), env);
        if (auto* door = dynamic_cast<Door*>(f.get())) {
            if (WorldBody* body = _loader->body(door->body_ref)) {
                engine::WeakRef<WorldBody> ref(body);
                glm::vec3 at = body->pose().position;
                door->turn_body = [ref, at](float yaw) {
                    if (WorldBody* b = ref.get())
                        b->set_pose(at, glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
                };
            }
        }
        g.add_fixture(*f);
        _fix_list.push_back(f.get());
        _fixture_classes[id] = cls;
        if (auto* e = dynamic_cast<Elevator*>(f.get())) {
            _elevator = e;
            g.set(Slot::elevator, e);
        }
        _fixtures.push_back(std::move(f));
    };
    for (const std::string& id : ids) {
        std::string cls = engine::js::str(fixtures[id], "cls");
        if (is_skipped_class(cls)) continue;
        std::unique_ptr<Fixture> f = make_fixture(cls);
        if (!f) {
            log_warn("main", "Нет класса фикстуры %s", cls.c_str());
            continue;
        }
        if (cls == "Fridge") {
            fridges.emplace_back(id, std::move(f));
            continue;
        }
        install(id, std::move(f), cls);
    }
    for (auto& [id, f] : fridges) {
        Fridge* fridge = static_cast<Fridge*>(f.get());
        install(id, std::move(f), "Fridge");
        fridge->link(g);
    }

    _resolve_world_keys(_loader->world_keys());
    if (_elevator) _elevator->bind_buttons(g, range_ids(79, 87), range_ids(88, 96));
    _wire_buttons();
}

void Main::_resolve_world_keys(const engine::json& keys) {
    Game& g = _s.game;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const engine::json& v = it.value();
        if (v.is_string() && v.get<std::string>().rfind("fx", 0) == 0) {
            g.world[it.key()] = Var::ref(g.fixture(v.get<std::string>()));
        } else if (v.is_array() && !v.empty() && v[0].is_string() &&
                   v[0].get<std::string>().rfind("fx", 0) == 0) {
            Var::Refs refs;
            for (const engine::json& e : v) refs.emplace_back(g.fixture(engine::js::as_str(e)));
            g.world[it.key()] = Var(std::move(refs));
        } else {
            g.world[it.key()] = Var(v);
        }
    }
}

void Main::_wire_buttons() {
    Game& g = _s.game;
    std::string lamp_id = engine::js::str(_loader->world_keys(), "lampSwitch", "fx3");
    if (auto* b = dynamic_cast<FxButton*>(g.fixture(lamp_id))) {
        b->prompt = [this] { return _s.i18n.ts("prompt.streetLights"); };
        b->on_press = [this] {
            // The street lamps' record is the world data's own: flip it in place.
            engine::json& lamps = _loader->world_keys()["streetLamps"];
            bool on = !engine::js::boolean(lamps, "on", false);
            lamps["on"] = on;
            for (const engine::json& e : engine::js::arr(lamps, "lamps"))
                _lamps->set_lamp(_lamps->get_lamp(int(engine::js::integer(e, "lamp", -1))), on);
            _s.game.world["streetLamps"] = Var(lamps);
        };
    }
    std::string done_id = engine::js::str(_loader->world_keys(), "doneButton", "fx71");
    if (auto* b = dynamic_cast<FxButton*>(g.fixture(done_id)))
        b->prompt = [this] { return _s.i18n.ts("prompt.done"); };
}

void Main::_hide_late_fixtures() {
    for (int n = 97; n <= 104; ++n) {
        std::string id = "fx" + std::to_string(n);
        for (const char* suffix : {"_model_root", "_root", "_model", "_group"})
            if (auto* node = dynamic_cast<engine::Node3D*>(_loader->node_named(id + suffix)))
                node->set_visible(false);
        _loader->remove_hits(id);
    }
}

// The game's start, steps 3 and 4: the prologue when it is wanted (the room's run setting in
// a network game, else the setting) and not refused on the command line, nor on the drive's
// bench. It hands over to the day itself when it ends.
bool Main::_make_prologue(bool mp) {
    const bool wanted = mp ? engine::js::boolean(_s.net.run(), "prologue", true)
                           : _s.settings.flag("prologue", true);
    if (!wanted || _s.app.args().has("noprologue") || _drive_test || _prologue) return false;
    PrologueHost host;
    host.load_yard_cargo = [this](bool only_cargo) {
        if (_truck) _truck->load_cargo(only_cargo);
    };
    host.begin_day = [this] {
        if (_day) _day->begin(true);
    };
    host.set_shadow_distance = [this](float metres) {
        if (!_sun) return;
        render::LightDesc d = _sun->desc();
        d.shadow_distance = metres;
        _sun->set_desc(d);
    };
    host.graphics_shadow_distance = [this] { return float(_s.gfx.shadow_dist()); };
    host.sun_energy = [this] { return _sun ? _sun->desc().energy : 1.0f; };
    host.set_sun_energy = [this](float e) {
        if (_sun) _sun->set_energy(e);
    };
    host.apply_graphics = [this] {
        // After the frame in which the prologue let go of the view.
        _s.game.after(this, 0.0, [this] {
            if (_tuner) _tuner->apply();
        });
    };
    _prologue = make_child<Prologue>(_s, *_physics, *_prop_env, _player, std::move(host));
    _s.game.set(Slot::prologue, _prologue);
    _prologue->register_commands();
    Prologue* p = _prologue;
    _s.app.dump().add_section(
        "prologue", [p] { return p->dump(); }, p);
    _prologue->begin();
    return true;
}

void Main::_build_touch() {
    if (!_s.settings.is_mobile_mode()) return;
    engine::WeakRef<Player> player(_player);
    engine::WeakRef<HUD> hud(_hud);
    TouchUI::Deps d{_s.settings, _s.inp, _s.game};
    d.has_player = [player] { return player.get() != nullptr; };
    d.is_driving = [player] { return player.get() && player.get()->driving; };
    d.kick_charge = [player] { return player.get() ? player.get()->kick_charge() : -1.0f; };
    d.menu_visible = [this] { return _menu && _menu->visible; };
    d.inv_open = [hud] { return hud.get() && hud.get()->inv_open(); };
    d.pause = [this] { pause(true); };
    d.toggle_inventory = [hud] {
        if (HUD* h = hud.get()) h->toggle_inventory();
    };
    _touch = make_child<TouchUI>(_s.ui, d);
    TouchUI* touch = _touch;
    // Every touch of the window, whatever the interface did with it: the controls decide
    // themselves which ones they take.
    _s.app.input_event.connect(touch,
                               [touch](const engine::InputEvent& ev) { touch->handle_touch(ev); });
    _s.app.dump().add_section(
        "touch", [touch] { return touch->to_json(); }, touch);
}

GfxTargets Main::_gfx_targets() {
    GfxTargets t;
    t.world = &_s.app.render_world();
    t.sun = _sun;
    if (_player && _player->camera()) {
        engine::WeakRef<PlayerCamera> cam(_player->camera());
        t.set_camera_far = [cam](float far) {
            if (PlayerCamera* c = cam.get()) c->far_m = far;
        };
    }
    if (_lamps)
        t.set_lamp_pool = [lamps = engine::WeakRef<LampPool>(_lamps)](int n) {
            // A new pool takes every light back: only when the count changes.
            if (LampPool* l = lamps.get(); l && l->pool_size() != n) l->set_pool(n);
        };
    t.app = &_s.app;
    const Prologue* pro = _s.game.get<Prologue>(Slot::prologue);
    t.prologue_active = pro && pro->active;
    return t;
}

void Main::_build_gfx() {
    _tuner = make_child<GfxTuner>(
        GfxTuner::Deps{_s.settings, _s.gfx, _s.game, &_s.ui, [this] { return _gfx_targets(); }});
    _tuner->apply();
    engine::WeakRef<GfxTuner> tuner(_tuner);
    // {"cmd": "frame_time", "ms": 40}: the tuner sees every frame take that long (0: the
    // App's own frame time).
    _s.app.register_command("frame_time", [tuner](const engine::json& r) {
        GfxTuner* t = tuner.get();
        if (!t) return false;
        double ms = engine::js::num(r, "ms", 0.0);
        if (!std::isfinite(ms) || ms < 0 || ms > 10000) {
            log_warn("gfx", "frame_time: 'ms' must be 0..10000, skipped");
            return true;
        }
        t->set_frame_time_ms(ms);
        return true;
    });
    // {"cmd": "setting", "key": "quality", "value": "low"}: through the settings' set_value.
    Settings* settings = &_s.settings;
    _s.app.register_command("setting", [settings](const engine::json& r) {
        const std::string key = engine::js::str(r, "key");
        const engine::json& defs = Settings::defaults();
        auto d = defs.find(key);
        const engine::json& v = engine::js::get(r, "value");
        if (key.empty() || !engine::js::has(r, "value")) {
            log_warn("settings", "setting: needs a \"key\" and a \"value\", skipped");
            return true;
        }
        if (d != defs.end() && !d->is_null() && !v.is_null() &&
            !(d->is_number() && v.is_number()) && d->type() != v.type()) {
            log_warn("settings", "setting '%s': wrong type of value, skipped", key.c_str());
            return true;
        }
        settings->set_value(key, v);
        return true;
    });
    _s.app.dump().add_section(
        "gfx", [tuner] { return tuner.get() ? tuner.get()->to_json() : engine::json(); }, _tuner);
}

}  // namespace game
