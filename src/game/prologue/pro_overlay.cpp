#include "game/prologue/pro_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/style_box.h"
#include "game/core/i18n.h"
#include "game/prologue/pro_intro.h"

namespace game {

using namespace engine::ui;

ProFadeLayer::ProFadeLayer(UiSystem& ui, std::function<double()> alpha)
    : UiLayer(ui, LAYER, "PrologueFade"), _alpha(std::move(alpha)) {
    set_pause_mode(engine::PauseMode::always);
    _rect = make_child<Panel>("Fade");
    _rect->style = StyleBox::flat(glm::vec4(0, 0, 0, 1));
    _rect->set_anchor_preset(LayoutPreset::full_rect);
    _rect->mouse_filter = MouseFilter::ignore;
}

void ProFadeLayer::frame_update(double) {
    const float a = float(std::clamp(_alpha ? _alpha() : 0.0, 0.0, 1.0));
    _rect->modulate.a = a;
    _rect->set_visible(a > 0.001f);
}

ProIntroLayer::ProIntroLayer(UiSystem& ui, const ProIntro& intro, const I18n& i18n)
    : UiLayer(ui, LAYER, "PrologueIntro"), _intro(intro), _i18n(i18n) {
    set_pause_mode(engine::PauseMode::always);
    auto bar = [&](const char* name) {
        auto* p = make_child<Panel>(name);
        p->style = StyleBox::flat(glm::vec4(0, 0, 0, 1));
        p->mouse_filter = MouseFilter::ignore;
        return p;
    };
    _top = bar("LetterboxTop");
    _bottom = bar("LetterboxBottom");
    _caption = make_child<Label>("", "Caption");
    _caption->font_size = 26;
    _caption->font_color = glm::vec4(1.0f, 0.98f, 0.94f, 1.0f);  // light on the picture
    _caption->autowrap = true;
    _caption->v_align = VAlign::bottom;
    _caption->outline_size = 3;
    _caption->outline_color = {0, 0, 0, 0.85f};
    _caption->shadow_color = {0, 0, 0, 0.6f};
    _caption->shadow_offset = {2, 2};
    _caption->mouse_filter = MouseFilter::ignore;
    _skip = make_child<Label>("", "Skip");
    _skip->font_size = 16;
    _skip->font_color = glm::vec4(0.85f, 0.85f, 0.85f, 1.0f);
    _skip->h_align = HAlign::right;
    _skip->outline_size = 4;
    _skip->outline_color = {0, 0, 0, 0.85f};
    _skip->mouse_filter = MouseFilter::ignore;
    _track = bar("SkipTrack");
    _track->style = StyleBox::flat(glm::vec4(1, 1, 1, 0.25f));
    _fill = bar("SkipFill");
    _fill->style = StyleBox::flat(glm::vec4(0.91f, 0.77f, 0.42f, 1));
}

void ProIntroLayer::frame_update(double dt) {
    const bool on = _intro.running();
    visible = on || _bars > 0.001f;
    const glm::vec2 vp = ui_system() ? ui_system()->interface_size() : glm::vec2(1280, 720);
    // The bars come and go over 0.6 s, easing out.
    _bars = std::clamp(_bars + float(dt / 0.6) * (on ? 1.0f : -1.0f), 0.0f, 1.0f);
    const float k = 1.0f - std::pow(1.0f - _bars, 3.0f);
    const float h = vp.y * 0.11f * k;
    _top->set_position({0, 0});
    _top->set_size({vp.x, h});
    _bottom->set_position({0, vp.y - h});
    _bottom->set_size({vp.x, h});
    // The caption fades in and out over 0.45 s.
    const std::string& key = _intro.caption();
    if (!key.empty()) _shown = key;
    _caption_a =
        std::clamp(_caption_a + float(dt / 0.45) * (key.empty() ? -1.0f : 1.0f), 0.0f, 1.0f);
    _caption->set_text(_shown.empty() ? std::string() : _i18n.ts(_shown));
    _caption->set_position({56, vp.y - 230});
    _caption->set_size({vp.x * 0.62f - 56, 80});
    _caption->modulate.a = _caption_a;
    const bool skip = on && !_intro.leaving();
    _skip->set_visible(skip);
    _track->set_visible(skip);
    _fill->set_visible(skip);
    _skip->set_text(_i18n.ts("prologue.intro.skip"));
    _skip->set_position({vp.x - 346, vp.y - 64});
    _skip->set_size({290, 22});
    _track->set_position({vp.x - 346, vp.y - 36});
    _track->set_size({290, 4});
    _fill->set_position({vp.x - 346, vp.y - 36});
    _fill->set_size({290.0f * float(std::min(1.0, _intro.hold() / ProIntro::HOLD)), 4});
}

}  // namespace game
