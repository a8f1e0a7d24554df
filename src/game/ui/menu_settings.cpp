// The settings screen: every row shows the value in force when the screen is built and
// stores each change through the settings service, which saves and announces it.
#include <algorithm>
#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/option_list.h"
#include "engine/ui/scroll_pane.h"
#include "engine/ui/slider.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/settings.h"
#include "game/ui/hud.h"
#include "game/ui/menu.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using engine::json;

namespace {

// Captions that look like dotted keys are text keys; the others stand as written.
bool is_key(const std::string& s) {
    // "settings.fov" passes as a key. "50%" has no dot, and a caption with a space in it is taken
    // as written. The last checks keep out an abbreviation ending in a dot, or a figure such as
    // "1.5%".
    return s.find('.') != std::string::npos && s.find(' ') == std::string::npos && s.size() > 2 &&
           s.back() != '.' && s.back() != '%';
}

}  // namespace

// Builds the screen from the current settings, and is called again whenever a choice changes
// several rows. back is taken by value because those calls pass _settings_back, the very member
// assigned here; it is kept so that a rebuilt screen still returns to the same place.
void Menu::show_settings(std::function<void()> back) {
    _clear();
    _screen_name = "settings";
    visible = true;
    _settings_back = back;
    _label(_t("menu.settings"), 36);
    auto* pane = _box->make_child<ScrollPane>("SettingsPane");
    pane->horizontal = false;
    // 62% of the screen height within limits: 720 gives 446.4, 1080 would give 669.6 and is held
    // to 560, and 400 is raised to 260.
    const float h = std::clamp(0.62f * _screen_size().y, 260.f, 560.f);
    pane->set_custom_minimum_size({620, h});
    auto* margin = pane->make_child<MarginContainer>();
    margin->margins = glm::vec4(0, 0, 14, 0);  // room for the scroll bar
    margin->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    auto* inner = margin->make_child<VBox>("Rows");
    inner->separation = 8;
    inner->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    // The row helpers add to _box, so it points into the scroll pane while the rows are built. It
    // is set back before the Back button, which thus stays outside the scrolled area.
    _box = inner;
    _settings_rows();
    _box = _screen;
    // The button keeps its own copy of back; with an empty one the click does nothing.
    _button(
        _t("menu.back"),
        [back] {
            if (back) back();
        },
        "back");
}

