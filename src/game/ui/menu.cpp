#include "game/ui/menu.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/containers.h"
#include "engine/ui/draw_area.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/core/gfx.h"
#include "game/core/i18n.h"
#include "game/core/settings.h"
#include "game/core/sinks.h"
#include "game/ui/hud.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;

namespace {

// A leading emoji of a caption names the icon its button shows; tried in this order.
const std::vector<std::pair<std::string, std::string>> ICONS = {
    {"🔄", "refresh"}, {"👥", "users"}, {"🔁", "repeat"}, {"🔍", "gear"},  {"⚡", "bolt"},
    {"＋", "plus"},   {"🌐", "globe"}, {"🔒", "lock"},   {"😈", "devil"},
};

// The npos test covers empty or all-blank text, where substr would throw for a start past the end.
// For "  ab " a is 2 and b is 3, so two characters are kept.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\n"), b = s.find_last_not_of(" \t\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

}  // namespace

std::vector<glm::vec4> MenuNet::colors() const {
    return {hex_color("#e63946"), hex_color("#2a9d8f"), hex_color("#e9c46a"), hex_color("#457b9d")};
}

// Returns a reference, so the empty array has to be a static that outlives the call.
const engine::json& MenuNet::rooms() const {
    static const engine::json none = engine::json::array();
    return none;
}

const std::string& MenuNet::room_error() const {
    static const std::string none;
    return none;
}

const engine::json& MenuNet::cfg() const {
    static const engine::json none = engine::json::object();
    return none;
}

bool MenuNet::hide_filter(bool /*started*/) const {
    return false;
}

void MenuNet::set_hide_filter(bool /*started*/, bool /*on*/) {}

// The random generator is seeded from the theme's seed mixed with a constant, so the same theme
// seed gives the same menu sequence without repeating the theme's own.
Menu::Menu(UiSystem& ui, UITheme& theme, Deps d)
    : UiLayer(ui, LAYER, "Menu"),
      _theme(theme),
      _game(d.game),
      _i18n(d.i18n),
      _settings(d.settings),
      _sound(d.sound),
      _host(d.host),
      _net(d.net),
      _gfx(d.gfx),
      _world(d.world),
      _rng(theme.rng().seed() ^ 0x6d656e75ULL) {
    set_pause_mode(engine::PauseMode::always);
    // The fallback is owned by _offline while _net is what the rest of the class uses, so the
    // screens can call _net without a null test.
    if (!_net) _offline = std::make_unique<MenuNet>(), _net = _offline.get();
    if (!_gfx) _own_gfx = std::make_unique<MenuGfx>(_settings), _gfx = _own_gfx.get();

    _bg = make_child<Control>("MenuRoot");
    _bg->set_anchor_preset(LayoutPreset::full_rect);
    _bg->theme = _theme.get_theme();
    _bg->mouse_filter = MouseFilter::stop;
    auto* vig = _bg->make_child<DrawArea>("Vignette");
    vig->set_anchor_preset(LayoutPreset::full_rect);
    vig->on_draw = [this, cache = std::map<int, engine::render::CpuTextureRef>()](
                       Canvas& cv, DrawArea& a) mutable {
        // One picture per strength (a screen sets one of a few).
        const int key = int(std::lround(_vignette * 1000));
        // The cache lives in the closure, hence the mutable lambda. Strengths are keyed in
        // thousandths, 0.3 as 300 and 0.55 as 550, so a float never serves as the map key and a
        // picture is built only on first use.
        auto& tex = cache[key];
        if (!tex) {
            const float strength = float(_vignette);
            // Smoothstep from the centre outwards: flat up to distance 0.25, full from 0.85. With
            // strength 0.3 the centre gives 0.3 and a corner, at distance about 0.80, about 0.84;
            // with 0.55 the corner would pass 1 and is held at 0.95.
            tex = UITheme::screen_gradient({0.07f, 0.06f, 0.05f}, [strength](float u, float v) {
                float d = glm::length(glm::vec2((u - 0.5f) * 1.25f, v - 0.5f));
                float t = std::clamp((d - 0.25f) / 0.6f, 0.f, 1.f);
                return std::clamp(strength + 0.55f * t * t * (3 - 2 * t), 0.f, 0.95f);
            });
        }
        cv.draw_texture({{0, 0}, a.size()}, TextureRegion::whole(tex));
    };
    auto* center = _bg->make_child<CenterContainer>();
    center->set_anchor_preset(LayoutPreset::full_rect);
    _card = center->make_child<Card>(_theme, "kraft", true, 26, 20);
    _screen = _card->make_child<VBox>("Screen");
    _screen->separation = 10;
    _screen->set_custom_minimum_size({560, 0});
    _box = _screen;
    visible = false;
}

