/*
 * Keeps the player's settings in one JSON dictionary and derives the graphics values in force from
 * it. Construction starts from the defaults, merges the user file over them key by key, repairs
 * the level and the numbers, and then may run the automatic pick. Later changes go through the
 * dictionary to the file and on to listeners. Graphics values are built in layers: the desktop
 * preset, the mobile overrides, then the player's own switches. A level set for one run lives in
 * the dictionary while the level meant for the file is held beside it, and saving swaps the two.
 */
#include "game/core/settings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "engine/core/log.h"
#include "game/core/gfx.h"

namespace game {

using engine::json;

namespace {

enum class Kind { any, boolean, number, text };

// Expected types of the keys whose default is automatic (null); a file value of another type
// is dropped back to automatic.
Kind kind_of_auto_key(const std::string& key) {
    // Covers the keys whose default is null, since a null default says nothing about the type
    // wanted. A new automatic key needs a row here; without one it maps to Kind::any and accepts a
    // value of every type.
    static const std::map<std::string, Kind> kinds = {
        {"ssao", Kind::boolean},      {"bloom", Kind::boolean},   {"renderScale", Kind::number},
        {"shadowsOn", Kind::boolean}, {"postOn", Kind::boolean},  {"drawDist", Kind::text},
        {"grassDensity", Kind::text}, {"deviceTier", Kind::text}, {"deviceScale", Kind::number},
        {"deviceFps", Kind::number},  {"deviceGpu", Kind::text},  {"autoScale", Kind::number},
        {"fpsCap", Kind::number},
    };
    auto it = kinds.find(key);
    return it == kinds.end() ? Kind::any : it->second;
}

bool same_kind(const json& a, const json& b) {
    // JSON keeps integers and floats as different types, so a file's 80 has to match the default
    // 75.0 here.
    if (a.is_number() && b.is_number()) return true;
    return a.type() == b.type();
}

bool fits(Kind k, const json& v) {
    switch (k) {
        case Kind::boolean:
            return v.is_boolean();
        case Kind::number:
            return v.is_number();
        case Kind::text:
            return v.is_string();
        case Kind::any:
            return true;
    }
    return true;
}

// An empty fog means the distance changes only the far plane and leaves the preset's fog alone.
struct DrawDist {
    double far;
    std::optional<double> fog;
};

std::optional<DrawDist> draw_dist(const std::string& name) {
    if (name == "low") return DrawDist{60, 0.024};
    if (name == "medium") return DrawDist{110, 0.0135};
    if (name == "high") return DrawDist{420, std::nullopt};
    return std::nullopt;
}

}  // namespace

// The last number of a row is used only when the stored value is not finite; a finite one outside
// the range moves to the nearer end. For keys with a default of their own it repeats the value in
// defaults(), so change both together.
const std::vector<Settings::NumberRange>& Settings::number_ranges() {
    // The sliders' ranges (and the choices' for the automatic keys); the volumes and the
    // steering sensitivity, without a slider of their own, share their neighbours'.
    static const std::vector<NumberRange> ranges = {
        {"master", 0, 1, 0.8},      {"music", 0, 1, 0.4},       {"sfx", 0, 1, 0.9},
        {"ambient", 0, 1, 0.7},     {"ui", 0, 1, 0.6},          {"sensitivity", 0.2, 3, 1.0},
        {"fov", 60, 100, 75},       {"touchSens", 0.3, 3, 1.0}, {"steerSens", 0.3, 3, 1.0},
        {"renderScale", 0.5, 1, 1}, {"fpsCap", 0, 240, 0},
    };
    return ranges;
}

// The type of each value here is also the type the loader demands from the file, so changing a
// default from a number to text makes it reject numbers already stored. Null marks an automatic
// key, whose type comes from kind_of_auto_key().
const json& Settings::defaults() {
    static const json d = {
        {"lang", "ru"},
        {"profanity", true},
        {"quality", "medium"},
        {"master", 0.8},
        {"music", 0.4},
        {"sfx", 0.9},
        {"ambient", 0.7},
        {"ui", 0.6},
        {"rolloff", "inverse"},
        {"sensitivity", 1.0},
        {"fov", 75.0},
        {"invertY", false},
        {"brightness", 1.0},
        {"headBob", true},
        {"ssao", nullptr},
        {"bloom", nullptr},
        {"motionBlur", false},
        {"dof", false},
        {"showFps", false},
        {"prologue", true},
        {"prologueWeather", "random"},
        {"controlMode", "auto"},
        {"touchSens", 1.0},
        {"vibration", true},
        {"joySize", "m"},
        {"leftHanded", false},
        {"gyroSteer", "off"},
        {"steerSens", 1.0},
        {"autoQuality", true},
        {"renderScale", nullptr},
        {"shadowsOn", nullptr},
        {"postOn", nullptr},
        {"drawDist", nullptr},
        {"npcNames", true},
        {"npcLines", true},
        {"npcAggro", "medium"},
        {"npcLang", "auto"},
        {"grassDensity", nullptr},
        {"autoTune", true},
        {"qualityAuto", true},
        {"deviceTier", nullptr},
        {"deviceScale", nullptr},
        {"deviceFps", nullptr},
        {"deviceGpu", nullptr},
        {"autoScale", nullptr},
        {"fpsCap", nullptr},
    };
    return d;
}

bool Settings::is_level(const std::string& name) {
    return name == "low" || name == "medium" || name == "high" || name == "ultra";
}

QualityPreset Settings::desktop_preset(const std::string& level) {
    // Fields a branch leaves out stay empty and are then missing from to_json(): "high" and
    // "ultra" say nothing of fxaa, and only "low" sets grass_k.
    QualityPreset q;
    if (level == "low") {
        q = {.shadows = false,
             .shadow_size = 1024,
             .shadow_dist = 40,
             .lights = 3,
             .ssao = false,
             .bloom = false,
             .mirror = false,
             .particles = 0.5,
             .draw_fog = 0.012,
             .scale = 0.85,
             .msaa = 0,
             .fxaa = true,
             .lod_bias = 3.0,
             .grass_k = 0.6};
    } else if (level == "high") {
        q = {.shadows = true,
             .shadow_size = 2048,
             .shadow_dist = 80,
             .lights = 8,
             .ssao = true,
             .bloom = true,
             .mirror = true,
             .particles = 1.0,
             .draw_fog = 0.0085,
             .scale = 1.0,
             .msaa = 1,
             .lod_bias = 1.0};
    } else if (level == "ultra") {
        q = {.shadows = true,
             .shadow_size = 4096,
             .shadow_dist = 100,
             .soft_shadows = true,
             .lights = 12,
             .ssao = true,
             .bloom = true,
             .mirror = true,
             .particles = 1.0,
             .draw_fog = 0.0075,
             .scale = 1.0,
             .msaa = 2,
             .lod_bias = 0.75};
    } else {
        q = {.shadows = true,
             .shadow_size = 2048,
             .shadow_dist = 60,
             .lights = 5,
             .ssao = false,
             .bloom = true,
             .mirror = true,
             .particles = 0.8,
             .draw_fog = 0.0095,
             .scale = 1.0,
             .msaa = 0,
             .fxaa = true,
             .lod_bias = 1.5};
    }
    return q;
}

// Holds only what differs on mobile, to be laid over the desktop preset of the same level. "high"
// leaves out bloom and so keeps the desktop's true, while the explicit false for soft_shadows in
// "ultra" is needed to cancel the desktop's true. A level without a branch gives nothing, which
// leaves the desktop's "medium" fallback in force.
std::optional<QualityPreset> Settings::mobile_overrides(const std::string& level) {
    QualityPreset q;
    if (level == "low") {
        q = {.shadows = false,
             .shadow_size = 512,
             .shadow_dist = 25,
             .lights = 2,
             .ssao = false,
             .bloom = false,
             .mirror = false,
             .particles = 0.3,
             .draw_fog = 0.024,
             .far = 60,
             .scale = 0.6,
             .msaa = 0,
             .fxaa = false,
             .lod_bias = 4.0,
             .grass_k = 0.3};
    } else if (level == "medium") {
        q = {.shadows = true,
             .shadow_size = 1024,
             .shadow_dist = 35,
             .lights = 3,
             .ssao = false,
             .bloom = false,
             .mirror = false,
             .particles = 0.6,
             .draw_fog = 0.0135,
             .far = 110,
             .scale = 0.75,
             .msaa = 0,
             .fxaa = true,
             .lod_bias = 2.5,
             .grass_k = 0.6};
    } else if (level == "high") {
        q = {.shadows = true,
             .shadow_size = 2048,
             .shadow_dist = 50,
             .lights = 5,
             .ssao = false,
             .mirror = true,
             .particles = 0.8,
             .draw_fog = 0.009,
             .far = 250,
             .scale = 0.85,
             .msaa = 0,
             .fxaa = true,
             .lod_bias = 1.5,
             .grass_k = 0.85};
    } else if (level == "ultra") {
        q = {.shadows = true,
             .shadow_size = 2048,
             .shadow_dist = 70,
             .soft_shadows = false,
             .lights = 8,
             .ssao = true,
             .far = 420,
             .scale = 0.95,
             .msaa = 1,
             .lod_bias = 1.0};
    } else {
        return std::nullopt;
    }
    return q;
}

json QualityPreset::get(const std::string& key) const {
    // Looking the key up in the JSON form keeps the data names in one place, to_json(), at the
    // price of building the whole object for each call.
    json all = to_json();
    auto it = all.find(key);
    return it == all.end() ? json(nullptr) : *it;
}

json QualityPreset::to_json() const {
    json j = json::object();
    auto put = [&](const char* k, const auto& v) {
        // Tests whether the optional holds a value, not the value itself, so a stored false or 0
        // is still written.
        if (v) j[k] = *v;
    };
    put("shadows", shadows);
    put("shadowSize", shadow_size);
    put("shadowDist", shadow_dist);
    put("softShadows", soft_shadows);
    put("lights", lights);
    put("ssao", ssao);
    put("bloom", bloom);
    put("mirror", mirror);
    put("particles", particles);
    put("drawFog", draw_fog);
    put("far", far);
    put("scale", scale);
    put("msaa", msaa);
    put("fxaa", fxaa);
    put("lodBias", lod_bias);
    put("grassK", grass_k);
    return j;
}

// A present false or 0 replaces this preset's value too; only an empty field lets it through. A
// new field has to be added both here and in to_json(), or it is lost on mobile or in lookups by
// key.
void QualityPreset::overlay(const QualityPreset& o) {
    auto take = [](auto& mine, const auto& theirs) {
        if (theirs) mine = theirs;
    };
    take(shadows, o.shadows);
    take(shadow_size, o.shadow_size);
    take(shadow_dist, o.shadow_dist);
    take(soft_shadows, o.soft_shadows);
    take(lights, o.lights);
    take(ssao, o.ssao);
    take(bloom, o.bloom);
    take(mirror, o.mirror);
    take(particles, o.particles);
    take(draw_fog, o.draw_fog);
    take(far, o.far);
    take(scale, o.scale);
    take(msaa, o.msaa);
    take(fxaa, o.fxaa);
    take(lod_bias, o.lod_bias);
    take(grass_k, o.grass_k);
}

Settings::Settings(const engine::Files& files, DeviceFacts device, AutoPick auto_pick)
    : _files(files), _device(std::move(device)) {
    // Must come first: the test below reads the device keys and "qualityAuto" from the loaded
    // dictionary.
    _load();
    const json& gpu = g("deviceGpu");
    std::string gpu_text = gpu.is_string() ? gpu.get<std::string>() : engine::dump_json(gpu);
    // An empty "deviceTier" asks for a pick whatever the other keys say. With a tier stored, a
    // different adapter counts only while "qualityAuto" is on, so a level chosen by hand survives
    // a new graphics card.
    bool need_pick =
        g("deviceTier").is_null() || (flag("qualityAuto", true) && gpu_text != _device.gpu);
    if (need_pick) {
        if (auto_pick)
            auto_pick(*this, _device);
        else
            Gfx::pick(*this, _device);
    }
}

void Settings::_load() {
    // The defaults go in before anything can fail, so each early return below leaves a complete
    // dictionary.
    s = defaults();
    auto file = _files.read_user_file(PATH);
    if (!file) return;  // first run
    auto parsed = engine::parse_json(*file);
    if (!parsed || !parsed->is_object()) {
        // Kept for the player to look at; an older copy is never replaced.
        const char* what = parsed ? "not a JSON object" : "not valid JSON";
        std::filesystem::path p = _files.user_path(PATH);
        // Done before anything is saved, because save() writes to this same path and would replace
        // the player's damaged file.
        std::filesystem::path aside = engine::move_aside(p, ".bad");
        if (aside.empty())
            log_warn("settings", "'%s' is %s and cannot be moved aside; defaults loaded", p.c_str(),
                     what);
        else
            log_warn("settings", "'%s' is %s: kept aside as %s, defaults loaded", p.c_str(), what,
                     aside.filename().c_str());
        return;
    }
    const json& defs = defaults();
    // Entries are judged one at a time, so one bad value costs only its own key. With "fov":
    // "wide" the text is refused and 75 stays; "ssao": null is accepted as automatic, but "fov":
    // null is refused because its default is a number.
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
        auto d = defs.find(it.key());
        if (d == defs.end()) {
            s[it.key()] = *it;  // no default: kept as it is and written back
        } else if (d->is_null() ? (it->is_null() || fits(kind_of_auto_key(it.key()), *it))
                                : same_kind(*d, *it)) {
            s[it.key()] = *it;
        } else {
            log_warn("settings", "setting '%s' has the wrong type: using its default",
                     it.key().c_str());
        }
    }
    // The loop has checked only that the level is text, so an unknown word such as "best" is
    // caught here.
    if (!is_level(text("quality", ""))) s["quality"] = "medium";
    _clamp_numbers();
}