// In the option rows null stands for automatic, and choosing it stores null under the key. The
// captions that show a current tier, percentage or limit are worked out once, here, so they follow
// later changes only when the screen is rebuilt.
void Menu::_settings_rows() {
    auto section = [&](const std::string& text) {
        auto* l = _label(text, 20, false);
        l->font_color = UITheme::WARN;
        if (auto f = _theme.font("marker")) l->font = f;
    };
    section("Графика");
    auto* dev = _label("Устройство: " + _gfx->device_text(), 13, false);
    dev->modulate.a = 0.8f;

    const std::string tier = _settings.text("deviceTier", "medium");
    // Unlike the other rows, this one stores nothing itself: _option hands the choice to
    // _choose_quality, which writes several settings together.
    _option("Качество", "quality",
            {{"Авто (под устройство: " + MenuGfx::tier_ru(tier) + ")", nullptr},
             {"Низко", "low"},
             {"Средне", "medium"},
             {"Высоко", "high"},
             {"Ультра", "ultra"}},
            nullptr, [this](const json& v) { _choose_quality(v); });
    _button(
        "🔍 Подобрать под устройство", [this] { _device_pick(); }, "gear");

    // The buffer is used again for the refresh-rate hint below; the option caption has been copied
    // out of it by then. Cyrillic takes two bytes a letter in UTF-8, so a text needs nearly twice
    // as many bytes as it has letters.
    char buf[256];
    std::snprintf(buf, sizeof buf, "Авто (сейчас %d%%)",
                  int(std::lround(_gfx->render_scale() * 100)));
    // Values are stored as fractions and matched by equality. A stored 0.65 fits no item, and the
    // row then shows the first one, the automatic entry.
    _option("Разрешение рендера", "renderScale",
            {{buf, nullptr},
             {"50%", 0.5},
             {"60%", 0.6},
             {"70%", 0.7},
             {"80%", 0.8},
             {"90%", 0.9},
             {"100%", 1.0}},
            nullptr);
    // A limit of 0 means no limit, both in the caption and as the last item's value. It differs
    // from null, which leaves the limit to be chosen automatically.
    const int cap = _gfx->fps_cap();
    _option(
        "Лимит FPS", "fpsCap",
        {{"Авто (" + (cap == 0 ? std::string("без лимита") : std::to_string(cap)) + ")", nullptr},
         {"30", 30},
         {"45", 45},
         {"60", 60},
         {"90", 90},
         {"120", 120},
         {"Без лимита", 0}},
        nullptr);
    _option("Тени", "shadowsOn", {{"Авто", nullptr}, {"Вкл", true}, {"Выкл", false}}, nullptr);
    _option("Эффекты (SSAO, свечение)", "postOn", {{"Авто", nullptr}, {"Выкл", false}}, nullptr);
    _option("Дальность прорисовки", "drawDist",
            {{"Авто", nullptr}, {"Близко", "low"}, {"Средне", "medium"}, {"Далеко", "high"}},
            nullptr);
    _option(
        "Трава", "grassDensity",
        {{"Авто", nullptr}, {"Нет", "off"}, {"Мало", "low"}, {"Средне", "mid"}, {"Много", "high"}},
        nullptr);
    _check("settings.autoTune", "autoTune", true);
    _check("settings.showFps", "showFps", false);
    // The threshold of 61 leaves out displays that report slightly more than 60 Hz, for which the
    // higher limits bring nothing.
    if (_settings.is_mobile_mode() && _gfx->refresh_rate() > 61) {
        std::snprintf(
            buf, sizeof buf,
            "Экран %d Гц — для плавности выберите лимит 90/120 (больше нагрев и расход батареи).",
            int(std::lround(_gfx->refresh_rate())));
        _label(buf, 12, false)->modulate.a = 0.6f;
    }

    section("Звук и управление");
    _slider("settings.master", "master", 0, 1, 0.05, 0.8);
    _slider("settings.music", "music", 0, 1, 0.05, 0.4);
    _slider("settings.sfx", "sfx", 0, 1, 0.05, 0.9);
    _slider("settings.sensitivity", "sensitivity", 0.2, 3, 0.05, 1.0);
    _slider("settings.fov", "fov", 60, 100, 1, 75);
    _check("settings.invertY", "invertY", false);
    // _option has already stored the new mode when this callback runs, so the callback only shows
    // the notice.
    _option(
        "settings.controlMode", "controlMode",
        {{"settings.cm_auto", "auto"}, {"settings.cm_pc", "pc"}, {"settings.cm_mobile", "mobile"}},
        "auto", [this](const json&) { _toast(_t("settings.cm_reload")); });
    _option("settings.joySize", "joySize",
            {{"settings.js_s", "s"}, {"settings.js_m", "m"}, {"settings.js_l", "l"}}, "m");
    _slider("settings.touchSens", "touchSens", 0.3, 3, 0.05, 1.0);
    _check("settings.leftHanded", "leftHanded", false);
    _check("settings.vibration", "vibration", true);
    _check("settings.headBob", "headBob", true);
    _check("settings.profanity", "profanity", true);
    _check("settings.prologue", "prologue", true);
}

// A row with a caption and a slider. step must not be zero, and lo should be a multiple of it,
// because stored values are rounded to a grid that starts at zero: sensitivity begins at 0.2,
// which is 4 steps of 0.05.
void Menu::_slider(const std::string& label, const std::string& key, double lo, double hi,
                   double step, double def) {
    auto* row = _box->make_child<HBox>("Row");
    row->separation = 12;
    auto* l = row->make_child<Label>(_t(label));
    l->set_custom_minimum_size({260, 0});
    l->font_size = 16;
    l->size_flags_v = size_flags::SHRINK_CENTER;
    auto* s = row->make_child<Slider>();
    s->min = float(lo), s->max = float(hi), s->step = float(step);
    s->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    s->size_flags_v = size_flags::SHRINK_CENTER;
    s->set_custom_minimum_size({0, 20});
    // Set without a signal, so that opening the screen does not store or announce a value the
    // player has not touched.
    s->set_value_no_signal(float(_settings.number(key, def)));
    s->value_changed.connect(this, [this, key, step](float v) {
        // Stored on the step's grid, free of float noise.
        double q = std::round(double(v) / step) * step;
        // The multiplication can leave a residue: 7 steps of 0.05 give 0.35000000000000003, and
        // rounding to four decimals makes it 0.35. A step finer than 0.0001 would be lost here.
        q = std::round(q * 10000.0) / 10000.0;
        _settings.set_value(key, q);
    });
}

