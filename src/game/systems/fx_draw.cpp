#include "game/systems/fx_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh_builder.h"
#include "game/core/fx.h"

namespace game {

namespace {

// Flames and sparks glow: their colour is drawn brighter than the palette's, a young dot
// more so, so that a fire's fresh yellow tongues make a hot core while the older ones above
// turn orange and red. The gain is how bright a dot looks; its hue stays the palette's
// (see glow).
constexpr float GLOW_GAIN = 1.05f;
constexpr float CORE_GAIN = 0.6f;
// A dying flame's last dot is a spark carried up out of the fire: its glow is held against
// its fading, more so for one in every EMBER_EVERY, which burns on as a red ember.
constexpr float TAIL_GAIN = 1.0f;
constexpr float EMBER_GAIN = 2.0f;
constexpr uint32_t EMBER_EVERY = 3;
constexpr float GAIN_MAX = 1.6f;  // past this the brightest channel barely brightens
// Flames are drawn as tongues this much taller than wide; the rest stay round dots.
constexpr float TONGUE_TALL = 1.6f;
// Each glowing dot flickers between these shares of its brightness, this often per second.
constexpr float FLICKER_LOW = 0.7f, FLICKER_HIGH = 1.25f;
constexpr double FLICKER_HZ = 11.0;

// A repeatable value in [0, 1) for a seed and a step.
float hash01(uint32_t seed, uint32_t step) {
    uint32_t h = seed ^ (step * 0x9e3779b9u);
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return float(h & 0xffffffu) / 16777216.0f;
}

// Smooth value noise over time for one dot: eased between random values on every step.
float flicker(uint32_t seed, double clock) {
    double x = clock * FLICKER_HZ + double(seed & 0xffffu) / 65536.0;
    auto step = uint32_t(int64_t(std::floor(x)));
    float f = float(x - std::floor(x));
    f = f * f * (3.0f - 2.0f * f);
    float a = hash01(seed, step), b = hash01(seed, step + 1u);
    return FLICKER_LOW + (FLICKER_HIGH - FLICKER_LOW) * (a + (b - a) * f);
}

engine::render::MultiMeshId make_batch(engine::render::RenderWorld& render, bool additive,
                                       size_t capacity) {
    auto mat = std::make_shared<engine::render::MaterialDesc>();
    mat->name = additive ? "fx_additive" : "fx_blended";
    mat->shader = "particles";
    mat->unshaded = true;
    mat->transparency = engine::render::Transparency::alpha_blend;
    // The glowing dots are laid over the scene like the others rather than added to it:
    // added light washes out to white over the flat's pale walls and floors in daylight,
    // while laid glowing colour stays orange and yellow over any background.
    mat->blend_additive = false;
    mat->depth_write = false;
    mat->cast_shadow = false;
    mat->receive_shadow = false;
    mat->cull = engine::render::CullMode::none;
    mat->render_priority = additive ? 6 : 5;  // the glow over the smoke it rises through
    mat->uniforms["tongue"] =
        additive ? glm::vec4(1.0f, TONGUE_TALL, 0.0f, 0.0f) : glm::vec4(0.0f, 1.0f, 0.0f, 0.0f);
    engine::render::MultiMeshDesc mm;
    mm.mesh = engine::render::make_mesh(engine::render::make_quad({1.0f, 1.0f}), mat, mat->name);
    mm.material = mat;
    mm.cast_shadow = false;
    // The dots move every frame: one box over the whole block rather than one made from them.
    mm.custom_aabb = {{-200.0f, -50.0f, -200.0f}, {200.0f, 150.0f, 200.0f}};
    auto id = render.add_multimesh(mm, int(capacity));
    render.set_visible_instance_count(id, 0);
    return id;
}

// The frame's tone curve (ACES at exposure 1) and its inverse, per channel.
float tone(float x) {
    x = std::max(x, 0.0f);
    return std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f);
}

float untone(float y) {
    y = std::clamp(y, 0.0f, 0.98f);
    const float a = 2.51f - 2.43f * y, b = 0.03f - 0.59f * y, c = -0.14f * y;
    return (-b + std::sqrt(b * b - 4.0f * a * c)) / (2.0f * a);
}

// The drawn colour of a glowing dot: brightened, flickering and held bright toward the end
// of its life, yet seen in its own hue. The tone curve bends bright colours toward white (a
// yellow drawn at twice its colour comes out cream), so the gain sets only how bright the
// dot looks, and each channel is drawn at what the curve turns into that brightness times
// the palette's hue: a hot yellow core stays yellow and a dying tongue red.
glm::vec4 glow(const glm::vec4& c, float t, uint32_t seed, double clock) {
    float gain = GLOW_GAIN * flicker(seed, clock);
    float young = (1.0f - t) * (1.0f - t) * (1.0f - t);
    gain *= 1.0f + CORE_GAIN * young;
    float tail = t * t;
    gain *= 1.0f + tail * ((seed >> 8) % EMBER_EVERY == 0 ? EMBER_GAIN : TAIL_GAIN);
    const float top = std::max({c.r, c.g, c.b});
    if (top <= 1e-6f) return c;
    const float seen = tone(top * std::min(gain, GAIN_MAX));  // the brightest channel, seen
    glm::vec3 out;
    for (int k = 0; k < 3; ++k) out[k] = untone(seen * c[k] / top);
    return {out, c.a};
}

int upload(engine::render::RenderWorld& render, engine::render::MultiMeshId id, const PSystem& ps,
           bool glowing, double clock) {
    auto pos = ps.positions();
    auto col = ps.colors();
    auto size = ps.sizes();
    auto phase = ps.phases();
    auto seed = ps.seeds();
    const int n = int(
        std::min({pos.size(), col.size(), size.size(), phase.size(), seed.size(), ps.capacity()}));
    for (int i = 0; i < n; ++i) {
        const auto k = size_t(i);
        render.set_instance_transform(id, i, glm::translate(glm::mat4(1.0f), pos[k]));
        render.set_instance_color(id, i, glowing ? glow(col[k], phase[k], seed[k], clock) : col[k]);
        render.set_instance_custom(id, i, {size[k], 0.0f, 0.0f, 0.0f});
    }
    render.set_visible_instance_count(id, n);
    return n;
}

}  // namespace

FxDraw::FxDraw(engine::render::RenderWorld& render, const FX& fx) : _render(render), _fx(fx) {
    _add = make_batch(render, true, fx.additive().capacity());
    _blend = make_batch(render, false, fx.blended().capacity());
}

FxDraw::~FxDraw() {
    _render.remove_multimesh(_add);
    _render.remove_multimesh(_blend);
}

void FxDraw::sync(double dt) {
    if (dt > 0.0 && dt < 1.0) _clock += dt;  // a stalled or bad frame does not jump the flicker
    _add_n = upload(_render, _add, _fx.additive(), true, _clock);
    _blend_n = upload(_render, _blend, _fx.blended(), false, _clock);
}

}  // namespace game
