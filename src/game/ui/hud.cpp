#include "game/ui/hud.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/containers.h"
#include "engine/ui/draw_area.h"
#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "engine/ui/markup.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/utf8.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/settings.h"
#include "game/ui/hud_impl.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

namespace {

// A full-screen edge glow: colour at alpha edge_a * smoothstep(inner, 1, r); the level
// multiplies it when drawn.
engine::render::CpuTextureRef vignette_texture(glm::vec3 rgb, float edge_a, float inner) {
    return UITheme::screen_gradient(rgb, [=](float u, float v) {
        glm::vec2 d = (glm::vec2(u, v) - 0.5f) * 2.f;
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

bool is_blank(char32_t c) {
    return c == ' ' || c == '\n' || c == '\t' || c == 0xA0 || c == 0x202F;
}

}  // namespace

HUD::HUD(UiSystem& ui, UITheme& theme, Deps deps)
    : UiLayer(ui, LAYER, "HUD"),
      _theme(theme),
      _game(deps.game),
      _i18n(deps.i18n),
      _sound(deps.sound),
      _settings(deps.settings),
      _src(deps.source) {
    set_pause_mode(engine::PauseMode::always);
    _build();
}

HUD::~HUD() = default;

std::string HUD::_t(const std::string& key) const {
    return _i18n.ts(key);
}
std::vector<std::string> HUD::_t_list(const std::string& key) const {
    return _i18n.t_list(key);
}

glm::vec2 HUD::_screen() const {
    glm::vec2 s = size();
    if (s.x <= 0 || s.y <= 0)
        if (UiSystem* u = ui_system()) s = u->interface_size();
    return s;
}

bool HUD::_mobile() const {
    return _settings && _settings->is_mobile_mode();
}

void HUD::_build() {
    _root = make_child<Control>("Root");
    _root->set_anchor_preset(LayoutPreset::full_rect);
    _root->mouse_filter = MouseFilter::ignore;

    _red_vig = _root->make_child<DrawArea>("RedVignette");
    _red_vig->set_anchor_preset(LayoutPreset::full_rect);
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

    _build_overlay();  // crosshair .. inventory panel, then the rest below

    _toasts_box = _root->make_child<VBox>("Toasts");
    _toasts_box->separation = 6;
    _toasts_box->set_anchors(1, 0, 1, 0);
    _toasts_box->grow_h = Grow::begin;
    _toasts_box->mouse_filter = MouseFilter::ignore;

    _sub_panel = _root->make_child<PanelContainer>("Subtitle");
    _sub_panel->style = note_box(darkened(UITheme::TAPE, 0.2f), 20, 12);
    _sub_panel->style->content_margin = {20, 12, 20, 12};
    _sub_panel->set_anchors(0.5f, 1, 0.5f, 1);
    _sub_panel->grow_v = Grow::begin;
    _sub_panel->grow_h = Grow::both;
    _sub_panel->hide();
    _sub_text = _sub_panel->make_child<RichText>();
    _sub_text->default_color = UITheme::INK;
    _sub_text->font_size = 19;
    if (auto f = _theme.font("marker")) _sub_text->font = f;
    _sub_panel->mouse_filter = MouseFilter::stop;
    _sub_panel->mouse_filter = MouseFilter::stop;
    auto* skipper = _sub_panel->make_child<DrawArea>("Skip");
    skipper->mouse_filter = MouseFilter::stop;
    skipper->on_input = [this](const UiEvent& e) {
        if (e.type == UiEvent::Type::mouse_button && e.down) {
            skip_say();
            return true;
        }
        if (e.type == UiEvent::Type::touch && e.down) {
            skip_say();
            return true;
        }
        return false;
    };

    _next_btn = _root->make_child<Button>(_t("hud.next") + " ▸");
    _next_btn->overrides()->set_stylebox("Button", "normal",
                                         UITheme::sb_flat(UITheme::TAPE, 2, 8, 2));
    _next_btn->overrides()->set_stylebox(
        "Button", "hover", UITheme::sb_flat(lightened(UITheme::TAPE, 0.12f), 2, 8, 2));
    _next_btn->overrides()->set_stylebox("Button", "pressed",
                                         UITheme::sb_flat(darkened(UITheme::TAPE, 0.12f), 2, 8, 2));
    _next_btn->overrides()->set_color("Button", "font_color", UITheme::INK);
    _next_btn->font_size = 13;
    _next_btn->focus_mode = FocusMode::none;
    _next_btn->pressed.connect(this, [this] { skip_say(); });
    _next_btn->hide();

    _hint_panel = _root->make_child<PanelContainer>("Hint");
    auto hs = UITheme::sb_flat(UITheme::MASK, 2, 16, 8);
    hs->shadow_color = glm::vec4(0, 0, 0, 0.25f);
    hs->shadow_size = 3;
    hs->shadow_offset = {1, 3};
    _hint_panel->style = hs;
    _hint_panel->set_anchors(0.5f, 0, 0.5f, 0);
    _hint_panel->grow_h = Grow::both;
    _hint_panel->mouse_filter = MouseFilter::ignore;
    _hint_panel->modulate.a = 0;
    _hint_label = _hint_panel->make_child<Label>();
    _hint_label->autowrap = true;
    _hint_label->h_align = HAlign::center;
    _hint_label->font_color = UITheme::INK;
    _hint_label->font_size = 16;

    // The rest of the overlay, above the messages.
    _click_notice = _root->make_child<PanelContainer>("ClickToPlay");
    _click_notice->style = dark_panel(18, 10);
    _click_notice->mouse_filter = MouseFilter::ignore;
    _click_notice->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    _click_notice->set_offsets(0, -120, 0, -120);
    _click_notice->grow_h = Grow::both;
    _click_notice->grow_v = Grow::begin;
    {
        auto* l = _click_notice->make_child<Label>(_t("hud.clickToLock"));
        white_label(*l, 18);
    }
    _click_notice->hide();

    _kick_bar = _root->make_child<ProgressBar>("KickBar");
    _kick_bar->min = 0, _kick_bar->max = 1;
    _kick_bar->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    _kick_bar->set_offsets(-40, 16, 40, 21);
    _kick_bar->fill_color = ACC;
    _kick_bar->overrides()->set_stylebox("ProgressBar", "background",
                                         UITheme::sb_flat(glm::vec4(0, 0, 0, 0.5f), 2, 0, 0));
    _kick_bar->overrides()->set_stylebox("ProgressBar", "fill", UITheme::sb_flat(ACC, 2, 0, 0));
    _kick_bar->hide();

    _drive_status = _root->make_child<Label>("", "DriveStatus");
    white_label(*_drive_status, 16);
    _drive_status->h_align = HAlign::center;
    _drive_status->set_anchors(0.5f, 1, 0.5f, 1);
    _drive_status->set_offsets(0, -6, 0, -6);
    _drive_status->grow_h = Grow::both;
    _drive_status->grow_v = Grow::begin;  // its lines stand above the screen's bottom edge

    // Help panel.
    _help_panel = _root->make_child<PanelContainer>("Help");
    _help_panel->style =
        dark_panel(26, 18, 0.93f);  // nearly opaque: the prompts beneath would show through
    _help_panel->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    _help_panel->grow_h = Grow::both;
    _help_panel->grow_v = Grow::both;
    _help_panel->mouse_filter = MouseFilter::ignore;
    {
        auto* col = _help_panel->make_child<VBox>();
        col->separation = 10;
        auto* title = col->make_child<Label>(_t("menu.controls"));
        _theme.heading(*title, 30, ACC);
        title->h_align = HAlign::center;
        auto* grid = col->make_child<GridContainer>(2);
        grid->h_separation = 22;
        grid->v_separation = 4;
        std::string list = _t("controls.list");
        size_t start = 0;
        while (start <= list.size()) {
            size_t nl = list.find('\n', start);
            std::string line =
                list.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            size_t bar = line.find('|');
            std::string key = line.substr(0, bar);
            std::string act;
            if (bar != std::string::npos) {
                size_t bar2 = line.find('|', bar + 1);
                act = line.substr(bar + 1,
                                  bar2 == std::string::npos ? std::string::npos : bar2 - bar - 1);
            }
            _controls.emplace_back(key, act);
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        for (auto& [k, a] : _controls) {
            auto* kl = grid->make_child<Label>(k);
            white_label(*kl, 15);
            kl->font_color = ACC;
            kl->h_align = HAlign::right;
            auto* al = grid->make_child<Label>(a);
            white_label(*al, 15);
        }
    }
    _help_panel->hide();

    // Death overlay.
    auto* death = _root->make_child<Panel>("Death");
    death->style = StyleBox::flat(glm::vec4(0.25f, 0.02f, 0.02f, 0.72f));
    death->set_anchor_preset(LayoutPreset::full_rect);
    death->mouse_filter = MouseFilter::ignore;
    _death = death;
    {
        auto* center = death->make_child<CenterContainer>();
        center->set_anchor_preset(LayoutPreset::full_rect);
        center->mouse_filter = MouseFilter::ignore;
        auto* col = center->make_child<VBox>();
        col->separation = 14;
        col->mouse_filter = MouseFilter::ignore;
        auto* title = col->make_child<Label>(_t("death.title"));
        if (auto f = _theme.font("stamp")) title->font = f;
        title->font_size = 96;
        title->font_color = hex_color("#e0402f");
        title->shadow_color = glm::vec4(0, 0, 0, 0.6f);
        title->shadow_offset = {3, 4};
        title->h_align = HAlign::center;
        _death_reason = col->make_child<Label>();
        white_label(*_death_reason, 24);
        _death_reason->h_align = HAlign::center;
        if (auto f = _theme.font("marker")) _death_reason->font = f;
        _death_joke = col->make_child<Label>();
        white_label(*_death_joke, 18);
        _death_joke->h_align = HAlign::center;
        _death_joke->font_color = glm::vec4(1, 1, 1, 0.8f);
    }
    _death->hide();

    render_inventory();
}

void HUD::step(double real_dt) {
    const double dt = _game.state == GameState::paused ? 0.0 : real_dt;
    const GameState st = _game.state;
    const bool shown =
        st == GameState::playing || st == GameState::paused || st == GameState::cutscene;
    _root->set_visible(shown);
    _update_subtitles(dt);
    _update_bubbles(dt);
    _update_toasts(real_dt);
    if (!_src || !_src->has_player()) {
        _layout_centred();
        return;
    }
    _update_overlay(dt);
    if (_current && _src->space_pressed() && !_src->is_driving()) skip_say();
    _red_hold -= dt;
    if (_red_hold <= 0) _red = std::max(0.0, _red - 0.9 * dt);
    _fire = std::max(0.0, _fire - 1.2 * dt);
    if (_hint_t > 0) _hint_t -= dt;
    const double target = _hint_t > 0 ? 1.0 : 0.0;
    const double stepa = dt / 0.4;
    _hint_a =
        _hint_a < target ? std::min(target, _hint_a + stepa) : std::max(target, _hint_a - stepa);
    _hint_panel->modulate.a = float(_hint_a);
    _hint_panel->set_visible(_hint_a > 0.001);
    _layout_centred();
}

// Subtitles.

double HUD::hold_for(const std::string& text) {
    return std::clamp(2.4 + 0.03 * double(utf8_length(text)), HOLD_MIN, HOLD_MAX);
}

void HUD::say(const std::string& text, const std::string& speaker, double /*dur*/) {
    if (text.empty()) return;
    SubtitleLine line;
    line.text = text;
    if (!speaker.empty()) line.speaker = speaker;
    _enqueue(std::move(line));
}

void HUD::say_grouped(const std::string& text, const std::string& speaker,
                      const std::string& group) {
    if (text.empty()) return;
    SubtitleLine line;
    line.text = text;
    if (!speaker.empty()) line.speaker = speaker;
    line.group = group;
    _enqueue(std::move(line));
}

void HUD::_enqueue(SubtitleLine line) {
    _queue.push_back(std::move(line));
    while (_queue.size() > QUEUE_MAX) {
        auto it = std::find_if(_queue.begin(), _queue.end(),
                               [](const SubtitleLine& l) { return !l.group; });
        _queue.erase(it != _queue.end() ? it : _queue.begin());
    }
    if (!_current) _next_line();
}

bool HUD::busy_with(const std::string& group) const {
    if (_current && _current->group == group) return true;
    return std::any_of(_queue.begin(), _queue.end(),
                       [&](const SubtitleLine& l) { return l.group == group; });
}

void HUD::_next_line() {
    if (_queue.empty()) {
        _current.reset();
        return;
    }
    _current = std::move(_queue.front());
    _queue.pop_front();
    _current->hold = hold_for(_current->text);
    _current->shown = 0;
    _current->wait = 0;
    _type_acc = 0;
    _draw_subtitle();
}

void HUD::skip_say() {
    if (!_current) return;
    const size_t n = utf8_length(_current->text);
    if (_current->shown < n) {
        _current->shown = n;
        _draw_subtitle();
    } else {
        _next_line();
    }
}

void HUD::clear_say() {
    _queue.clear();
    _current.reset();
    for (auto& b : _bubbles)
        if (Control* c = b.node.get()) c->queue_free(), c->hide();
    _bubbles.clear();
}

void HUD::_draw_subtitle() {
    if (!_current) return;
    std::string m;
    if (_current->speaker)
        m += "[b][color=#8a5a00]" + escape_markup(*_current->speaker) + ":[/color][/b] ";
    const std::u32string all = utf8_decode(_current->text);
    m += escape_markup(utf8_encode(all.substr(0, std::min(all.size(), _current->shown))));
    if (_current->shown < all.size()) m += "▏";
    _last_drawn = m;
    _sub_text->set_text(m);
}

void HUD::_update_subtitles(double dt) {
    const double target = _current ? 1.0 : 0.0;
    const double s = dt / 0.3;
    _sub_alpha =
        _sub_alpha < target ? std::min(target, _sub_alpha + s) : std::max(target, _sub_alpha - s);
    // The help panel and the death screen cover the subtitles: the line goes on typing and
    // holding underneath, out of sight.
    const bool covered = help_open() || death_shown();
    _sub_panel->set_visible(_sub_alpha > 0.001 && !covered);
    _sub_panel->modulate.a = float(_sub_alpha);

    const glm::vec2 V = _screen();
    // The widest line of the text as drawn: the speaker's name in bold, then the line.
    std::string name, plain;
    if (_current) {
        if (_current->speaker) name = *_current->speaker + ": ";
        plain = _current->text;
    } else {
        plain = strip_markup(_last_drawn);
    }
    float text_w = 0;
    if (auto f = _sub_text->font ? _sub_text->font : _theme.ui().fonts().default_font()) {
        const float scale = _theme.ui().content_scale();
        const int size = _sub_text->font_size;
        // Laying a line out is dear (a long one costs milliseconds): each text is measured
        // once, not every frame.
        SubtitleWidth& m = _sub_width;
        if (m.font != f || m.size != size || m.scale != scale || m.name != name ||
            m.plain != plain) {
            float widest = 0;
            size_t start = 0;
            bool first = true;
            while (start <= plain.size()) {
                size_t nl = plain.find('\n', start);
                float w = text_width(f, plain.substr(start, nl - start), size, scale);
                if (first && !name.empty()) w += text_width(f, name, size, scale, true);
                widest = std::max(widest, w);
                first = false;
                if (nl == std::string::npos) break;
                start = nl + 1;
            }
            m = {f, size, scale, std::move(name), std::move(plain), widest};
        }
        text_w = m.width;
    }
    const float lo = std::min(320.f, 0.8f * V.x), hi = std::min(760.f, 0.88f * V.x);
    const float w = std::clamp(text_w + 40.f, lo, std::max(lo, hi));
    _sub_text->set_custom_minimum_size({w - 40, 0});
    const float bottom = -150.f + float(1.0 - _sub_alpha) * 16.f;
    _sub_panel->set_offsets(-w / 2, bottom, w / 2, bottom);

    const bool next = _current && !_queue.empty() && !covered;
    _next_btn->set_visible(next);
    if (next) {
        Rect pr = _sub_panel->rect();
        glm::vec2 bs = _next_btn->combined_minimum_size();
        _next_btn->set_position({pr.end().x - bs.x - 10, pr.end().y - 14});
    }
    if (!_current) return;

    const std::u32string all = utf8_decode(_current->text);
    if (_current->shown < all.size()) {
        _type_acc += dt * 1000.0;
        bool revealed = false;
        while (_type_acc >= CHAR_MS && _current->shown < all.size()) {
            _type_acc -= CHAR_MS;
            ++_current->shown;
            revealed = true;
        }
        if (revealed) {
            _draw_subtitle();
            if (!is_blank(all[_current->shown - 1]) && _game.time - _last_tick > TICK_GAP) {
                _last_tick = _game.time;
                if (_sound) _sound->play("typeTick");
            }
        }
        return;
    }
    const double hold = _queue.size() > 2 ? 3.0 : _current->hold;
    _current->wait += dt;
    if (_current->wait >= hold) _next_line();
}

// Toasts.

void HUD::toast(const std::string& text, const std::string& kind) {
    if (text.empty()) return;
    const glm::vec2 V = _screen();
    glm::vec4 edge = kind == "bad"    ? UITheme::RED
                     : kind == "good" ? UITheme::GREEN
                                      : darkened(UITheme::TAPE, 0.2f);
    auto* note = _toasts_box->make_child<PanelContainer>("Toast");
    note->style = note_box(edge, 12, 8);
    note->mouse_filter = MouseFilter::ignore;
    note->size_flags_h = size_flags::SHRINK_END;
    note->pivot_follows_center = true;
    note->set_rotation_degrees(float(_theme.rng().range(-1.6, 1.6)));
    note->modulate.a = 0;
    auto* l = note->make_child<Label>(text);
    l->autowrap = true;
    l->font_color = UITheme::INK;
    l->font_size = 15;
    auto f = _theme.ui().fonts().default_font();
    float one_line = f ? text_width(f, text, 15, _theme.ui().content_scale()) + 2 : 380.f;
    l->set_custom_minimum_size({std::min({one_line, 380.f, 0.45f * V.x}), 0});
    _toast_list.push_back({engine::WeakRef<Control>(note), 0, kind == "bad" ? 4.2 : 3.2});
    while (_toast_list.size() > TOAST_MAX) {
        if (Control* c = _toast_list.front().node.get()) {
            auto gone = _toasts_box->detach_child(c);
            (void)gone;
        }
        _toast_list.erase(_toast_list.begin());
    }
    if (kind == "bad" && _sound) _sound->play("notify");
}

void HUD::_update_toasts(double dt) {
    _toasts_box->set_offsets(-14, _mobile() ? 175 : 110, -14, _mobile() ? 175 : 110);
    for (size_t i = 0; i < _toast_list.size();) {
        Toast& t = _toast_list[i];
        Control* c = t.node.get();
        t.age += dt;
        const double end = 0.3 + t.stay + 0.45;
        if (!c || t.age >= end) {
            if (c) {
                auto gone = _toasts_box->detach_child(c);
                (void)gone;
            }
            _toast_list.erase(_toast_list.begin() + long(i));
            continue;
        }
        double a = t.age < 0.3            ? t.age / 0.3
                   : t.age < 0.3 + t.stay ? 1.0
                                          : 1.0 - (t.age - 0.3 - t.stay) / 0.45;
        c->modulate.a = float(std::clamp(a, 0.0, 1.0));
        ++i;
    }
}

size_t HUD::toast_count() const {
    return _toast_list.size();
}

std::vector<std::string> HUD::toast_texts() const {
    std::vector<std::string> out;
    for (auto& t : _toast_list)
        if (Control* c = t.node.get())
            if (auto* l = c->find_child_of_type<Label>()) out.push_back(l->text());
    return out;
}

// Hint, bubbles, flashes.

void HUD::hint(const std::string& text, double dur) {
    _hint_label->set_text(text);
    _hint_t = dur;
}

double HUD::hint_alpha() const {
    return _hint_a;
}

void HUD::bubble(const std::string& text, glm::vec3 pos, double dur, const std::string& key) {
    bubble(
        text, [pos]() -> std::optional<glm::vec3> { return pos; }, dur, key);
}

void HUD::bubble(const std::string& text, std::function<std::optional<glm::vec3>()> pos, double dur,
                 const std::string& key) {
    if (text.empty() || !pos) return;
    if (!key.empty())
        for (auto& b : _bubbles)
            if (b.key == key) b.t = std::max(b.t, b.dur - 0.3);
    auto* panel = _root->make_child<PanelContainer>("Bubble");
    panel->style = UITheme::sb_flat(glm::vec4(0.1f, 0.09f, 0.08f, 0.8f), 10, 12, 7);
    panel->mouse_filter = MouseFilter::ignore;
    panel->modulate.a = 0;
    panel->hide();
    auto* l = panel->make_child<Label>(text);
    l->autowrap = true;
    l->h_align = HAlign::center;
    l->font_color = glm::vec4(1);
    l->font_size = 15;
    auto f = _theme.ui().fonts().default_font();
    l->set_custom_minimum_size(
        {std::min(f ? text_width(f, text, 15, _theme.ui().content_scale()) + 2 : 260.f, 260.f), 0});
    _bubbles.push_back({engine::WeakRef<Control>(panel), std::move(pos), dur, 0, 0, key, text});
}

engine::json HUD::bubble_list() const {
    engine::json out = engine::json::array();
    for (const Bubble& b : _bubbles) out.push_back({{"key", b.key}, {"text", b.text}});
    return out;
}

void HUD::_update_bubbles(double dt) {
    UiSystem* u = ui_system();
    const glm::vec2 V = _screen();
    for (size_t i = 0; i < _bubbles.size();) {
        Bubble& b = _bubbles[i];
        Control* c = b.node.get();
        b.t += dt;
        std::optional<glm::vec3> p = c ? b.pos() : std::nullopt;
        if (!c || !p || b.t > b.dur) {
            if (c) c->queue_free(), c->hide();
            _bubbles.erase(_bubbles.begin() + long(i));
            continue;
        }
        bool on = false;
        if (u && u->projector()) {
            glm::vec3 anchor = *p + glm::vec3(0, 0.35 + 0.12 * b.t, 0);
            if (auto px = u->projector()(anchor)) {
                glm::vec2 s = *px / u->content_scale();
                if (s.x >= -0.1f * V.x && s.x <= 1.1f * V.x && s.y >= -0.1f * V.y &&
                    s.y <= 1.1f * V.y) {
                    on = true;
                    glm::vec2 sz = c->combined_minimum_size();
                    c->set_position(glm::round(glm::vec2(s.x - sz.x / 2, s.y - 7 - sz.y)));
                }
            }
        }
        const double target = b.t > b.dur - 0.3 ? 0.0 : 1.0;
        const double st = dt / 0.3;
        b.alpha =
            b.alpha < target ? std::min(target, b.alpha + st) : std::max(target, b.alpha - st);
        c->modulate.a = float(b.alpha);
        c->set_visible(on);
        ++i;
    }
}

void HUD::flash(const std::string& kind, double k) {
    if (kind == "fire") {
        _fire = std::min(0.9, _fire + k * 0.5);
        return;
    }
    _red = std::min(0.95, _red + k);
    if (k >= 0.6) _red_hold = 1.8;
}

}  // namespace game
