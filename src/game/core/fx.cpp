/*
 * Creates and moves the particles of the game's visual effects. Each effect method of FX fills
 * ParticleSpec records with random values and emits them into one of two fixed-size pools: flames
 * and sparks go to the additive one, the rest to the blended one. FX::update then ages and moves
 * both pools, and every live particle's colour, size and life fraction are written to the draw
 * arrays. Some effects scale their particle count by the quality factor k(), others use the
 * caller's count as it is.
 */
#include "game/core/fx.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/random.h"
#include "game/core/mats.h"
#include "game/core/settings.h"

namespace game {

// Every array gets its full size here, so emitting and updating never grow them. Live particles
// fill the indices from 0 to _count - 1 without gaps.
PSystem::PSystem(size_t capacity)
    : _cap(capacity),
      _pos(capacity),
      _vel(capacity),
      _age(capacity),
      _life(capacity),
      _s0(capacity),
      _s1(capacity),
      _c0(capacity),
      _c1(capacity),
      _a0(capacity),
      _a1(capacity),
      _grav(capacity),
      _drag(capacity),
      _floor(capacity),
      _draw_color(capacity),
      _draw_size(capacity),
      _draw_t(capacity),
      _seed(capacity) {}

void PSystem::emit(const ParticleSpec& s) {
    // A full pool drops the new particle instead of replacing an old one.
    if (_count >= _cap) return;
    size_t i = _count++;
    _pos[i] = s.pos;
    _vel[i] = s.vel;
    _age[i] = 0.0f;
    // The lower limit keeps _write_draw from dividing by zero.
    _life[i] = std::max(s.life, 1e-4f);
    _s0[i] = s.s0;
    // Without an end size or end colour the particle keeps its starting one.
    _s1[i] = s.s1.value_or(s.s0);
    _c0[i] = s.c0;
    _c1[i] = s.c1.value_or(s.c0);
    _a0[i] = s.a0;
    _a1[i] = s.a1;
    _grav[i] = s.grav;
    _drag[i] = s.drag;
    _floor[i] = s.floor;
    // Multiplying by a large odd constant spreads out the seeds of particles emitted one after
    // another. The seed moves with its particle when the slot changes.
    _seed[i] = _serial++ * 2654435761u;
    // Replaces the draw values left by the slot's former particle, in case this one is drawn
    // before the next update.
    _write_draw(i);
}

// Removes particle i by overwriting it with the last one, which costs the same at any count but
// does not keep the order. A new per-particle array must be copied here too; the draw arrays are
// left out because update writes them again. Needs at least one live particle.
void PSystem::_move_last_into(size_t i) {
    size_t last = _count - 1;
    if (i != last) {
        _pos[i] = _pos[last];
        _vel[i] = _vel[last];
        _age[i] = _age[last];
        _life[i] = _life[last];
        _s0[i] = _s0[last];
        _s1[i] = _s1[last];
        _c0[i] = _c0[last];
        _c1[i] = _c1[last];
        _a0[i] = _a0[last];
        _a1[i] = _a1[last];
        _grav[i] = _grav[last];
        _drag[i] = _drag[last];
        _floor[i] = _floor[last];
        _seed[i] = _seed[last];
    }
    --_count;
}

// t runs from 0 up to, but not including, 1, since update removes a particle once its age reaches
// its life. With alpha going from 0.9 to 0 and t = 0.05, the blend gives 0.855 and the fade-in
// halves it to about 0.43.
void PSystem::_write_draw(size_t i) {
    float t = _age[i] / _life[i];
    _draw_t[i] = t;
    _draw_size[i] = _s0[i] + (_s1[i] - _s0[i]) * t;
    glm::vec3 c = _c0[i] + (_c1[i] - _c0[i]) * t;
    // Every particle fades in over the first tenth of its life.
    float a = (_a0[i] + (_a1[i] - _a0[i]) * t) * std::min(1.0f, 10.0f * t);
    _draw_color[i] = glm::vec4(c, a);
}

void PSystem::update(double dt) {
    const float h = float(dt);
    size_t i = 0;
    while (i < _count) {
        _age[i] += h;
        if (_age[i] >= _life[i]) {
            _move_last_into(i);
            continue;  // the same slot now holds the moved particle
        }
        glm::vec3& v = _vel[i];
        // Velocity changes before position, so gravity and drag already act on this step's
        // movement.
        v.y -= _grav[i] * h;
        // Without the limit, a long step would turn the particle round: drag 2 with a step of 0.6
        // gives a factor of -0.2.
        v *= std::max(0.0f, 1.0f - _drag[i] * h);
        glm::vec3& p = _pos[i];
        p += v * h;
        if (p.y < _floor[i]) {
            p.y = _floor[i];
            // A landing particle bounces with 15% of its fall speed, so -2 becomes 0.3, and loses
            // half its sideways speed. This repeats on every step that ends below the floor, which
            // soon brings it to rest.
            v.y *= -0.15f;
            v.x *= 0.5f;
            v.z *= 0.5f;
        }
        _write_draw(i);
        ++i;
    }
}

FX::FX(const Settings* settings, engine::Rng& rng)
    : engine::Node3D("FX"),
      _settings(settings),
      _rng(rng),
      _add(ADDITIVE_CAPACITY),
      _blend(BLENDED_CAPACITY) {
    set_fixed_processing(false);
    set_frame_processing(false);  // the main scene calls update
}

void FX::update(double dt) {
    _add.update(dt);
    _blend.update(dt);
}

// An override wins over the settings. With no settings, or a preset that leaves the value unset,
// the factor is 1.
double FX::k() const {
    if (_k_override) return *_k_override;
    if (!_settings) return 1.0;
    return _settings->quality_preset().particles.value_or(1.0);
}

int FX::scaled(int n, double k) {
    return int(std::lround(double(n) * k));
}

// A name outside the table is parsed as a colour itself, which is how dust and debris can take
// "#e4e0d6" as well as "foam". Text that does not parse gives white.
glm::vec3 FX::palette(const std::string& name) {
    static const std::map<std::string, const char*> HEX = {
        {"fire0", "#ffd27a"},    {"fire1", "#ff4a14"},    {"smoke0", "#5a5550"},
        {"smoke1", "#2a2826"},   {"smokeW0", "#d9d6d0"},  {"smokeW1", "#a9a6a0"},
        {"spark", "#ffcf6a"},    {"sparkEnd", "#ff5a1a"}, {"water", "#a9c9dc"},
        {"foam", "#f4f6f8"},     {"dust0", "#bfb6a4"},    {"dust1", "#8f877a"},
        {"stuffing", "#f2ecdc"}, {"green", "#7ad05a"}};
    auto it = HEX.find(name);
    const char* hex = it == HEX.end() ? name.c_str() : it->second;
    auto c = Mats::parse_color(hex);
    return c ? glm::vec3(*c) : glm::vec3(1.0f);
}

// Maps one random draw linearly onto a to b: _r(0.8, 1.6) with a draw of 0.25 gives 1.0.
float FX::_r(float a, float b) {
    return float(a + (b - a) * _rng.uniform());
}

// Emits one particle per call whatever the quality, so the density of a fire depends on how often
// the caller calls. Intensity scales the rise speed and starting size, but not the end size.
void FX::flame(const glm::vec3& p, float intensity) {
    ParticleSpec s;
    s.pos = p + glm::vec3(_pm(0.15f), _r(0.0f, 0.1f), _pm(0.15f));
    s.vel = {_pm(0.2f), _r(0.8f, 1.6f) * intensity, _pm(0.2f)};
    s.life = _r(0.35f, 0.7f);
    s.s0 = _r(0.25f, 0.45f) * intensity;
    s.s1 = 0.05f;
    s.c0 = palette("fire0");
    s.c1 = palette("fire1");
    s.a0 = 0.9f;
    s.a1 = 0.0f;
    s.drag = 1.0f;
    _add.emit(s);
}

void FX::smoke(const glm::vec3& p, float amount, bool dark) {
    // At least one puff appears even when the quality factor or the amount is 0. An amount of 2.5
    // at quality 0.5 gives 1.25, hence one puff.
    int n = std::max(1, scaled(1, double(amount) * k()));
    for (int i = 0; i < n; ++i) {
        ParticleSpec s;
        s.pos = p + glm::vec3(_pm(0.2f), 0.0f, _pm(0.2f));
        s.vel = {_pm(0.15f), _r(0.4f, 0.9f), _pm(0.15f)};
        s.life = _r(2.0f, 3.5f);
        s.s0 = 0.25f;
        s.s1 = _r(0.9f, 1.5f);
        s.c0 = palette(dark ? "smoke0" : "smokeW0");
        s.c1 = palette(dark ? "smoke1" : "smokeW1");
        s.a0 = dark ? 0.45f : 0.3f;
        s.a1 = 0.0f;
        s.drag = 0.4f;
        _blend.emit(s);
    }
}

void FX::sparks(const glm::vec3& p, int n, std::optional<float> floor) {
    int count = scaled(n, k());
    for (int i = 0; i < count; ++i) {
        ParticleSpec s;
        s.pos = p;
        s.vel = {_pm(2.5f), _r(0.5f, 3.5f), _pm(2.5f)};
        s.life = _r(0.3f, 0.8f);
        s.s0 = 0.04f;
        s.s1 = 0.01f;
        s.c0 = palette("spark");
        s.c1 = palette("sparkEnd");
        s.a0 = 1.0f;
        s.a1 = 0.0f;
        s.grav = 9.0f;
        s.floor = _floor_or_none(floor);
        _add.emit(s);
    }
}

void FX::dust(const glm::vec3& p, int n, const std::string& color) {
    int count = scaled(n, k());
    // The default dust shifts from one shade to another, while a colour given by the caller stays
    // the same for the whole life.
    glm::vec3 c0 = color.empty() ? palette("dust0") : palette(color);
    glm::vec3 c1 = color.empty() ? palette("dust1") : c0;
    for (int i = 0; i < count; ++i) {
        ParticleSpec s;
        s.pos = p + glm::vec3(_pm(0.2f), _r(-0.1f, 0.2f), _pm(0.2f));
        s.vel = {_pm(0.8f), _r(0.0f, 0.8f), _pm(0.8f)};
        s.life = _r(0.8f, 1.6f);
        s.s0 = 0.12f;
        s.s1 = _r(0.35f, 0.6f);
        s.c0 = c0;
        s.c1 = c1;
        s.a0 = 0.35f;
        s.a1 = 0.0f;
        s.drag = 2.0f;
        _blend.emit(s);
    }
}

// The count is not scaled by quality. `dir` should have unit length, as it is multiplied by
// `speed`; `spread` is then added on each axis and widens the jet.
void FX::water(const glm::vec3& p, const glm::vec3& dir, int n, float spread, float speed,
               std::optional<float> floor) {
    for (int i = 0; i < n; ++i) {
        ParticleSpec s;
        s.pos = p + glm::vec3(_pm(0.01f), 0.0f, _pm(0.01f));
        s.vel = dir * speed + glm::vec3(_pm(spread), _pm(spread), _pm(spread));
        s.life = _r(0.35f, 0.6f);
        s.s0 = 0.035f;
        s.s1 = 0.03f;
        s.c0 = palette("water");
        s.a0 = 0.8f;
        s.a1 = 0.5f;
        s.grav = 9.8f;
        s.floor = _floor_or_none(floor);
        _blend.emit(s);
    }
}

// Unlike water, the drops are thrown upwards around the point, and their count follows the quality
// factor.
void FX::splash(const glm::vec3& p, int n, std::optional<float> floor) {
    int count = scaled(n, k());
    for (int i = 0; i < count; ++i) {
        ParticleSpec s;
        s.pos = p;
        s.vel = {_pm(0.8f), _r(0.5f, 1.8f), _pm(0.8f)};
        s.life = _r(0.25f, 0.5f);
        s.s0 = 0.03f;
        s.s1 = 0.02f;
        s.c0 = palette("water");
        s.a0 = 0.8f;
        s.a1 = 0.2f;
        s.grav = 9.8f;
        s.floor = _floor_or_none(floor);
        _blend.emit(s);
    }
}

void FX::fountain(const glm::vec3& p, int n, std::optional<float> floor) {
    for (int i = 0; i < n; ++i) {
        ParticleSpec s;
        s.pos = p;
        // Leaving drag aside, a drop starting at 4.5 under gravity 9.8 climbs about 4.5² / 19.6,
        // or 1.03, before falling back.
        s.vel = {_pm(0.6f), _r(3.0f, 4.5f), _pm(0.6f)};
        s.life = _r(0.8f, 1.2f);
        s.s0 = 0.05f;
        s.s1 = 0.04f;
        s.c0 = palette("water");
        s.a0 = 0.85f;
        s.a1 = 0.4f;
        s.grav = 9.8f;
        s.floor = _floor_or_none(floor);
        _blend.emit(s);
    }
}

void FX::foam(const glm::vec3& p, const glm::vec3& dir, int n) {
    for (int i = 0; i < n; ++i) {
        ParticleSpec s;
        s.pos = p;
        s.vel = dir * 7.0f + glm::vec3(_pm(0.6f), _pm(0.6f), _pm(0.6f));
        s.life = _r(0.5f, 0.9f);
        s.s0 = 0.06f;
        s.s1 = _r(0.4f, 0.7f);
        s.c0 = palette("foam");
        s.c1 = palette("smokeW1");
        s.a0 = 0.8f;
        s.a1 = 0.0f;
        s.grav = 1.5f;
        // Strong drag limits the reach: a start speed of 7 carries foam at most about 7 / 2.2, or
        // 3.2, however long it lives, while it swells.
        s.drag = 2.2f;
        _blend.emit(s);
    }
}

void FX::stuffing(const glm::vec3& p, int n, std::optional<float> floor) {
    int count = scaled(n, k());
    for (int i = 0; i < count; ++i) {
        ParticleSpec s;
        s.pos = p;
        s.vel = {_pm(1.2f), _r(0.5f, 2.0f), _pm(1.2f)};
        s.life = _r(1.0f, 2.0f);
        s.s0 = 0.06f;
        s.s1 = 0.09f;
        s.c0 = palette("stuffing");
        s.a0 = 1.0f;
        s.a1 = 0.8f;
        // Weak gravity against this drag limits the fall speed to about 2.5 / 1.5, or 1.7, so the
        // tufts float down.
        s.grav = 2.5f;
        s.drag = 1.5f;
        s.floor = _floor_or_none(floor);
        _blend.emit(s);
    }
}

void FX::debris(const glm::vec3& p, int n, const std::string& color, std::optional<float> floor) {
    int count = scaled(n, k());
    glm::vec3 c = palette(color.empty() ? std::string("#e4e0d6") : color);
    for (int i = 0; i < count; ++i) {
        ParticleSpec s;
        s.pos = p;
        s.vel = {_pm(1.5f), _r(0.5f, 2.5f), _pm(1.5f)};
        s.life = _r(0.6f, 1.2f);
        s.s0 = 0.03f;
        s.s1 = 0.03f;
        s.c0 = c;
        s.a0 = 1.0f;
        // Alpha stays at 1, so chips disappear at the end of their life without fading out.
        s.a1 = 1.0f;
        s.grav = 9.8f;
        s.floor = _floor_or_none(floor);
        _blend.emit(s);
    }
}

// One faint wisp per call, not scaled by quality; repeated calls build up the haze.
void FX::stink(const glm::vec3& p) {
    ParticleSpec s;
    s.pos = p + glm::vec3(_pm(0.1f), 0.1f, _pm(0.1f));
    s.vel = {_pm(0.1f), _r(0.2f, 0.4f), _pm(0.1f)};
    s.life = _r(1.2f, 2.0f);
    s.s0 = 0.08f;
    s.s1 = 0.3f;
    s.c0 = palette("green");
    s.a0 = 0.25f;
    s.a1 = 0.0f;
    s.drag = 0.5f;
    _blend.emit(s);
}

}  // namespace game