Menu::~Menu() = default;

bool Menu::mobile_mode() const {
    return _settings.is_mobile_mode();
}

std::string Menu::_t(const std::string& key) const {
    return _i18n.ts(key);
}

// Falls back in steps while this layer has no size yet: the UI system's interface size, then the
// base size when it is attached to no system.
glm::vec2 Menu::_screen_size() const {
    if (size().x > 0 && size().y > 0) return size();
    if (UiSystem* u = ui_system()) return u->interface_size();
    return UiSystem::BASE_SIZE;
}

void Menu::_play(const char* name) {
    if (_sound) _sound->play(name);
}

// Without a HUD in the game's slot the message is dropped.
void Menu::_toast(const std::string& text) {
    if (auto* hud = _game.get<HUD>(Slot::hud)) hud->toast(text, "");
}

void Menu::frame_update(double dt) {
    // Rows of earlier screens are freed here, never inside the handler that replaced them.
    _graveyard.clear();
    if (_reveal) _advance_reveal(dt);
}

// Has to run before a screen adds its rows. It also undoes what the previous screen may have
// changed: the row target _box, the vignette strength and the card's look.
void Menu::_clear() {
    _box = _screen;
    // Detaching shifts the remaining children down, so taking child 0 until none is left empties
    // the screen.
    while (_screen->child_count() > 0)
        _graveyard.push_back(_screen->detach_child(_screen->child(0)));
    _vignette = _game.state == GameState::menu ? 0.3 : 0.55;
    _card->kind = "kraft";
    _card->tape = true;
}

// Splits "🔄 Text" into {"Text", "refresh"}. Only an emoji at the very start counts; other text
// comes back untrimmed with an empty icon name.
std::pair<std::string, std::string> Menu::_strip_icon(const std::string& text) {
    for (auto& [emoji, icon] : ICONS)
        if (text.rfind(emoji, 0) == 0) return {trim(text.substr(emoji.size())), icon};
    return {text, {}};
}

// Sizes from 28 up are treated as headings: a leading emoji is dropped and the theme's heading
// style is applied at 1.15 times the size, rounded down, so 36 becomes 41.
Label* Menu::_label(const std::string& text, int size, bool centred) {
    std::string shown = text;
    if (size >= 28) shown = _strip_icon(text).first;
    auto* l = _box->make_child<Label>(shown);
    l->autowrap = true;
    l->font_size = size;
    if (centred) l->h_align = HAlign::center;
    if (size >= 28) _theme.heading(*l, int(std::floor(size * 1.15)));
    return l;
}

// An explicit icon wins over the one named by the emoji, but the emoji is cut from the caption
// either way.
Button* Menu::_button(const std::string& text, std::function<void()> action,
                      const std::string& icon, bool primary) {
    auto [caption, emoji_icon] = _strip_icon(text);
    auto* b = _box->make_child<Button>(caption);
    b->set_custom_minimum_size({0, primary ? 54.f : 44.f});
    b->font_size = primary ? 30 : 20;
    _theme.style_button(*b, primary, icon.empty() ? emoji_icon : icon);
    // The click sounds before the action, which may clear the screen. This button and its closure
    // then survive in the graveyard until the handler has returned.
    b->pressed.connect(this, [this, action = std::move(action)] {
        _play("uiClick");
        if (action) action();
    });
    return b;
}

// Depth-first search for the first button whose caption matches exactly, or null. Captions are
// stored without their leading emoji, so the text must be given without it. Rows in the graveyard
// are not searched.
Button* Menu::find_button(const std::string& text) const {
    Button* found = nullptr;
    std::function<void(const engine::Node&)> walk = [&](const engine::Node& n) {
        for (auto& c : n.children()) {
            if (found) return;
            if (auto* b = dynamic_cast<Button*>(c.get()); b && b->text() == text)
                found = b;
            else
                walk(*c);
        }
    };
    walk(*_screen);
    return found;
}

// Keeps the rows in place; they are replaced when a show method next runs.
void Menu::hide_all() {
    visible = false;
}

