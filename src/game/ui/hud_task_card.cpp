// The HUD's task card at the top left and the clock panel at the top right: the day's rows,
// the time left, the breakage and the running estimate, refreshed every 0.3 s of game time.
#include <algorithm>
#include <cmath>

#include "engine/ui/containers.h"
#include "engine/ui/font.h"
#include "engine/ui/label.h"
#include "engine/ui/markup.h"
#include "engine/ui/rich_text.h"
#include "game/core/game.h"
#include "game/core/u.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

namespace {

// Gives #rrggbbaa for the markup's colour tags. Channels are expected in 0..1 and are not clamped:
// 0.5 becomes 127.5, rounds to 128 and prints as 80.
std::string hex_of(glm::vec4 c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", int(std::lround(c.r * 255)),
                  int(std::lround(c.g * 255)), int(std::lround(c.b * 255)),
                  int(std::lround(c.a * 255)));
    return buf;
}

}  // namespace

// Builds both panels once and leaves them hidden. The rows and the clock's text are filled in
// later by _draw_task_card and _draw_clock, and _update_task_card decides when the panels show.
void HUD::_build_task_card() {
    _task_card = _root->make_child<Card>(_theme, "paper", true, 18, 16);
    _task_card->set_offsets(18, 20, 18, 20);
    _task_card->set_rotation_degrees(-1.2f);
    // The card only informs, so it lets the pointer through, as the clock panel and its display do
    // below.
    _task_card->mouse_filter = MouseFilter::ignore;
    _task_box = _task_card->make_child<VBox>();
    _task_box->separation = 3;
    _task_card->hide();

    _clock_panel = _root->make_child<PanelContainer>("Clock");
    auto casing = UITheme::sb_flat(hex_color("#4a4a44"), 6, 7, 7, 2, hex_color("#2c2c28"));
    casing->shadow_color = glm::vec4(0, 0, 0, 0.35f);
    casing->shadow_size = 4;
    casing->shadow_offset = {2, 4};
    _clock_panel->style = casing;
    _clock_panel->set_anchors(1, 0, 1, 0);
    _clock_panel->set_offsets(-14, 14, -14, 14);
    // Anchored at the right edge, the panel widens to the left as its text grows.
    _clock_panel->grow_h = Grow::begin;
    _clock_panel->mouse_filter = MouseFilter::ignore;
    auto* lcd = _clock_panel->make_child<PanelContainer>("Display");
    lcd->style = UITheme::sb_flat(hex_color("#a9bd8a"), 3, 12, 6, 1, hex_color("#7d8f63"));
    lcd->mouse_filter = MouseFilter::ignore;
    _clock_text = lcd->make_child<RichText>();
    _clock_text->autowrap = false;
    _clock_text->h_align = HAlign::right;
    _clock_text->font = _theme.font("mono");
    _clock_text->font_size = 14;
    _clock_text->default_color = LCD_INK;
    _clock_panel->hide();
}

// Both panels show only while a day is running outside the prologue. The countdown goes on falling
// while they are hidden, so after a longer wait the first frame of a day draws at once instead of
// waiting out TASK_REFRESH.
void HUD::_update_task_card(double dt) {
    const bool day = _src->day_started() && !_src->prologue_active();
    _task_card->set_visible(day);
    _clock_panel->set_visible(day);
    _task_countdown -= dt;
    if (_task_countdown <= 0 && day) {
        _task_countdown = TASK_REFRESH;
        _draw_task_card();
        _draw_clock();
    }
}

