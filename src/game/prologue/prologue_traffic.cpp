// The prologue's road companions: the traffic with its light, and the road hazards; their
// feedback wired to the sounds, the HUD and the effects, and the command that spawns a
// vehicle.
#include <cmath>

#include "engine/assets/gltf_loader.h"
#include "engine/assets/model_instance.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/audio/audio.h"
#include "game/core/fx.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/services.h"
#include "game/player/player.h"
#include "game/player/player_camera.h"
#include "game/prologue/drive_truck.h"
#include "game/prologue/prologue.h"
#include "game/prologue/prologue_data.h"
#include "game/prologue/road_hazards.h"
#include "game/prologue/traffic.h"
#include "game/prologue/truck_systems.h"
#include "game/ui/hud.h"

namespace game {
namespace {

namespace js = engine::js;
using engine::json;
constexpr const char* TAG = "prologue";

}  // namespace

// Builds the traffic and the hazards as child nodes and hands each its hooks, through which they
// reach sound, HUD, effects and fines. The hooks capture `this` and look up the truck, camera and
// HUD when called, because these may come and go during the drive.
void Prologue::_make_traffic() {
    const PrologueData& data = _s.prologue.data(_s.app.files());
    TrafficHooks th;
    // No truck or no ground probe gives nullopt, which is distinct from ground at height 0.
    th.ground = [this](const glm::vec3& from, float len) -> std::optional<float> {
        if (_truck && _truck->m.ground) return _truck->m.ground(from, len);
        return std::nullopt;
    };
    th.camera = [this]() -> std::optional<glm::vec3> {
        if (PlayerCamera* cam = _player ? _player->camera() : nullptr)
            return cam->global_position();
        return std::nullopt;
    };
    th.honk = [this](const glm::vec3& at, double vol) {
        SoundOptions o;
        o.pos = at;
        o.vol = vol;
        _s.audio.play("horn", o);
    };
    // Only the crash scales with the impact: a vn of 4 gives strength 6. The glass plays at a
    // fixed volume.
    th.crash_sounds = [this](const glm::vec3& at, float vn) {
        SoundOptions o;
        o.pos = at;
        o.strength = 1.5 * vn;
        _s.audio.play("crash", o);
        SoundOptions g;
        g.pos = at;
        g.vol = 0.5;
        _s.audio.play("glass", g);
    };
    // `at` is a function rather than a point, so the bubble can ask for its place again while its
    // speaker moves.
    th.bubble = [this](const std::string& text, std::function<std::optional<glm::vec3>()> at) {
        if (HUD* hud = _s.game.get<HUD>(Slot::hud)) hud->bubble(text, std::move(at), 3.2, "driver");
    };
    th.text = [this](const std::string& key) { return _s.i18n.ts(key); };
    th.lines = [this](const std::string& key) { return _s.i18n.t_list(key); };
    // The "npc" key matters: the day report sums the fines under that key for its collision line.
    th.crash_fine = [this](int roubles) {
        fine("npc", roubles);
        _toast("prologue.fine.crash", "bad", {{"n", roubles}});
        _s.game.stats.add("npcHits");
    };
    _traffic = make_child<Traffic>(_s.app.rng(), std::move(th));
    // An empty path or a failed load leaves the scene null, and setup runs with that null.
    std::unique_ptr<engine::Node3D> scene;
    const auto path = _s.app.files().game_path(Traffic::SCENE);
    if (auto asset = path.empty() ? nullptr : engine::assets::load_model(path))
        scene = engine::assets::instantiate_model(*asset);
    _traffic->setup(_road, data, std::move(scene));

    HazardHooks hh;
    hh.splash = [this](const glm::vec3& at, int n) {
        if (FX* fx = _s.game.get<FX>(Slot::fx)) fx->splash(at, n);
    };
    hh.sound = [this](const std::string& name, const glm::vec3& at, double vol) {
        SoundOptions o;
        o.pos = at;
        o.vol = vol;
        _s.audio.play(name, o);
    };
    // The line goes to the HUD, or to the game's own say without one; the key joins the events
    // either way.
    hh.say = [this](const std::string& key) {
        const std::string text = _s.i18n.ts(key);
        if (HUD* hud = _s.game.get<HUD>(Slot::hud))
            hud->say(text, _s.i18n.ts("prologue.who.hobo"));
        else
            _s.game.say(text);
        events.push_back(key);
    };
    _hazards = make_child<RoadHazards>(_s.app.rng(), std::move(hh));
    _hazards->setup(_road, data);
}

// Does nothing without a truck, since both updates take its model. The headlight state goes in
// before the traffic's update and the light's state is copied out after it, so both belong to the
// same step.
void Prologue::_road_step(double h) {
    if (!_truck) return;
    if (_traffic) {
        if (_sys) _traffic->head_on = _sys->head;
        _traffic->update(h, _truck->m, s_now, lat_now);
        light_state = _traffic->light_state;
    }
    if (_hazards) _hazards->update(h, _truck->m, s_now, lat_now, _s.game.time);
}

// queue_free defers the deletion, so the pointers are cleared at once; _road_step and
// spawn_traffic test them to see whether anything is left to use. A second call does nothing.
void Prologue::_end_traffic() {
    if (_traffic) {
        _traffic->clear();
        _traffic->queue_free();
        _traffic = nullptr;
    }
    if (_hazards) _hazards->queue_free(), _hazards = nullptr;  // they lay on the world's road
}

// Returns false with a warning when there is no traffic or when lane or kind is invalid; otherwise
// the result is spawn_at's.
bool Prologue::spawn_traffic(const json& r) {
    if (!_traffic) {
        log_warn(TAG, "traffic_spawn: no traffic");
        return false;
    }
    // A missing "s" becomes NaN, which can't be mistaken for position 0 at the start of the road;
    // lane and speed have ordinary defaults.
    const double s = js::num(r, "s", std::nan("")), lane = js::num(r, "lane", 1.0),
                 v = js::num(r, "v", 0.0);
    // The finite test comes first, and the range is checked before the cast to int below. 1.5
    // fails the floor comparison, 4 the range.
    if (!std::isfinite(lane) || lane != std::floor(lane) || lane < 0 || lane > 3) {
        log_warn(TAG, "traffic_spawn: \"lane\" must be a whole number 0..3");
        return false;
    }
    // Three cases: unset when the request names no kind, false for a car, true for a lorry.
    std::optional<bool> heavy;
    if (js::has(r, "kind")) {
        const std::string kind = js::str(r, "kind", "");
        if (kind != "car" && kind != "lorry") {
            log_warn(TAG, "traffic_spawn: \"kind\" is \"car\" or \"lorry\"");
            return false;
        }
        heavy = kind == "lorry";
    }
    return _traffic->spawn_at(float(s), int(lane), float(v), heavy);
}

}  // namespace game
