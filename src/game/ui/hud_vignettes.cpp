// The HUD's hurt and fire vignettes: full-screen edge glows raised by `flash`, fading by
// themselves.
#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/draw_area.h"
#include "game/ui/hud.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;

namespace {

// A full-screen edge glow: colour at alpha edge_a * smoothstep(inner, 1, r); the level
// multiplies it when drawn.
engine::render::CpuTextureRef vignette_texture(glm::vec3 rgb, float edge_a, float inner) {
    return UITheme::screen_gradient(rgb, [=](float u, float v) {
        glm::vec2 d = (glm::vec2(u, v) - 0.5f) * 2.f;
        // Dividing by the square root of 2 puts r = 1 in the corners; the middle of a side is at
        // about 0.71. With the red glow's 0.75 and 0.45 that point gets an alpha of about 0.34.
        float r = glm::length(d) / std::sqrt(2.f);
        float t = std::clamp((r - inner) / (1 - inner), 0.f, 1.f);
        return edge_a * t * t * (3 - 2 * t);
    });
}

void draw_vignette(Canvas& cv, glm::vec2 size, const engine::render::CpuTextureRef& tex,
                   float level) {
    if (level <= 0.001f) return;
    cv.draw_texture({{0, 0}, size}, TextureRegion::whole(tex), glm::vec4(1, 1, 1, level));
}

}  // namespace

void HUD::_build_vignettes() {
    _red_vig = _root->make_child<DrawArea>("RedVignette");
    _red_vig->set_anchor_preset(LayoutPreset::full_rect);
    // The texture is made once, here, and kept by the handler. The level is read from the member
    // at each draw, so flash and _update_vignettes need only change the number.
    _red_vig->on_draw = [this, tex = vignette_texture({0.67f, 0, 0}, 0.75f, 0.45f)](Canvas& cv,
                                                                                    DrawArea& a) {
        draw_vignette(cv, a.size(), tex, float(_red));
    };
    _fire_vig = _root->make_child<DrawArea>("FireVignette");
    _fire_vig->set_anchor_preset(LayoutPreset::full_rect);
    _fire_vig->on_draw = [this, tex = vignette_texture({1.f, 0.43f, 0.08f}, 0.6f, 0.4f)](
                             Canvas& cv, DrawArea& a) {
        draw_vignette(cv, a.size(), tex, float(_fire));
    };
}

// Adds to the glow already there, up to a cap. Fire takes half of k, so 0.4 adds 0.2; every other
// kind goes to the red one.
void HUD::flash(const std::string& kind, double k) {
    if (kind == "fire") {
        _fire = std::min(0.9, _fire + k * 0.5);
        return;
    }
    _red = std::min(0.95, _red + k);
    // A strong hit holds the red glow for 1.8 s before it may fade; weaker ones leave a running
    // hold as it is.
    if (k >= 0.6) _red_hold = 1.8;
}

// After a flash of 0.6 from nothing, red holds for 1.8 s and then fades in about 0.67 s. Fire has
// no hold and falls from its cap of 0.9 in 0.75 s.
void HUD::_update_vignettes(double dt) {
    _red_hold -= dt;
    if (_red_hold <= 0) _red = std::max(0.0, _red - 0.9 * dt);
    _fire = std::max(0.0, _fire - 1.2 * dt);
}

}  // namespace game