void Settings::_clamp_numbers() {
    for (const NumberRange& r : number_ranges()) {
        auto it = s.find(r.key);
        // Automatic keys hold null and are skipped, which keeps them automatic.
        if (it == s.end() || !it->is_number()) continue;
        double v = it->get<double>();
        // Finiteness is tested first because clamp cannot bring NaN into a range. A "fov" of 120
        // becomes 100, while a NaN becomes 75.
        double c = std::isfinite(v) ? std::clamp(v, r.lo, r.hi) : r.def;
        // Leaving early on an unchanged value also keeps its stored form, so an integer is not
        // rewritten as a float.
        if (c == v) continue;
        log_warn("settings", "setting '%s' is %g, outside %g..%g: using %g", r.key, v, r.lo, r.hi,
                 c);
        *it = c;
    }
}

const json& Settings::g(const std::string& key) const {
    return engine::js::get(s, key);
}

double Settings::number(const std::string& key, double def) const {
    return engine::js::num(s, key, def);
}

bool Settings::flag(const std::string& key, bool def) const {
    return engine::js::boolean(s, key, def);
}

std::string Settings::text(const std::string& key, const std::string& def) const {
    return engine::js::str(s, key, def);
}

// The order matters: the dictionary is complete before the save, and listeners run last, so they
// read the new values. They are told even when the save fails, since the change holds for this run
// anyway.
void Settings::set_value(const std::string& key, const json& value) {
    s[key] = value;
    if (key == "quality") {
        // Ends a run level before save() can put the old level back into the file. has_run_level()
        // could not notice this by itself when the player picks the very level the run was using.
        _stored_level.reset();
        s["ssao"] = nullptr;
        s["bloom"] = nullptr;
    }
    save();
    changed.emit(key);
}