// Rebuilds the card from scratch, but only when the rows differ from those drawn last. _last_rows
// holds the fingerprint that is compared.
void HUD::_draw_task_card() {
    std::vector<HudTaskRow> rows = _src->task_view();
    std::string form;
    // Joins every field of the rows into one string, with control characters as separators so that
    // neighbouring fields can't run together. The leading 1 or 0 tells an empty progress text from
    // none: a done row with progress "2/5" ends in "12/5", a separator and "10".
    for (auto& r : rows)
        form += r.id + '\x1f' + r.icon + '\x1f' + r.text + '\x1f' + (r.prog ? "1" + *r.prog : "0") +
                '\x1f' + (r.done ? '1' : '0') + (r.bad ? '1' : '0') + '\x1e';
    // The child count matters on the first call: an empty row list gives an empty fingerprint,
    // equal to a _last_rows not yet set, and the title would never be built.
    if (form == _last_rows && _task_box->child_count() > 0) return;
    _last_rows = form;
    while (_task_box->child_count() > 0) {
        auto gone = _task_box->detach_child(_task_box->child(0));
        (void)gone;
    }
    const std::string& col = _game.order.color;
    auto* title = _task_box->make_child<RichText>();
    title->set_custom_minimum_size({300, 0});
    title->font_size = 24;
    if (auto f = _theme.font("marker")) title->font = f;
    title->default_color = UITheme::INK;
    const std::string order = _t("hud.order") + " ■ " + _t("colors." + col);
    // The title is measured as plain text, without markup, at the same size 24 it is drawn in.
    // Without a font the width falls back to 300.
    const float title_w =
        title->font ? text_width(title->font, order, 24, _theme.ui().content_scale()) + 4 : 300.f;
    // A title 280 wide asks for 336, while one of 200 stays at the minimum of 300.
    title->set_custom_minimum_size({std::max(300.f, title_w + 56), 0});  // clear of the tape strips
    title->set_text("[center]" + escape_markup(_t("hud.order")) +
                    " [color=" + _src->color_hex(col) + "]■[/color] " +
                    escape_markup(_t("colors." + col)) + "[/center]");
    for (auto& r : rows) {
        auto* line = _task_box->make_child<RichText>();
        line->font_size = 14;
        line->default_color = UITheme::INK;
        line->set_custom_minimum_size({300, 0});
        std::string text = escape_markup(r.text);
        // Done wins over bad: a row with both flags is struck through and faded, not red. The
        // progress colour below follows the same order.
        if (r.done)
            text = "[s][color=#2b211880]" + text + "[/color][/s]";
        else if (r.bad)
            text = "[color=#b8322a]" + text + "[/color]";
        // Icon, text and progress are escaped one by one, before the tags are put round them, so
        // brackets in the data don't act as markup.
        std::string m = escape_markup(r.icon) + "  " + text;
        if (r.prog) {
            const char* pc = r.done ? "#2f7d3a" : r.bad ? "#b8322a" : "#5a4632";
            m += std::string("  [font=mono][color=") + pc + "]" + escape_markup(*r.prog) +
                 "[/color][/font]";
        }
        line->set_text(m);
    }
    auto* tip = _task_box->make_child<Label>(_t("hud.tabHelp"));
    tip->font_size = 11;
    tip->font_color = with_alpha(UITheme::INK_SOFT, 0.75f);
    // Shrink to the new content.
    _task_card->set_size({0, 0});
}

void HUD::_draw_clock() {
    const double left = _src->deadline() - _game.time;
    // A deadline 1e8 seconds or more away reads as no limit. Once the deadline has passed, the
    // time is held at zero instead of going negative.
    std::string clock = left >= 1e8 ? "∞" : U::format_time(std::max(0.0, left));
    std::string colour = hex_of(LCD_INK);
    // In the last two minutes the time blinks with game time: at 65.3 s it is solid red, at 65.7 s
    // the same red at a low alpha. How finely this shows depends on how often _update_task_card
    // redraws.
    if (left < 120) colour = std::fmod(_game.time, 1.0) < 0.5 ? "#8b1a10" : "#8b1a1033";
    std::string m =
        "[right][font_size=24][b][color=" + colour + "]⏱ " + clock + "[/color][/b][/font_size]\n";
    m += "[color=#1f2a14cc]" + escape_markup(_t("hud.broken")) + ": " +
         std::to_string(_game.stats.get("broken"));
    // The beer count appears only once there is at least one.
    if (long long beers = _game.stats.get("beers"); beers > 0) m += " · 🍺 " + std::to_string(beers);
    m += "[/color]\n[color=#1f2a14cc]" + escape_markup(_t("hud.estimate")) + ": " +
         U::format_number(double(_src->estimate())) + " ₽[/color][/right]";
    _clock_text->set_text(m);
    // Asks for zero size so that the panel falls back to what its new text needs, as the task card
    // does.
    _clock_panel->set_size({0, 0});
}

// The clock panel's text without markup, as of the last _draw_clock; it isn't recomputed here.
std::string HUD::clock_text() const {
    return _clock_text->plain_text();
}

bool HUD::task_card_shown() const {
    return _task_card->is_visible() && _task_box->child_count() > 0;
}

}  // namespace game
