/*
 * Plays the background sound of a named scene, from two constant tables of reverb presets and
 * scenes. Each update first switches scene if the name changed, then reconciles the looping beds
 * at intervals, then counts down one timer per scattered event. The timers run parallel to the
 * scene's event list, so both must change together. Beds survive a scene change when the new scene
 * wants them too.
 */
#include "game/audio/ambient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/random.h"
#include "game/audio/audio.h"

namespace game {

namespace {

// Built on the first call and never changed, so references into it stay valid. The values follow
// the field order of ReverbPreset: size, wet, pre-delay.
const std::map<std::string, ReverbPreset>& presets() {
    static const std::map<std::string, ReverbPreset> table = {
        {"street", {0.6, 0.06, 12}},   {"yard", {1.0, 0.12, 18}},   {"industrial", {1.6, 0.14, 30}},
        {"stairwell", {2.2, 0.42, 8}}, {"stairs", {2.6, 0.55, 6}},  {"apartment", {0.45, 0.12, 4}},
        {"bathroom", {1.0, 0.35, 2}},  {"garage", {1.9, 0.32, 15}}, {"tunnel", {3.0, 0.5, 20}},
        {"cabin", {0.18, 0.1, 1}},     {"shop", {0.6, 0.14, 6}},    {"elevator", {0.3, 0.25, 1}},
    };
    return table;
}

const std::map<std::string, AmbientScene>& scenes() {
    static const std::map<std::string, AmbientScene> table = {
        {"yard",
         {{{"amb/yard", 0.9}},
          {{"amb1/bird", 3, 9, 8, 30, 4, 10, 0.7},
           {"amb1/crow", 14, 34, 20, 55, 6, 16, 0.8},
           {"amb1/horn_far", 12, 30, 70, 140, 1, 3, 0.8}}}},
        {"industrial",
         {{{"amb/industrial", 1.0}},
          {{"amb1/crow", 10, 25, 20, 60, 8, 20, 0.9},
           {"amb1/metal_creak", 8, 18, 12, 35, 3, 8, 0.8},
           {"amb1/machinery", 9, 22, 60, 130, 2, 6, 0.9},
           {"amb1/train_horn", 45, 100, 150, 260, 2, 4, 1.0},
           {"amb1/train_pass", 80, 160, 180, 260, 2, 4, 1.0},
           {"amb1/horn_far", 12, 28, 90, 150, 1, 3, 0.8},
           {"amb1/powerline_crackle", 10, 25, 10, 25, 8, 12, 0.6},
           {"amb1/bird", 8, 18, 15, 40, 5, 12, 0.5}}}},
        {"road",
         {{{"amb/road", 0.9}},
          {{"amb1/horn_far", 10, 25, 80, 150, 1, 3, 0.9},
           {"amb1/crow", 18, 40, 25, 60, 6, 14, 0.8},
           {"amb1/bird", 7, 16, 12, 35, 4, 10, 0.6},
           {"amb1/dog", 25, 60, 60, 120, 1, 2, 0.8}}}},
        {"cabin", {{{"amb/cabin", 0.6}}, {}}},
        {"shop", {{{"amb/shop", 1.0}}, {}, true}},
        {"stairwell",
         {{{"amb/stairwell", 0.9}},
          {{"amb1/neighbor", 14, 36, 4, 9, -3, 4, 0.8},
           {"door/creak", 30, 70, 6, 12, -4, 5, 0.25}}}},
        {"apartment",
         {{{"amb/apartment", 0.9}},
          {{"amb1/neighbor", 25, 60, 5, 9, -3, 3, 0.7},
           {"amb1/bird", 9, 22, 10, 22, 0, 6, 0.4},
           {"amb1/horn_far", 22, 50, 60, 120, 0, 3, 0.6}}}},
    };
    return table;
}

}  // namespace

// Example: "tunnel" has size 3.0 and gives 0.9375; anything from 3.2 up gives 1.
double ReverbPreset::room_size() const {
    return std::clamp(size / 3.2, 0.05, 1.0);
}

const ReverbPreset& reverb_preset(const std::string& name) {
    auto it = presets().find(name);
    return it != presets().end() ? it->second : presets().at("street");
}

const AmbientScene* ambient_scene(const std::string& name) {
    auto it = scenes().find(name);
    return it == scenes().end() ? nullptr : &it->second;
}

// Resets timers and muzak only; the beds follow at the next _check_beds, at most a quarter second
// later.
void Ambient::_enter(const std::string& scene, const glm::vec3& listener) {
    _scene = scene;
    _entered = true;
    const AmbientScene* sc = ambient_scene(scene);
    engine::Rng& rng = _audio.own_rng();
    _timers.clear();
    // The first wait is shortened so that a new scene is not silent for long: a bird set to 3..9 s
    // is first heard after 0.9..5.4 s.
    if (sc)
        for (const AmbientEvent& e : sc->events)
            _timers.push_back(rng.range(e.every_min * 0.3, e.every_max * 0.6));
    if (sc && sc->muzak) {
        // Music still playing is kept as it is, at the position where it was started.
        if (!_muzak || _muzak->ended()) {
            SoundOptions o;
            o.rng = &_audio.own_rng();
            o.ref = 6.0;
            _muzak = _audio.speaker(listener, 0.35, "shop", o);
        }
    } else if (_muzak) {
        _muzak->stop();
        _muzak.reset();
    }
}

// Compares the playing beds with those the scene wants: unwanted ones fade out, missing or ended
// ones start, the rest stay. A null scene wants none, so all fade out.
void Ambient::_check_beds(const AmbientScene* sc) {
    std::map<std::string, double> wanted;
    if (sc)
        for (const auto& [id, level] : sc->beds) wanted[id] = level;
    for (auto it = _beds.begin(); it != _beds.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        if (it->second.handle) it->second.handle->stop(1.6);
        // The entry goes at once while the sound fades, so returning during the fade starts a
        // fresh voice.
        it = _beds.erase(it);
    }
    for (const auto& [id, level] : wanted) {
        // Creates an empty entry for a new id; its null handle leads to the start below.
        Bed& bed = _beds[id];
        if (bed.handle && !bed.handle->ended()) {
            // Only a changed level glides: a bed in its 1.5 s fade-in keeps fading in.
            if (std::fabs(bed.level - level) > 1e-9) bed.handle->set_volume(level, 0.5);
            bed.level = level;
            continue;
        }
        bed.level = level;
        SoundOptions o;
        o.rng = &_audio.own_rng();
        o.vol = level;
        o.loop = true;
        o.bus = "ambient";
        // A random start point keeps a bed from opening on the same passage each time.
        o.offset_random = true;
        o.fade_in = 1.5;
        bed.handle = _audio.sample(id, o);
        if (!bed.handle) _audio.warn_missing(id, "ambience");
    }
}

// Expects to be called each frame with the listener's position. An empty name means "yard"; an
// unknown name is entered like any other but has no scene, so the beds stop and no events play.
void Ambient::update(double dt, const glm::vec3& listener, const std::string& scene_name) {
    const std::string name = scene_name.empty() ? "yard" : scene_name;
    if (!_entered || name != _scene) _enter(name, listener);
    const AmbientScene* sc = ambient_scene(_scene);

    _bed_check -= dt;
    if (_bed_check <= 0) {
        _bed_check = 0.25;
        _check_beds(sc);
    }
    if (!sc) return;
    engine::Rng& rng = _audio.own_rng();
    // An event plays at most once per update, however large dt is, because its timer is drawn anew
    // instead of catching up.
    for (size_t i = 0; i < sc->events.size() && i < _timers.size(); ++i) {
        _timers[i] -= dt;
        if (_timers[i] > 0) continue;
        const AmbientEvent& e = sc->events[i];
        _timers[i] = rng.range(e.every_min, e.every_max);
        // A random direction and distance on the horizontal plane: a = 0 and d = 10 puts the sound
        // 10 m along +x.
        double a = rng.range(0.0, 2.0 * std::numbers::pi);
        double d = rng.range(e.dist_min, e.dist_max);
        double y = rng.range(e.y_min, e.y_max);
        SoundOptions o;
        o.rng = &_audio.own_rng();
        o.pos = glm::vec3(listener.x + float(std::cos(a) * d), listener.y + float(y),
                          listener.z + float(std::sin(a) * d));
        o.vol = e.vol;
        o.bus = "ambient";
        if (!_audio.sample(e.id, o)) _audio.warn_missing(e.id, "ambience");
    }
}

engine::json Ambient::dump_beds() const {
    engine::json j = engine::json::object();
    for (const auto& [id, bed] : _beds)
        if (bed.handle && !bed.handle->ended()) j[id] = bed.level;
    return j;
}

}  // namespace game
