#include "game/prologue/pro_rain.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/random.h"
#include "engine/render/mesh_builder.h"
#include "engine/render/nodes3d.h"

namespace game {
namespace {

namespace render = engine::render;

}  // namespace

ProRain::ProRain(render::RenderWorld& world, engine::Rng& rng, FloorFn floor_at)
    : engine::Node3D("Rain"), _rng(rng), _floor_at(std::move(floor_at)) {
    auto mat = std::make_shared<render::MaterialDesc>();
    mat->name = "rain";
    const glm::vec4 c = render::color_from_hex("#aab4c0");
    mat->albedo = glm::vec4(glm::vec3(c), 0.45f);
    mat->unshaded = true;
    mat->transparency = render::Transparency::alpha_blend;
    mat->depth_write = false;
    mat->cast_shadow = false;
    mat->receive_shadow = false;
    mat->cull = render::CullMode::none;
    render::MultiMeshDesc d;
    d.mesh = render::make_mesh(render::make_quad({0.02f, 0.55f}), mat, "rain_streak");
    d.material = mat;
    d.cast_shadow = false;
    d.visible = false;
    _mm = make_child<render::MultiMeshInstance3D>(world, d, STREAKS, "RainStreaks");
    _mm->set_visible(false);
}

void ProRain::_spawn(Streak& s, float age) {
    s.p =
        _center + glm::vec3(float(_rng.range(-HALF.x, HALF.x)), float(_rng.range(-HALF.y, HALF.y)),
                            float(_rng.range(-HALF.z, HALF.z)));
    // Straight down within 2 degrees.
    const float tilt = float(_rng.range(0.0, 0.0349)), around = float(_rng.range(0.0, 6.2832));
    const float speed = float(_rng.range(20.0, 24.0));
    s.v = speed * glm::vec3(std::sin(tilt) * std::cos(around), -std::cos(tilt),
                            std::sin(tilt) * std::sin(around));
    s.floor = _floor_at ? _floor_at(s.p) : -1e9f;
    s.age = age;
    s.p += s.v * age;
}

void ProRain::step(double dt, bool on, const glm::vec3& camera) {
    if (!on) {
        if (_shown) _mm->set_visible(false), _shown = false;
        return;
    }
    _center = camera + glm::vec3(0, ABOVE, 0);
    if (!_shown) {
        _shown = true;
        _mm->set_visible(true);
        // Already raining: every streak somewhere in its life.
        _streaks.assign(STREAKS, {});
        for (int i = 0; i < STREAKS; ++i) _spawn(_streaks[size_t(i)], LIFE * float(i) / STREAKS);
    }
    const float fdt = float(dt);
    for (size_t i = 0; i < _streaks.size(); ++i) {
        Streak& s = _streaks[i];
        s.age += fdt;
        s.p += s.v * fdt;
        if (s.age >= LIFE) _spawn(s, s.age - LIFE);
        const bool gone = s.p.y < s.floor;
        const glm::vec3 d = camera - s.p;
        glm::mat4 m = glm::translate(glm::mat4(1.0f), s.p);
        m = glm::rotate(m, std::atan2(d.x, d.z), glm::vec3(0, 1, 0));
        // A streak that met the ground or a roof waits, shrunk away, for its next life.
        if (gone) m = glm::scale(m, glm::vec3(0.0f));
        _mm->set_instance_transform(int(i), m);
    }
}

int ProRain::drawn() const {
    return _shown ? int(_streaks.size()) : 0;
}

}  // namespace game