bool Settings::set_run_level(const std::string& level) {
    if (!is_level(level)) return false;
    // Only the first call remembers the file's level. With "high" stored, setting "low" and then
    // "ultra" still saves "high". Nothing is saved or announced here, so a caller that needs
    // either must do it.
    if (!_stored_level) _stored_level = s["quality"];
    s["quality"] = level;
    _run_level = level;
    return true;
}

// Although const, this may drop the remembered level, which is why that member is mutable. Run
// "low" over a stored "high": once the screen writes "medium" into the dictionary, the "high" is
// forgotten and the next save writes "medium".
bool Settings::has_run_level() const {
    // A level written since (the settings screen writes the dictionary directly) is the
    // player's own: the run's level is over.
    if (_stored_level && text("quality", "") != _run_level) _stored_level.reset();
    return _stored_level.has_value();
}

bool Settings::save() const {
    std::string why;
    // The stored level is put into a copy, so the run keeps its own level in the dictionary while
    // the file gets the player's.
    json out = s;
    if (has_run_level()) out["quality"] = *_stored_level;
    if (_files.write_user_file(PATH, engine::dump_json(out, 2), &why)) {
        // A success arms the warning again, so a later failure is logged once more.
        _save_failed = false;
        return true;
    }
    // Saved on every change: one line until a save works again.
    if (!_save_failed)
        log_warn("settings", "cannot save '%s': %s", _files.user_path(PATH).c_str(), why.c_str());
    _save_failed = true;
    return false;
}

