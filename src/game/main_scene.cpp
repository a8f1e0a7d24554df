/*
 * Builds the playable scene and drives its simulation in a fixed order. enter_tree reads the data,
 * fills the hub's slots and makes the fixtures and systems; the second fixed step runs
 * _second_half, which sets the "menu" state, and start_game begins the day. After that
 * fixed_update advances the clock and the systems, while physics steps on a signal of the app. The
 * hub holds plain pointers to fixtures owned here, so exit_tree has to take them out. The hub's
 * state string decides what pausing may do.
 */
#include "game/main_scene.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "game/audio/audio.h"
#include "game/core/i18n.h"
#include "game/core/inp.h"
#include "game/core/interact.h"
#include "game/core/settings.h"
#include "game/core/u.h"
#include "game/game.h"
#include "game/game/game_manager.h"
#include "game/game/report.h"
#include "game/main_day_world.h"
#include "game/net/net.h"
#include "game/npc/customer.h"
#include "game/npc/town_sim.h"
#include "game/objects/fixtures.h"
#include "game/services.h"
#include "game/systems/fire_system.h"
#include "game/systems/paint_system.h"
#include "game/systems/shard_system.h"
#include "game/systems/water_system.h"
#include "game/world/elevator.h"
#include "game/world/lamp_pool.h"

namespace game {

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
    // The length test keeps the pointer two characters in from passing the end of the string.
    // Digits must run to the very end: "fx7b" stops at the b and counts as having no number.
    if (id.size() < 3) return LONG_MAX;
    char* end = nullptr;
    long n = std::strtol(id.c_str() + 2, &end, 10);
    return (end && *end == '\0') ? n : LONG_MAX;
}

// Both ends are included: 79 to 81 gives fx79, fx80 and fx81. The list is empty when to is below
// from.
std::vector<std::string> range_ids(int from, int to) {
    std::vector<std::string> ids;
    for (int i = from; i <= to; ++i) ids.push_back("fx" + std::to_string(i));
    return ids;
}

}  // namespace

Main::Main(Services& services, SceneHost& host)
    : engine::Node3D("Main"),
      _s(services),
      _host(host),
      _physics(std::make_unique<engine::physics::PhysicsWorld>()) {
    // Lets a pause of the tree stop this scene; _step_physics relies on it through can_process().
    set_pause_mode(engine::PauseMode::pausable);
}

// Defined here, where the classes held by unique_ptr are complete, as deleting them requires.
Main::~Main() = default;

