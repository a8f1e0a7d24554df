/*
 * Turns the device's facts and the player's settings into concrete render values. A GPU name is
 * matched to a tier, memory and core count can only lower it, and on mobile the screen size then
 * shifts the render scale; `pick` stores the outcome in the settings. The getters for scale and
 * frame cap read the settings afresh, an explicit value ahead of the automatic ones. `apply`
 * gathers everything into one record, pushes it to whichever targets are given and keeps it, while
 * `set_scale` later changes only the scale and upscaler. What `pick` stores therefore reaches the
 * renderer with the next `apply`.
 */
#include "game/core/gfx.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/core/app.h"
#include "engine/render/nodes3d.h"
#include "engine/render/render_world.h"
#include "game/core/settings.h"

namespace game {

using engine::json;
namespace render = engine::render;

namespace {

std::string lower(std::string s) {
    // The cast matters: std::tolower is undefined for a negative char, which bytes outside ASCII
    // can be.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool has(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// The digits of the first run after position `from`, any non-digits before it.
std::string first_digit_run(const std::string& s, size_t from) {
    size_t i = from;
    while (i < s.size() && !std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    size_t j = i;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    // Without a digit both indices stand at the end of the string and the result is empty.
    return s.substr(i, j - i);
}

// "mali", an optional hyphen, "g", then two or three digits; -1 otherwise.
int mali_number(const std::string& s) {
    size_t at = s.find("mali");
    if (at == std::string::npos) return -1;
    size_t i = at + 4;
    if (i < s.size() && s[i] == '-') ++i;
    if (i >= s.size() || s[i] != 'g') return -1;
    ++i;
    // Reads at most three digits: "mali-g78" gives 78 and "mali-g715" gives 715, while "mali-t880"
    // has already failed at the letter.
    size_t j = i;
    while (j < s.size() && j - i < 3 && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    if (j - i < 2) return -1;
    return std::stoi(s.substr(i, j - i));
}

int adreno_number(const std::string& s) {
    size_t at = s.find("adreno");
    if (at == std::string::npos) return -1;
    // Skipping non-digits steps over text between name and number: "adreno (tm) 650" gives 650.
    std::string run = first_digit_run(s, at + 6);
    return run.size() >= 3 ? std::stoi(run.substr(0, 3)) : -1;
}

// Lowers `tier` to at most `cap`; never raises it.
void cap_at(std::string& tier, const char* cap) {
    // An unknown tier has index -1, below every known cap, and stays as it is.
    if (Gfx::tier_index(tier) > Gfx::tier_index(cap)) tier = cap;
}

double clamp_scale(double v) {
    // std::clamp would pass NaN through, so a value that is not finite becomes full scale first.
    return std::isfinite(v) ? std::clamp(v, Gfx::SCALE_MIN, 1.0) : 1.0;
}

}  // namespace

json DeviceInfo::to_json() const {
    return {{"tier", tier},     {"gpu", gpu},     {"ram", ram}, {"cores", cores},
            {"screen", screen}, {"scale", scale}, {"fps", fps}, {"mobile", mobile}};
}

// The optional values are written as null when unset, so their keys are present in either case.
json GfxApplied::to_json() const {
    json j = {{"renderScale", render_scale},
              {"upscale", upscale},
              {"msaa", msaa},
              {"fxaa", fxaa},
              {"lodBias", lod_bias},
              {"lightShadowAtlas", light_shadow_atlas},
              {"sunShadowAtlas", sun_shadow_atlas},
              {"softShadows", soft_shadows},
              {"sunShadows", sun_shadows},
              {"shadowSplits", shadow_splits},
              {"ssao", ssao},
              {"glow", glow},
              {"lights", lights},
              {"simpleShading", simple_shading},
              {"objectLights", object_lights},
              {"fpsCap", fps_cap},
              {"vsync", vsync}};
    j["shadowDist"] = shadow_dist ? json(*shadow_dist) : json(nullptr);
    j["far"] = far ? json(*far) : json(nullptr);
    j["fogDensity"] = fog_density ? json(*fog_density) : json(nullptr);
    return j;
}

// Detection here only fills `_info`; the settings are not written until `auto_pick`.
Gfx::Gfx(Settings& settings) : _settings(settings), _info(detect(settings, settings.device())) {}

std::string Gfx::tier_ru(const std::string& tier) {
    if (tier == "low") return "Низко";
    if (tier == "high") return "Высоко";
    if (tier == "ultra") return "Ультра";
    return "Средне";
}

int Gfx::tier_index(const std::string& tier) {
    for (int i = 0; i < 4; ++i)
        if (tier == TIERS[i]) return i;
    return -1;
}

// Returns -1 when the marker is absent or the digit run after it is shorter than `min_digits`,
// which callers' thresholds then treat as an old or unknown model.
int Gfx::marker_number(const std::string& s, const std::string& marker, int min_digits) {
    size_t at = s.find(marker);
    if (at == std::string::npos) return -1;
    std::string run = first_digit_run(s, at + marker.size());
    if (int(run.size()) < min_digits) return -1;
    // Four digits at most, which also keeps std::stoi within range however long the run is.
    return std::stoi(run.substr(0, 4));
}

// The tests run from specific to general and the first match wins, so the order matters: the
// software renderers come first, and "iris" or "arc" must be tried before the plain "intel" that
// would rate them low.
std::string Gfx::desktop_tier(const std::string& gpu) {
    const std::string s = lower(gpu);
    if (has(s, "llvmpipe") || has(s, "swiftshader") || has(s, "basic render") || has(s, "softpipe"))
        return "low";
    if (has(s, "rtx")) {
        int n = marker_number(s, "rtx", 4);
        // The last two digits give the class within a series: 2060 and 3060 pass by 60, 3050 fails
        // both tests and is "high", and 4050 passes because it is above 3070.
        return (n >= 0 && (n % 100 >= 60 || n >= 3070)) ? "ultra" : "high";
    }
    // Plain number comparison: 1660 is "high", while 1050 and the older 980 are "medium"; so is a
    // name without a number, at -1.
    if (has(s, "gtx")) return marker_number(s, "gtx", 3) >= 1060 ? "high" : "medium";
    if (has(s, "mx") && has(s, "nvidia")) return "medium";
    if (has(s, "radeon") || has(s, "amd")) {
        int n = marker_number(s, "rx", 3);
        // 6600 gives "ultra", 580 "high" and 460 "medium"; a Radeon name without an "rx" number
        // gives -1 and is "medium" too.
        return n >= 5600 ? "ultra" : n >= 470 ? "high" : "medium";
    }
    if (has(s, "arc") && has(s, "intel")) return "high";
    if (has(s, "iris")) return "medium";
    if (has(s, "intel") || has(s, "uhd") || has(s, "hd graphics")) return "low";
    if (has(s, "nvidia") || has(s, "quadro")) return "high";
    if (has(s, "apple")) return "high";
    return "medium";
}

std::string Gfx::mobile_tier(const std::string& gpu) {
    const std::string s = lower(gpu);
    if (has(s, "adreno")) {
        int n = adreno_number(s);
        if (n >= 830) return "ultra";
        if (n >= 730) return "high";
        // The scale is not monotonic: 700 to 729 rate below 650 to 699, so this test has to stand
        // before the next one.
        if (n >= 700) return "medium";
        if (n >= 650) return "high";
        if (n >= 616) return "medium";
        // Covers 540 to 599 only, so 600 to 615 fall through to "low", as does an unreadable
        // number.
        if (n >= 540 && n <= 599) return "medium";
        return "low";
    }
    // Tried before "mali", so a name holding both words is rated "ultra".
    if (has(s, "immortalis")) return "ultra";
    if (has(s, "mali")) {
        int n = mali_number(s);
        if (n >= 615) return "high";
        if (n >= 610) return "medium";
        // Two-digit models share the scale with three-digit ones, so 78 needs its own test: 77 and
        // 57 are "medium", 52 is "low".
        if (n == 78) return "high";
        if (n >= 57) return "medium";
        return "low";
    }
    if (has(s, "xclipse") || has(s, "apple")) return "high";
    if (has(s, "powervr") || has(s, "img") || has(s, "ge8") || has(s, "bxm")) return "low";
    if (has(s, "maleoon")) return "high";
    return "medium";
}

DeviceInfo Gfx::detect(const Settings& settings, const DeviceFacts& facts) {
    DeviceInfo d;
    d.mobile = settings.is_mobile_mode();
    d.gpu = facts.gpu;
    // Kept to one decimal, with -1 for unknown, which skips the memory caps below.
    d.ram = facts.ram_gib > 0 ? std::round(facts.ram_gib * 10.0) / 10.0 : -1.0;
    d.cores = facts.cores;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%dx%d", facts.screen_w, facts.screen_h);
    d.screen = buf;

    d.tier = d.mobile ? mobile_tier(d.gpu) : desktop_tier(d.gpu);
    // Caps only lower: a phone rated "ultra" with 3.7 GiB becomes "medium", and one rated "low"
    // with 12 GiB stays "low".
    if (d.ram > 0) {
        if (d.mobile) {
            if (d.ram < 3.2)
                cap_at(d.tier, "low");
            else if (d.ram < 5.0)
                cap_at(d.tier, "medium");
            else if (d.ram < 7.0)
                cap_at(d.tier, "high");
        } else if (d.ram < 6.5) {
            cap_at(d.tier, "medium");
        }
    }
    // A core count of 0 means unknown and must not count as a weak processor.
    if (d.cores > 0 && d.cores < (d.mobile ? 6 : 4)) cap_at(d.tier, "medium");
    // The GL 3.3 renderer is a modern one: the compatibility renderer's cap never applies.

    const double pixels = double(facts.screen_w) * double(facts.screen_h);
    if (d.mobile) {
        static constexpr double BASE[] = {0.55, 0.7, 0.8, 0.9};
        // The table is indexed by tier; the max keeps an unknown tier's -1 from reading before it.
        double s = BASE[std::max(0, tier_index(d.tier))];
        // For a "medium" phone, 3200×1440 is above the upper bound and gives 0.7 - 0.08 = 0.62,
        // while 1280×720 is below the lower one and gives 0.85. "ultra" on the small screen would
        // reach 1.05 and is clamped to 1.
        if (pixels > 2400.0 * 1080.0 * 1.1)
            s -= 0.08;
        else if (pixels < 1600.0 * 720.0)
            s += 0.15;
        d.scale = std::clamp(s, SCALE_MIN, 1.0);
    } else if (d.tier == "low") {
        d.scale = pixels > 1920.0 * 1080.0 ? 0.75 : 0.85;
    } else {
        d.scale = 1.0;
    }
    d.fps = d.mobile && d.tier == "low" ? 30 : 60;
    return d;
}

DeviceInfo Gfx::pick(Settings& st, const DeviceFacts& facts, bool save) {
    DeviceInfo d = detect(st, facts);
    st.s["deviceTier"] = d.tier;
    st.s["deviceScale"] = d.scale;
    st.s["deviceFps"] = d.fps;
    st.s["deviceGpu"] = d.gpu;
    // Null removes the scale tuned for the earlier choice, since `render_scale` accepts numbers
    // only. A fixed "renderScale" or "fpsCap" is left alone and still wins.
    st.s["autoScale"] = nullptr;
    st.s["qualityAuto"] = true;
    st.s["quality"] = d.tier;
    st.s["ssao"] = nullptr;
    st.s["bloom"] = nullptr;
    if (save) st.save();
    return d;
}

DeviceInfo Gfx::auto_pick(bool save) {
    // `_info` is refreshed together with the settings so that `device_text` describes the same
    // detection.
    _info = pick(_settings, _settings.device(), save);
    return _info;
}

std::string Gfx::device_text() const {
    const DeviceInfo& d = _info;
    // Russian counts: 1 ядро, 2-4 ядра, 5-20 ядер (and so on by the last two digits).
    const int n = d.cores, tens = n % 100, ones = n % 10;
    // The teens are tested first because their last digit misleads: 12 takes "ядер", although 22
    // takes "ядра".
    const char* cores = (tens >= 11 && tens <= 14) ? "ядер"
                        : ones == 1                ? "ядро"
                        : (ones >= 2 && ones <= 4) ? "ядра"
                                                   : "ядер";
    std::string out = d.gpu.empty() ? std::string("видеокарта не определена") : d.gpu;
    char buf[96];
    if (d.ram > 0) {
        std::snprintf(buf, sizeof buf, " · %.0f ГБ ОЗУ", d.ram);
        out += buf;
    }
    if (n > 0) {
        std::snprintf(buf, sizeof buf, " · %d %s", n, cores);
        out += buf;
    }
    const DeviceFacts& f = _settings.device();
    if (f.screen_w > 0 && f.screen_h > 0) {
        std::snprintf(buf, sizeof buf, " · %d×%d", f.screen_w, f.screen_h);
        out += buf;
    }
    // Shows the tier stored in the settings, falling back to the detected one when nothing is
    // stored.
    return out + " → " + tier_ru(_settings.text("deviceTier", d.tier));
}

double Gfx::top_scale() const {
    double base = _settings.quality_preset().scale.value_or(1.0);
    const json& dev = _settings.g("deviceScale");
    // The device's own scale can only lower the preset's, and only on mobile with automatic
    // quality: a preset of 0.8 and a device value of 0.62 give 0.62.
    if (_settings.is_mobile_mode() && _settings.flag("qualityAuto", true) && dev.is_number())
        base = std::min(base, dev.get<double>());
    return clamp_scale(base);
}

double Gfx::render_scale() const {
    const json& fixed = _settings.g("renderScale");
    // A fixed scale is returned at once, limited neither by the preset nor by the device.
    if (fixed.is_number()) return clamp_scale(fixed.get<double>());
    double base = top_scale();
    const json& tuned = _settings.g("autoScale");
    if (_settings.flag("autoTune", true) && tuned.is_number() && std::isfinite(tuned.get<double>()))
        return std::clamp(tuned.get<double>(), SCALE_MIN, base);
    return base;
}

// 0 means no cap; a negative stored number is read the same way.
int Gfx::fps_cap() const {
    const json& cap = _settings.g("fpsCap");
    if (cap.is_number()) return std::max(0, int(cap.get<double>()));
    if (!_settings.is_mobile_mode()) return 0;
    const json& dev = _settings.g("deviceFps");
    if (dev.is_number()) return std::max(0, int(dev.get<double>()));
    return _settings.text("quality", "medium") == "low" ? 30 : 60;
}

double Gfx::refresh_rate() const {
    double hz = _settings.device().refresh_hz;
    return hz > 0 && std::isfinite(hz) ? hz : 60.0;
}

int Gfx::target_fps() const {
    // Rounded down, so a 59.94 Hz screen aims for 59, a rate it can hold.
    const int hz = int(std::floor(refresh_rate()));
    const int cap = fps_cap();
    // Without a cap the target stays at 60 even at 144 Hz; a cap of 120 on a 90 Hz screen gives
    // 90.
    return cap > 0 ? std::min(cap, hz) : std::min(60, hz);
}

double Gfx::shadow_dist() const {
    return _settings.quality_preset().shadow_dist.value_or(80.0);
}

const GfxApplied& Gfx::apply(const GfxTargets& t) {
    const QualityPreset q = _settings.quality_preset();
    const bool mobile = _settings.is_mobile_mode();
    const std::string level = _settings.text("quality", "medium");
    const bool mobile_low = mobile && level == "low";
    GfxApplied a;

    a.render_scale = render_scale();
    // Near full scale there is next to nothing to upscale, so the plain filter is enough; low
    // mobile keeps it at any scale.
    a.upscale = (a.render_scale >= 0.99 || mobile_low) ? "bilinear" : "fsr";
    a.msaa = std::clamp(q.msaa.value_or(1), 0, 3);
    // The two kinds of smoothing exclude each other: the preset's fxaa counts only when msaa is
    // off.
    a.fxaa = a.msaa == 0 && q.fxaa.value_or(false);
    a.lod_bias = q.lod_bias.value_or(1.0);
    const int size = q.shadow_size.value_or(2048);
    a.light_shadow_atlas = size * (mobile ? 1 : 2);
    a.sun_shadow_atlas = size;
    a.soft_shadows = q.soft_shadows.value_or(false);
    a.sun_shadows = q.shadows.value_or(true);
    // During the prologue the distance stays unset, and the sun below then keeps the one it has.
    if (!t.prologue_active) a.shadow_dist = shadow_dist();
    a.shadow_splits = mobile_low ? 1 : (mobile || level == "medium") ? 2 : 4;
    a.ssao = engine::js::as_bool(_settings.effective("ssao"), false);
    a.glow = engine::js::as_bool(_settings.effective("bloom"), false);
    if (!t.prologue_active && t.set_camera_far) {
        const double far = q.far.value_or(1500.0);
        a.far = far;
        // Thicker fog goes with a short view only: far 250 with a preset fog of 0.01 gives 0.01,
        // far 1500 gives 0.0025, which is also the minimum.
        a.fog_density = (q.draw_fog && far < 300.0) ? std::max(0.0025, *q.draw_fog) : 0.0025;
    }
    a.lights = q.lights.value_or(5) + 3;
    // Each lamp that reaches a draw costs every one of its pixels: "low" shades a draw with its
    // two nearest lamps only, and with the cheaper light model.
    a.simple_shading = level == "low";
    a.object_lights = level == "low" ? 2 : 16;
    a.fps_cap = fps_cap();
    a.vsync = true;

    if (t.world) {
        // Starts from the renderer's current settings, so fields not assigned here keep their
        // values.
        render::QualitySettings rq = t.world->quality();
        rq.render_scale = float(a.render_scale);
        rq.upscaler = a.upscale == "fsr" ? render::Upscaler::fsr : render::Upscaler::bilinear;
        // The preset holds an exponent: 1, 2 and 3 become 2, 4 and 8 samples, and 0 must stay 0,
        // not 1.
        rq.msaa = a.msaa == 0 ? 0 : 1 << a.msaa;  // the renderer counts samples
        rq.fxaa = a.fxaa;
        rq.lod_bias = float(a.lod_bias);
        rq.shadows = a.sun_shadows;
        rq.shadow_splits = a.shadow_splits;
        rq.shadow_atlas_size = a.sun_shadow_atlas;
        rq.soft_shadows = a.soft_shadows;
        rq.ssao = a.ssao;
        rq.glow = a.glow;
        rq.simple_shading = a.simple_shading;
        rq.object_lights = a.object_lights;
        t.world->set_quality(rq);
        render::Environment& env = t.world->environment();
        env.ssao = a.ssao;
        env.glow = a.glow;
        if (a.fog_density) env.fog_density = float(*a.fog_density);
    }
    if (t.sun) {
        render::LightDesc d = t.sun->desc();
        d.shadows = a.sun_shadows;
        if (a.shadow_dist) d.shadow_distance = float(*a.shadow_dist);
        t.sun->set_desc(d);
    }
    if (a.far && t.set_camera_far) t.set_camera_far(float(*a.far));
    if (t.set_lamp_pool) t.set_lamp_pool(a.lights);
    if (t.app) {
        t.app->set_frame_cap(a.fps_cap);
        t.app->set_vsync(a.vsync);
    }
    _applied = a;
    return _applied;
}

void Gfx::set_scale(double scale, render::RenderWorld* world) {
    // Kept to two decimals, so 0.834 is stored as 0.83 and the renderer gets the same number as
    // the settings.
    const double v = std::round(clamp_scale(scale) * 100.0) / 100.0;
    _settings.s["autoScale"] = v;
    _settings.save();
    _applied.render_scale = v;
    const bool mobile_low =
        _settings.is_mobile_mode() && _settings.text("quality", "medium") == "low";
    // Only the step up to fsr is made here; `apply` chooses the filter anew.
    if (v < 0.99 && _applied.upscale == "bilinear" && !mobile_low) _applied.upscale = "fsr";
    // Without a world the scale is still saved and recorded.
    if (!world) return;
    render::QualitySettings rq = world->quality();
    rq.render_scale = float(v);
    rq.upscaler = _applied.upscale == "fsr" ? render::Upscaler::fsr : render::Upscaler::bilinear;
    world->set_quality(rq);
}

}  // namespace game