void Menu::show_main() {
    _clear();
    _screen_name = "main";
    visible = true;
    if (_host) _host->show_mouse();
    auto title = _theme.stamp(_t("ui.title"), UITheme::INK, 76, -2);
    title->size_flags_h = size_flags::SHRINK_CENTER;
    _box->add_child(std::move(title));
    auto* sub = _label(_t("ui.subtitle"), 30);
    sub->font_color = UITheme::INK_SOFT;
    _label(_t("ui.blurb"), 15);
    if (std::string err = _net->take_last_error(); !err.empty())
        _label(err, 16)->font_color = UITheme::RED;
    // The room name is added in quotes only when it is known, so an empty name leaves no empty
    // quotes.
    if (_net->can_reconnect()) {
        std::string room = _net->last_room_name();
        _button("🔄 Вернуться в сетевую игру" + (room.empty() ? std::string() : " «" + room + "»"),
                [this] { _net->reconnect(); });
    }
    _button(
        _t("menu.play"),
        [this] {
            if (_host) _host->start_game(false);
        },
        "play", true);
    _button("👥 Мультиплеер (до 4 игроков)", [this] { _net->show_mp(); });
    // Passes a callback that builds the main screen anew, since _clear has discarded its rows by
    // the time the user comes back.
    _button(
        _t("menu.settings"), [this] { show_settings([this] { show_main(); }); }, "gear");
    _button(
        _t("menu.controls"), [this] { show_controls([this] { show_main(); }); }, "pad");
    _button(
        "Выход",
        [this] {
            if (_host) _host->quit();
        },
        "exit");
    _label(_t("ui.headphones"), 12)->font_color = UITheme::INK_SOFT;
}

void Menu::show_pause() {
    _clear();
    _screen_name = "pause";
    visible = true;
    _label(_t("menu.paused"), 48);
    // Read once, so the notice and the choice of buttons below agree. A network game offers
    // leaving, and a restart for all to the owner only; a local game offers the plain restart.
    const bool mp = _net->mp();
    if (mp) _label("Сетевая игра — мир не останавливается", 14);
    _button(
        _t("menu.resume"),
        [this] {
            if (_host) _host->pause(false);
        },
        "play", true);
    _button(
        _t("menu.settings"), [this] { show_settings([this] { show_pause(); }); }, "gear");
    _button(
        _t("menu.controls"), [this] { show_controls([this] { show_pause(); }); }, "pad");
    if (mp) {
        _button("👥 Игроки", [this] { show_players([this] { show_pause(); }); });
        if (_net->is_owner())
            _button(
                "Начать заново (у всех) → лобби", [this] { _net->again(); }, "repeat");
        _button(
            "Выйти из сетевой игры", [this] { _net->leave_session(); }, "exit");
    } else {
        _button(
            _t("menu.restart"),
            [this] {
                if (_host) _host->restart();
            },
            "repeat");
    }
    _button(
        "Выход",
        [this] {
            if (_host) _host->quit();
        },
        "exit");
}

void Menu::show_controls(std::function<void()> back) {
    _clear();
    _screen_name = "controls";
    visible = true;
    _label(_t("menu.controls"), 36);
    // The key list comes from the HUD; without one the screen still opens, with an empty text and
    // its back button.
    auto* hud = _game.get<HUD>(Slot::hud);
    auto* text = _label(hud ? hud->_controls_text() : std::string(), 13, false);
    if (auto f = _theme.font("mono")) text->font = f;
    _button(
        _t("menu.back"),
        [back = std::move(back)] {
            // With no callback the button only clicks and the screen stays, unlike show_status,
            // which falls back to the main screen.
            if (back) back();
        },
        "back");
}

void Menu::show_status(const std::string& title, const std::string& status,
                       std::function<void()> back) {
    _clear();
    _screen_name = "status";
    visible = true;
    if (_host) _host->show_mouse();
    _label(title, 36);
    if (!status.empty()) _label(status, 16)->font_color = UITheme::INK_SOFT;
    _button(
        _t("menu.back"),
        [this, back = std::move(back)] {
            if (back)
                back();
            else
                show_main();
        },
        "back");
}

// Owns its Gfx, whereas the other constructor borrows one that must outlive this object. Members
// are initialised in declaration order, so _own has to be declared before _gfx for the pointer to
// be valid.
MenuGfx::MenuGfx(Settings& settings)
    : _settings(settings), _own(std::make_unique<Gfx>(settings)), _gfx(_own.get()) {}

MenuGfx::MenuGfx(Settings& settings, Gfx& gfx) : _settings(settings), _gfx(&gfx) {}

MenuGfx::~MenuGfx() = default;

std::string MenuGfx::tier_ru(const std::string& tier) {
    return Gfx::tier_ru(tier);
}

std::string MenuGfx::device_text() const {
    return _gfx->device_text();
}

// Passes on only the tier name from the pick's result.
std::string MenuGfx::auto_pick() {
    return _gfx->auto_pick().tier;
}

double MenuGfx::render_scale() const {
    return _gfx->render_scale();
}

int MenuGfx::fps_cap() const {
    return _gfx->fps_cap();
}

double MenuGfx::refresh_rate() const {
    return _gfx->refresh_rate();
}

}  // namespace game