// Later steps lean on earlier ones: the fixtures need the data, the lamp pool and the slots filled
// so far, the day's rules need their MainDayWorld, and the done button needs both the fixtures and
// the day.
void Main::enter_tree() {
    Game& g = _s.game;
    // 1. The scene is the hub's main object and world root; the prop registry starts over so
    // that the props built with the world take the same ids on every peer.
    g.set(Slot::main, this);
    g.set(Slot::world_root, this);
    _s.net.reset_world();

    // 3. The world and its data. The data files are checked by the program before the scene
    // is made; here they are read.
    if (auto fx = engine::load_json_file(_s.app.files().game_path("data/fixtures.json"))) {
        _fixtures_data = engine::js::obj(*fx, "fixtures");
        _world_keys = engine::js::obj(*fx, "worldKeys");
        _lamp_data = engine::js::arr(*fx, "lamps");
        const engine::json& order = engine::js::obj(*fx, "order");
        g.order.color = engine::js::str(order, "color", "mint");
        g.order.wrong = engine::js::str(order, "wrong", "pink");
    }

    // 6. The picker.
    _interact = std::make_unique<Interact>(g);
    g.set(Slot::interact, _interact.get());

    // 7. The lamp pool, before the fixtures: a ceiling lamp looks up its lamp while set up.
    _lamps = make_child<LampPool>();
    g.set(Slot::lamps, _lamps);
    // A preset without a light count falls back to 5, which makes a pool of 5 + 3 = 8.
    _lamps->set_pool(_s.settings.quality_preset().lights.value_or(5) + 3);
    _lamps->load_exported(_lamp_data, nullptr, &_s.app.rng());

    // 8. Shards.
    _shards = make_child<ShardSystem>();
    g.set(Slot::shards, _shards);

    // 10. The fixtures.
    _build_fixtures(_fixtures_data);

    // 11. Fire, paint and water.
    _fire = make_child<FireSystem>();
    g.set(Slot::fire, _fire);
    _paint = make_child<PaintSystem>();
    g.set(Slot::paint, _paint);
    _water = std::make_unique<WaterSystem>();

    // 17. The day's rules.
    _day_world = std::make_unique<MainDayWorld>(_s, *this);
    _day = make_child<GameManager>(DayServices::from(_s), *_day_world);
    g.set(Slot::game, _day);
    _day->add_dump_sections(_s.app.dump());
    // Hooked up here because _wire_buttons, which sets the same button's prompt, runs before _day
    // exists. The cast passes over a fixture of another class.
    if (auto* b = dynamic_cast<FxButton*>(g.fixture(engine::js::str(_world_keys, "doneButton", "fx71"))))
        b->on_press = [this] {
            if (_day) _day->press_done();
        };

    // 18. The client, 20. the town.
    _customer = make_child<Customer>(g);
    _town = make_child<TownSim>();
    g.set(Slot::town, _town);

    _s.app.input_event.connect(this, [this](const engine::InputEvent& ev) { _on_input(ev); });
    _s.app.fixed_step_done.connect(this, [this](double h) { _step_physics(h); });
    _add_dump_sections();
}

// The pointer is compared as well as the id, so an entry that now belongs to another fixture with
// the same id stays in the hub.
void Main::exit_tree() {
    // Fixtures are plain objects listed in the hub: take them out before they go.
    for (Fixture* f : _fix_list)
        if (_s.game.fixture(f->id) == f) _s.game.remove_fixture(f->id);
}

void Main::_build_fixtures(const engine::json& fixtures) {
    Game& g = _s.game;
    std::vector<std::string> ids;
    for (auto it = fixtures.begin(); it != fixtures.end(); ++it) ids.push_back(it.key());
    // Sorts by number, so that fx2 comes before fx10, which plain text order would reverse. Equal
    // numbers, among them all ids without one, fall back to the name, so the build order depends
    // on the ids alone.
    std::stable_sort(ids.begin(), ids.end(), [](const std::string& a, const std::string& b) {
        long na = fixture_number(a), nb = fixture_number(b);
        return na != nb ? na < nb : a < b;
    });

    FixtureEnv env;
    env.game = &g;
    env.i18n = &_s.i18n;
    env.audio = &_s.audio;

    std::vector<std::pair<std::string, std::unique_ptr<Fixture>>> fridges;
    // setup runs before add_fixture, so the hub never lists a fixture that is not set up.
    // _fixtures owns the object; the hub, _fix_list and _elevator keep plain pointers, which
    // survive the final move because only the unique_ptr moves.
    auto install = [&](const std::string& id, std::unique_ptr<Fixture> f, const std::string& cls) {
        f->setup(id, engine::js::obj(fixtures[id], "data"), env);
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
        // Fridges are held back until the others are installed, so that link() finds those in the
        // hub.
        if (cls == "Fridge") {
            fridges.emplace_back(id, std::move(f));
            continue;
        }
        install(id, std::move(f), cls);
    }
    for (auto& [id, f] : fridges) {
        // Taken before the call below, which moves f away and leaves it empty.
        Fridge* fridge = static_cast<Fridge*>(f.get());
        install(id, std::move(f), "Fridge");
        fridge->link(g);
    }

    // Has to follow the installs, since it turns ids into references to fixtures in the hub.
    _resolve_world_keys(_world_keys);

    // Two inclusive runs of nine ids each, fx79 to fx87 and fx88 to fx96.
    if (_elevator) _elevator->bind_buttons(g, range_ids(79, 87), range_ids(88, 96));
    _wire_buttons();
}

