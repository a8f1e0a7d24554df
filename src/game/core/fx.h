#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/node3d.h"

namespace engine {
class Rng;
}

namespace game {

class Settings;

// One particle as an emitter asks for it. Sizes in metres, colours in linear light,
// gravity in m/s², drag per second; `floor` is a height the particle rests on.
struct ParticleSpec {
    glm::vec3 pos{0.0f};
    glm::vec3 vel{0.0f};
    float life = 1.0f;
    float s0 = 0.1f;
    std::optional<float> s1;  // none: s0
    glm::vec3 c0{1.0f};
    std::optional<glm::vec3> c1;  // none: c0
    float a0 = 1.0f;
    float a1 = 0.0f;
    float grav = 0.0f;
    float drag = 0.0f;
    float floor = -1e9f;  // in effect none
};

// A fixed-capacity pool of camera-facing particles in parallel arrays. Live particles
// fill slots 0 .. count-1; a dead one is replaced by the last, so nothing shifts and nothing
// is allocated after construction. The draw arrays (position, colour with opacity, size)
// hold one entry per live particle after each `update`.
class PSystem {
public:
    explicit PSystem(size_t capacity);

    // Adds one particle; dropped when the pool is full (the live ones are untouched).
    void emit(const ParticleSpec& spec);
    void update(double dt);
    void clear() { _count = 0; }

    size_t capacity() const { return _cap; }
    size_t count() const { return _count; }

    // Draw data of the live particles, as of the last update.
    std::span<const glm::vec3> positions() const { return {_pos.data(), _count}; }
    std::span<const glm::vec4> colors() const { return {_draw_color.data(), _count}; }
    std::span<const float> sizes() const { return {_draw_size.data(), _count}; }
    // How far each is through its life (0 new, 1 gone), and a number fixed for its life,
    // different from its neighbours' (the drawing varies its flicker by it).
    std::span<const float> phases() const { return {_draw_t.data(), _count}; }
    std::span<const uint32_t> seeds() const { return {_seed.data(), _count}; }
    // Per-slot state, for checks.
    const glm::vec3& velocity(size_t i) const { return _vel[i]; }
    float age(size_t i) const { return _age[i]; }

private:
    void _move_last_into(size_t i);
    void _write_draw(size_t i);

    size_t _cap;
    size_t _count = 0;
    std::vector<glm::vec3> _pos, _vel;
    std::vector<float> _age, _life, _s0, _s1;
    std::vector<glm::vec3> _c0, _c1;
    std::vector<float> _a0, _a1, _grav, _drag, _floor;
    std::vector<glm::vec4> _draw_color;
    std::vector<float> _draw_size, _draw_t;
    std::vector<uint32_t> _seed;
    uint32_t _serial = 0;
};

// The game's small effects (flames, smoke, sparks, dust, water, splashes, foam, stuffing,
// debris, stink) in two pools: an additive one (flames, sparks) and a blended one. The
// main scene registers it as `fx` of the hub and calls `update` every rendered frame; the
// renderer draws each pool from its draw data as one instanced batch of soft round dots.
// Counts of the frequent effects follow the quality preset's "particles" factor `k`.
class FX : public engine::Node3D {
public:
    static constexpr size_t ADDITIVE_CAPACITY = 1800;
    static constexpr size_t BLENDED_CAPACITY = 2200;

    // `settings` gives the quality preset (null: k is 1). Both must outlive the node.
    FX(const Settings* settings, engine::Rng& rng);

    void update(double dt);

    // The count factor, read afresh from the current preset (1 when it has none).
    double k() const;
    void set_k_override(std::optional<double> k) { _k_override = k; }  // tests, benchmarks

    void flame(const glm::vec3& p, float intensity = 1.0f);
    void smoke(const glm::vec3& p, float amount = 1.0f, bool dark = true);
    void sparks(const glm::vec3& p, int n = 14, std::optional<float> floor = std::nullopt);
    void dust(const glm::vec3& p, int n = 12, const std::string& color = {});
    void water(const glm::vec3& p, const glm::vec3& dir, int n = 2, float spread = 0.05f,
               float speed = 1.0f, std::optional<float> floor = std::nullopt);
    void splash(const glm::vec3& p, int n = 6, std::optional<float> floor = std::nullopt);
    void fountain(const glm::vec3& p, int n = 5, std::optional<float> floor = std::nullopt);
    void foam(const glm::vec3& p, const glm::vec3& dir, int n = 5);
    void stuffing(const glm::vec3& p, int n = 10, std::optional<float> floor = std::nullopt);
    void debris(const glm::vec3& p, int n = 10, const std::string& color = "#e4e0d6",
                std::optional<float> floor = std::nullopt);
    void stink(const glm::vec3& p);

    PSystem& additive() { return _add; }
    PSystem& blended() { return _blend; }
    const PSystem& additive() const { return _add; }
    const PSystem& blended() const { return _blend; }

    // The palette entry of a name ("fire0", "smoke1", ...) in linear light; white if unknown.
    static glm::vec3 palette(const std::string& name);
    // n × k rounded, halves away from zero.
    static int scaled(int n, double k);

private:
    float _r(float a, float b);  // uniform in [a, b]
    float _pm(float x) { return _r(-x, x); }
    static float _floor_or_none(std::optional<float> f) { return f.value_or(-1e9f); }

    const Settings* _settings;
    engine::Rng& _rng;
    std::optional<double> _k_override;
    PSystem _add;
    PSystem _blend;
};

}  // namespace game