void Menu::_check(const std::string& label, const std::string& key, bool def) {
    auto* c = _box->make_child<CheckBox>(_t(label));
    c->font_size = 16;
    c->set_pressed(_settings.flag(key, def));
    // Connected after set_pressed, so the starting state does not reach the handler. The profanity
    // switch is also passed to _i18n, which is told directly besides the value being stored.
    c->toggled.connect(this, [this, key](bool on) {
        _settings.set_value(key, on);
        if (key == "profanity") _i18n.set_profanity(on);
    });
}

// A row with a caption and a list of choices. items pairs a caption with the value to store, def
// is the value assumed when nothing is stored, and chosen, which may be empty, runs after the
// value has been stored, except for "quality".
void Menu::_option(const std::string& label, const std::string& key,
                   const std::vector<std::pair<std::string, json>>& items, const json& def,
                   std::function<void(const json&)> chosen) {
    auto* row = _box->make_child<HBox>("Row");
    row->separation = 12;
    auto* l = row->make_child<Label>(is_key(label) ? _t(label) : label);
    l->set_custom_minimum_size(
        {260, 0});  // as wide as the sliders' labels, so every control lines up
    l->font_size = 16;
    l->size_flags_v = size_flags::SHRINK_CENTER;
    auto* o = row->make_child<OptionList>();
    o->set_custom_minimum_size({0, 40});
    o->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    o->font_size = 16;
    // Runs parallel to the list's items, so an item's index finds its value. The handler below
    // takes its own copy, since items belongs to the caller and may be gone by the time a choice
    // is made.
    std::vector<json> values;
    for (auto& [caption, value] : items) {
        o->add_item(is_key(caption) ? _t(caption) : caption, engine::dump_json(value));
        values.push_back(value);
    }
    // With nothing stored for "joySize", current becomes "m" and the second item is selected.
    json current = _settings.g(key);
    if (current.is_null()) current = def;
    // While automatic quality is on, the row shows the automatic item even if a tier is stored
    // under "quality".
    if (key == "quality" && _settings.flag("qualityAuto", true)) current = nullptr;
    int sel = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == current) {
            sel = int(i);
            break;
        }
    // Selected before the handler is connected, so building the row stores nothing and plays no
    // click.
    o->select(sel);
    o->item_selected.connect(this, [this, key, values, chosen](int i) {
        if (i < 0 || size_t(i) >= values.size()) return;
        _play("uiClick");
        const json& v = values[size_t(i)];
        // _choose_quality rebuilds the whole screen, this row included, so the handler returns
        // straight after it and touches nothing more.
        if (key == "quality") {
            if (chosen) chosen(v);
            return;
        }
        // A scale chosen by hand replaces the automatic one. The old value is cleared before
        // set_value, so whoever is told of the change already finds both settings in their new
        // state.
        if (key == "renderScale") _settings.s["autoScale"] = nullptr;
        _settings.set_value(key, v);
        if (chosen) chosen(v);
    });
}

// Writes the related settings straight into the store, then saves and signals once, so listeners
// do not meet a half-changed set. A fixed tier also turns automatic quality off and clears the
// separate ssao and bloom values; null leaves the choice to auto_pick. v is read before the
// rebuild, which can remove the row it came from.
void Menu::_choose_quality(const json& v) {
    if (v.is_null()) {
        _gfx->auto_pick();
    } else {
        _settings.s["qualityAuto"] = false;
        _settings.s["autoScale"] = nullptr;
        _settings.s["quality"] = v;
        _settings.s["ssao"] = nullptr;
        _settings.s["bloom"] = nullptr;
    }
    _settings.save();
    _settings.changed.emit("quality");
    show_settings(_settings_back);
}

// Goes further than the automatic quality item: it also sets the six graphics rows back to
// automatic. One "*" signal covers them together.
void Menu::_device_pick() {
    const std::string tier = _gfx->auto_pick();
    for (const char* k :
         {"renderScale", "fpsCap", "shadowsOn", "drawDist", "grassDensity", "postOn"})
        _settings.s[k] = nullptr;
    _settings.save();
    _settings.changed.emit("*");
    char buf[128];
    // The scale is read after the signal, so the message can show what the listeners have made of
    // the new settings.
    std::snprintf(buf, sizeof buf, "Графика: %s · рендер %d%%", MenuGfx::tier_ru(tier).c_str(),
                  int(std::lround(_gfx->render_scale() * 100)));
    _toast(buf);
    show_settings(_settings_back);
}

}  // namespace game