// Copies the data's named values into the hub's world table. A string that starts with "fx"
// becomes a reference, a list whose first entry does so becomes a list of references, and the rest
// stays JSON: "fx71" is stored as the fixture, {"on": false} as it is. For a list the first entry
// decides for all, so lists must not mix ids with other values.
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
    std::string lamp_id = engine::js::str(_world_keys, "lampSwitch", "fx3");
    if (auto* b = dynamic_cast<FxButton*>(g.fixture(lamp_id))) {
        // A function rather than a fixed text, so the translation is looked up each time the
        // prompt is asked for.
        b->prompt = [this] { return _s.i18n.ts("prompt.streetLights"); };
        b->on_press = [this] {
            Game& game = _s.game;
            // Works on a copy, which is written back at the end. The count() test comes first
            // because indexing the table would add a missing key.
            engine::json lamps = game.world.count("streetLamps") ? game.world["streetLamps"].as_json()
                                                                 : engine::json::object();
            // A missing "on" counts as off, so the first press lights the lamps.
            bool on = !engine::js::boolean(lamps, "on", false);
            lamps["on"] = on;
            for (const engine::json& e : engine::js::arr(lamps, "lamps"))
                _lamps->set_lamp(_lamps->get_lamp(int(engine::js::integer(e, "lamp", -1))), on);
            game.world["streetLamps"] = Var(lamps);
        };
    }
    std::string done_id = engine::js::str(_world_keys, "doneButton", "fx71");
    if (auto* b = dynamic_cast<FxButton*>(g.fixture(done_id))) {
        b->prompt = [this] { return _s.i18n.ts("prompt.done"); };
    }
}

// Runs once, since ready_done ends the branch that calls it. "menu" is set before the autostart
// check because start_game puts "playing" in its place.
void Main::_second_half() {
    Game& g = _s.game;
    _fire->build();
    _paint->build_hall();
    _spawn_props();
    ready_done = true;
    g.state = "menu";
    if (_s.app.args().has("autostart")) start_game(false);
}

void Main::_spawn_props() {
    auto list = engine::load_json_file(_s.app.files().game_path("data/spawned_props.json"));
    if (!list || !list->is_array()) return;
    for (const engine::json& rec : *list) {
        const engine::json& pos = engine::js::obj(rec, "pos");
        if (engine::js::num(pos, "x", 0) > 300.0) continue;  // the prologue's factory
        log_debug("main", "prop %s waits for the props to be built", engine::js::str(rec, "id").c_str());
    }
}

void Main::start_game(bool mp) {
    Game& g = _s.game;
    // Besides marking the start, this allows pause() to act and keeps the session from opening the
    // lobby.
    started = true;
    g.state = "playing";
    bool wanted = mp ? engine::js::boolean(_s.net.run(), "prologue", true)
                     : _s.settings.flag("prologue", true);
    if (wanted && !_s.app.args().has("noprologue"))
        log_info("main", "the prologue is not built yet: the day begins at once");
    if (_day) _day->begin(false);
    _s.app.set_mouse_captured(true);
    resume_music();
}

void Main::restart() {
    Game& g = _s.game;
    g.clear_for_restart();
    _s.audio.stop_all();
    // F5 can restart a paused game. Without this the tree would stay paused and the reloaded
    // scene, being pausable, would not run.
    _s.app.tree().set_paused(false);
    _host.reload_main();
}

// Does nothing before the start, in the menu or after the end, so the mouse and the state set
// there are left alone.
void Main::pause(bool on) {
    Game& g = _s.game;
    if (!started || g.state == "ending" || g.state == "menu") return;
    // A shared game cannot stop for one player, so only the typing flag and the mouse change; the
    // state and the tree go on.
    if (_s.net.mp()) {
        _s.net.typing = on;
        _s.app.set_mouse_captured(!on);
        return;
    }
    // Already in the wanted state: pausing twice, or resuming a game that is playing, changes
    // nothing.
    if (on == (g.state == "paused")) return;
    g.state = on ? "paused" : "playing";
    _s.app.tree().set_paused(on);
    _s.app.set_mouse_captured(!on);
}