bool Settings::is_mobile_mode() const {
    std::string mode = text("controlMode", "auto");
    if (mode == "mobile") return true;
    if (mode == "pc") return false;
    // Reached for "auto" and for every other text; only the two explicit modes overrule the
    // device.
    return _device.mobile_platform;
}

// Each later step wins over the earlier ones, so their order is part of the result. Stored "ssao"
// and "bloom" values are not applied here; effective() does that.
QualityPreset Settings::quality_preset() const {
    std::string level = text("quality", "medium");
    QualityPreset q = desktop_preset(level);
    if (is_mobile_mode())
        if (auto m = mobile_overrides(level)) q.overlay(*m);
    if (const json& v = g("shadowsOn"); v.is_boolean()) q.shadows = v.get<bool>();
    // Works in one direction: false switches both effects off, while true leaves the preset's
    // choice as it was.
    if (const json& v = g("postOn"); v.is_boolean() && !v.get<bool>()) q.ssao = q.bloom = false;
    // Replaces the far plane, and the fog where the distance has one. On mobile "medium", a "high"
    // distance moves far from 110 to 420 but keeps the fog at 0.0135.
    if (auto dd = draw_dist(text("drawDist", ""))) {
        q.far = dd->far;
        if (dd->fog) q.draw_fog = dd->fog;
    }
    return q;
}

json Settings::effective(const std::string& name) const {
    const json& post = g("postOn");
    // Checked before the stored value, so "postOn" set to false beats an "ssao" the player turned
    // on.
    if ((name == "ssao" || name == "bloom") && post.is_boolean() && !post.get<bool>()) return false;
    const json& v = g(name);
    if (!v.is_null()) return v;
    // The preset answers to its own data keys: "scale" finds a value, but an automatic
    // "renderScale" gives null.
    return quality_preset().get(name);
}

}  // namespace game