void Main::end_game() {
    _s.game.state = "ending";
    _s.app.set_mouse_captured(false);
}

// Keeps the report as JSON and hands that same copy to the network before the local state turns to
// "ending". Endings not named below play no sound.
void Main::end(const RoundReport& report) {
    _report = report.to_json();
    _s.net.end_all(_report);
    _s.net.typing = false;
    end_game();
    std::string ending = report.ending;
    if (ending == "perfect" || ending == "good") {
        _s.audio.play("coins", engine::json::object());
    } else if (ending == "fire") {
        _s.audio.play("siren", engine::json{{"kind", "fire"}});
    } else if (ending == "flood") {
        _s.audio.play("siren", engine::json{{"kind", "police"}});
    }
}

void Main::resume_music() {}

// Blends the ambient light from 0.9 at k = 0 to 0.55 at k = 1; k = 0.5 gives 0.9 - 0.175 = 0.725.
// Values outside that range are clamped.
void Main::set_interior(double k) {
    k = std::clamp(k, 0.0, 1.0);
    ambient_energy = 0.9 + (0.55 - 0.9) * k;
}

void Main::_on_input(const engine::InputEvent& ev) {
    // Only the first press counts. With repeats let through, holding Escape would flip the pause
    // on and off.
    if (ev.type != engine::InputEvent::Type::key || !ev.down || ev.repeat) return;
    Game& g = _s.game;
    switch (ev.keycode) {
        case SDLK_ESCAPE:
            if (g.state == "playing") pause(true);
            else if (g.state == "paused") pause(false);
            break;
        case SDLK_F5:
            // In multiplayer the restart goes through the network. While a session is active but
            // not in multiplayer, the key does nothing.
            if (_s.net.mp()) _s.net.restart_all();
            else if (!_s.net.active()) restart();
            break;
        default: break;
    }
}

// Called by the app's signal and not by the tree, so a pause has to be checked here by hand.
void Main::_step_physics(double h) {
    if (can_process()) _physics->step(h);
}

void Main::fixed_update(double h) {
    if (!ready_done) {
        // The second half of the start-up runs after two fixed steps, when ray queries see
        // the world's colliders.
        if (++_steps_since_start >= 2) _second_half();
        // The step that runs the second half ends here as well, so the clock and the systems first
        // move on the third call.
        return;
    }
    Game& g = _s.game;
    // Read once per step; without debug logging, mark() builds no text.
    bool trace = engine::log_enabled(engine::LogLevel::debug);
    std::string order;
    auto mark = [&](const char* what) {
        if (trace) order += order.empty() ? what : std::string(", ") + what;
    };
    g.time += h;
    mark("clock");
    // The comma keeps both calls under the if, so the trace names the elevator only when there is
    // one.
    if (_elevator) _elevator->update(h), mark("elevator");
    // The elevator has had its turn above and is left out here, or it would move twice in a step.
    for (Fixture* f : _fix_list)
        if (f != _elevator && !f->disabled) f->update(h);
    mark("fixtures");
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
    g.run_tickers(h);
    mark("tickers");
    if (trace) log_debug("main", "step [%s]: %s", g.state.c_str(), order.c_str());
}

void Main::frame_update(double dt) {
    if (!ready_done) return;
    (void)dt;
}

void Main::_add_dump_sections() {
    engine::StateDump& dump = _s.app.dump();
    dump.add_section("fixtures", [this] {
        engine::json j = engine::json::object();
        for (Fixture* f : _fix_list) j[f->id] = {{"cls", _fixture_classes[f->id]}};
        return j;
    }, this);
    // Writes references as fixture ids, so the dump can be compared with the data file. A
    // reference that leads to no fixture becomes null, and in a list it keeps its place.
    dump.add_section("world_keys", [this] {
        engine::json j = engine::json::object();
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
    }, this);
}

}  // namespace game
