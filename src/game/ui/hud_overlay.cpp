// The HUD's share that shows the player's own situation: crosshair, prompts, task card,
// clock, bars, carried item, hotbar, inventory panel, help and death screen.
#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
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
#include "game/core/item_defs.h"
#include "game/core/u.h"
#include "game/props/item_hooks.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

namespace {

// A pocket of the inventory panel: reports presses and releases of the left button.
class InvSlot : public PanelContainer {
public:
    // Both callbacks are called without a check, so they must not be empty.
    InvSlot(int index, std::function<void(int)> press, std::function<void(int, glm::vec2)> release)
        : PanelContainer("InvSlot"),
          index(index),
          _press(std::move(press)),
          _release(std::move(release)) {
        // The pocket has to take the mouse itself, unlike the hotbar's slots, which ignore it.
        mouse_filter = MouseFilter::stop;
    }
    // Counted from 0 and handed to both callbacks, so one pair of HUD methods can serve all the
    // pockets.
    int index;
    // Returning true marks the event as handled; anything but the left button is passed over. A
    // release also carries the pointer's position, because a drag may end over another pocket than
    // the one that reports it.
    bool gui_input(const UiEvent& e) override {
        if (e.type != UiEvent::Type::mouse_button || e.button != 1) return false;
        if (e.down)
            _press(index);
        else
            _release(index, e.global_position);
        return true;
    }

private:
    std::function<void(int)> _press;
    std::function<void(int, glm::vec2)> _release;
};

// Turns a share into a whole percentage, rounded to the nearest: 0.456 becomes "46%".
std::string pct(double v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%%", int(std::lround(v * 100.0)));
    return buf;
}

// Writes a colour as #rrggbbaa for use in markup. Channels must lie between 0 and 1 to give two
// digits each: 0.5 becomes 127.5, rounds to 128 and is written 80.
std::string hex_of(glm::vec4 c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", int(std::lround(c.r * 255)),
                  int(std::lround(c.g * 255)), int(std::lround(c.b * 255)),
                  int(std::lround(c.a * 255)));
    return buf;
}

}  // namespace

// Creates the widgets that the update and draw methods below fill in, so it must run before them.
// Those methods also rely on the structure made here: four slots in each row, in pocket order,
// with the icon label first in a hotbar slot. The kick bar, which _update_overlay also drives,
// comes from _build_kick_bar.
void HUD::_build_overlay() {
    _crosshair = _root->make_child<DrawArea>("Crosshair");
    _crosshair->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    _crosshair->set_offsets(-12, -12, 12, 12);
    _crosshair->on_draw = [this](Canvas& cv, DrawArea&) {
        const glm::vec2 c(12, 12);
        const bool target = _src && _src->has_target();
        // The order sets the priority: a charging kick shows its ring even when there is a target,
        // and the plain white dot is left for when there is neither.
        if (_charging) {
            cv.draw_ring(c, 3.f * 2.2f, 1.6f, glm::vec4(0, 0, 0, 0.35f));
            cv.draw_ring(c, 3.f * 2.2f, 1.2f, hex_color("#ffd23a"));
        } else if (target) {
            cv.draw_circle(c, 3.f * 1.8f + 1, glm::vec4(0, 0, 0, 0.35f));
            cv.draw_circle(c, 3.f * 1.8f, ACC);
        } else {
            cv.draw_circle(c, 3.f + 1, glm::vec4(0, 0, 0, 0.35f));
            cv.draw_circle(c, 3.f, glm::vec4(1));
        }
    };

    _prompt_list = _root->make_child<VBox>("Prompts");
    _prompt_list->separation = 4;
    _prompt_list->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    // Left and right offsets are equal, so the list has no width of its own and grows both ways
    // from the centre as pills come in.
    _prompt_list->set_offsets(0, 30, 0, 30);
    _prompt_list->grow_h = Grow::both;
    _prompt_list->mouse_filter = MouseFilter::ignore;

    _task_card = _root->make_child<Card>(_theme, "paper", true, 18, 16);
    // Both corners sit on one point, so the card's size comes from its content.
    _task_card->set_offsets(18, 20, 18, 20);
    _task_card->set_rotation_degrees(-1.2f);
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
    // Anchored to the right edge, the panel must grow leftwards or a longer text would run off the
    // screen.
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

    _bars_panel = _root->make_child<PanelContainer>("Bars");
    _bars_panel->style = kraft_box(1.f, 12, 8);
    _bars_panel->set_anchors(0, 1, 0, 1);
    _bars_panel->set_offsets(16, -16, 16, -16);
    _bars_panel->grow_v = Grow::begin;
    _bars_panel->mouse_filter = MouseFilter::ignore;
    {
        auto* col = _bars_panel->make_child<VBox>();
        col->separation = 3;
        // Adds a label and its bar to the column and returns the bar, so that the caller can keep
        // it for the updates. It captures local variables by reference and must not outlive this
        // block.
        auto bar = [&](const std::string& key, glm::vec4 fill) {
            auto* l = col->make_child<Label>(_t(key));
            l->font_color = UITheme::INK;
            l->font_size = 13;
            if (auto f = _theme.font("marker")) l->font = f;
            auto* b = col->make_child<ProgressBar>();
            b->min = 0, b->max = 100, b->value = 100;
            b->set_custom_minimum_size({200, 10});
            b->overrides()->set_stylebox(
                "ProgressBar", "background",
                UITheme::sb_flat(with_alpha(darkened(UITheme::KRAFT_D, 0.3f), 0.8f), 3, 0, 0));
            b->overrides()->set_stylebox("ProgressBar", "fill", UITheme::sb_flat(fill, 3, 0, 0));
            return b;
        };
        _health_bar = bar("hud.health", hex_color("#c0392b"));
        _fatigue_bar = bar("hud.fatigue", hex_color("#e0b32e"));
        _fatigue_bar->value = 0;
    }

    _held_label = _root->make_child<Label>("", "Held");
    white_label(*_held_label, 16);
    _held_label->h_align = HAlign::center;
    _held_label->set_anchors(0.5f, 1, 0.5f, 1);
    // The lines at the bottom are stacked by fixed offsets: the pockets stand 16 units above the
    // edge and are at least 60 tall, the caption ends at 84 and this line at 128. Making one
    // taller means moving those above it.
    _held_label->set_offsets(0, -128, 0, -128);
    _held_label->grow_h = Grow::both;
    _held_label->grow_v = Grow::begin;
    _held_label->hide();

    _caption = _root->make_child<RichText>("", "Caption");
    _caption->autowrap = true;  // a fixed width, so its lines centre within it
    _caption->h_align = HAlign::center;
    _caption->default_color = glm::vec4(1);
    _caption->font_size = 15;
    _caption->outline_size = 2;
    _caption->outline_color = glm::vec4(0, 0, 0, 0.55f);
    _caption->set_anchors(0.5f, 1, 0.5f, 1);
    _caption->set_offsets(-320, -84, 320, -84);
    _caption->grow_h = Grow::both;
    _caption->grow_v = Grow::begin;

    _hotbar = _root->make_child<HBox>("Hotbar");
    _hotbar->separation = 8;
    _hotbar->set_anchors(0.5f, 1, 0.5f, 1);
    _hotbar->set_offsets(0, -16, 0, -16);
    _hotbar->grow_h = Grow::both;
    _hotbar->grow_v = Grow::begin;
    _hotbar->mouse_filter = MouseFilter::ignore;
    for (int i = 0; i < 4; ++i) {
        auto* s = _hotbar->make_child<PanelContainer>("Slot");
        s->set_custom_minimum_size({60, 60});
        s->mouse_filter = MouseFilter::ignore;
        // Must stay the slot's first child: render_inventory takes child 0 for the icon, and the
        // number added after it is never rewritten.
        auto* l = s->make_child<Label>();
        l->h_align = HAlign::center;
        l->v_align = VAlign::center;
        l->font_size = 30;
        // Pockets are counted from 0 in the code and from 1 on the screen.
        auto* n = s->make_child<Label>(std::to_string(i + 1));
        n->font_size = 11;
        n->font_color = with_alpha(UITheme::INK, 0.7f);
    }

    _inv_panel = _root->make_child<PanelContainer>("Inventory");
    _inv_panel->style = kraft_box(1.f, 24, 18);
    _inv_panel->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    _inv_panel->grow_h = Grow::both;
    _inv_panel->grow_v = Grow::both;
    {
        auto* col = _inv_panel->make_child<VBox>();
        col->separation = 12;
        auto* title = col->make_child<Label>(_t("hud.invTitle"));
        _theme.heading(*title, 34);
        title->h_align = HAlign::center;
        _inv_row = col->make_child<HBox>();
        _inv_row->separation = 14;
        _inv_row->alignment = BoxContainer::Alignment::center;
        for (int i = 0; i < 4; ++i) {
            // The slots only report the mouse; _inv_press and _inv_release decide what a press or
            // a drag does.
            auto* s = _inv_row->make_child<InvSlot>(
                i, [this](int k) { _inv_press(k); },
                [this](int k, glm::vec2 g) { _inv_release(k, g); });
            s->set_custom_minimum_size({124, 124});
            // One label carries the pocket's number, icon and name on separate lines, and
            // render_inventory finds it by its type.
            auto* l = s->make_child<Label>();
            l->h_align = HAlign::center;
            l->v_align = VAlign::center;
            l->autowrap = true;
            l->font_color = UITheme::INK;
            l->font_size = 15;
        }
        auto* help = col->make_child<Label>(_t("hud.invHelp"));
        help->font_color = UITheme::INK_SOFT;
        help->font_size = 13;
        help->h_align = HAlign::center;
    }
    _inv_panel->hide();
}

// Copies the source's state into the widgets and needs a source to be set. Bars, prompts and the
// carried prop are read on each call, while caption, task card and clock wait for countdowns that
// dt runs down.
void HUD::_update_overlay(double dt) {
    HudSource& s = *_src;
    const bool playing = _game.state == GameState::playing;
    const double c = s.kick_charge();
    // A negative charge hides the bar, and the clamp below keeps its value within the bar's range
    // meanwhile.
    _kick_bar->set_visible(c >= 0 && playing);
    _kick_bar->value = float(std::max(0.0, c));

    // Prompts: read every frame, shown only while playing, and built again only when they
    // change (pills coming and going every frame kept the scene's lists in rebuild).
    // Nothing under the crosshair can be used while the pockets are open over it.
    std::vector<PromptEntry> prompts;
    if (playing && !_inv_open) prompts = s.prompts();
    // An empty list differs from the last one too, so leaving play or opening the pockets clears
    // the pills once and then costs only the comparison.
    if (prompts != _prompts_shown) {
        _prompts_shown = prompts;
        while (_prompt_list->child_count() > 0) {
            auto gone = _prompt_list->detach_child(_prompt_list->child(0));
            (void)gone;
        }
        for (const PromptEntry& p : prompts) {
            auto* pill = _prompt_list->make_child<PanelContainer>("Pill");
            pill->style = UITheme::sb_flat(glm::vec4(0, 0, 0, 0.45f), 4, 6, 3);
            pill->size_flags_h = size_flags::SHRINK_CENTER;
            pill->mouse_filter = MouseFilter::ignore;
            auto* r = pill->make_child<RichText>();
            r->autowrap = false;
            r->default_color = glm::vec4(1);
            r->font_size = 15;
            std::string m;
            // Both parts are escaped before they join the markup, so that brackets in a key's name
            // or a text stay plain characters.
            if (!p.k.empty())
                m = "[bgcolor=#e9c46a40][b] " + escape_markup(p.k) + " [/b][/bgcolor] ";
            m += escape_markup(p.t);
            r->set_text(m);
        }
    }

    // Bars; not under the flight's letterbox.
    _bars_panel->set_visible(_game.state != GameState::cutscene);
    const double health = s.health(), fatigue = s.fatigue();
    // Health below zero would fall under the bar's minimum, so it is shown as empty.
    _health_bar->value = float(std::max(0.0, health));
    _fatigue_bar->value = float(fatigue);
    const double gt = _game.time;
    _fatigue_bar->modulate.a = fatigue > 85 && std::fmod(gt, 0.6) < 0.3 ? 0.4f : 1.f;
    // The same blink as for fatigue but faster, with a period of 0.5 seconds. At health 25 and
    // time 10.1 the remainder is 0.1, so the bar is dim; at 10.3 it is 0.3, so the bar is full.
    // Health of exactly 30 does not blink.
    _health_bar->modulate.a = health < 30 && std::fmod(gt, 0.5) < 0.25 ? 0.4f : 1.f;

    // The active item's caption: its amount (the roller's paint, the extinguisher's charge)
    // falls while it is used, with no change to the pockets. Read as often as the task card.
    _caption_countdown -= dt;
    // The countdown also runs while there is no inventory, so the caption can be drawn as soon as
    // one appears if the wait is already over.
    if (s.has_inventory() && _caption_countdown <= 0) {
        _caption_countdown = TASK_REFRESH;
        const auto slots = s.slots();
        // A negative slot becomes a huge number here and fails the range test below, which clears
        // the caption instead of reading outside the list.
        const size_t active = size_t(s.active_slot());
        _draw_caption(active < slots.size() ? slots[active] : std::nullopt);
    }

    // The carried prop.
    if (auto held = s.held()) {
        _held_label->set_text(_t("hud.holding") + ": " + held->first + " · " +
                              json_text(engine::json(held->second)) + " " + _t("ui.kg"));
        _held_label->show();
    } else {
        _held_label->hide();
    }

    // Task card and clock.
    const bool day = s.day_started() && !s.prologue_active();
    _task_card->set_visible(day);
    _clock_panel->set_visible(day);
    _task_countdown -= dt;
    // The countdown goes on below zero while the card is hidden, so a wait that has run out in the
    // meantime lets card and clock be drawn in the same call that shows them.
    if (_task_countdown <= 0 && day) {
        _task_countdown = TASK_REFRESH;
        _draw_task_card();
        _draw_clock();
    }
}

// Places the hint between the side panels and settles what depends on the pointer and on driving.
// It reads the visibility and size of the task card and clock, so it belongs after the update that
// sets them.
void HUD::_layout_centred() {
    const glm::vec2 V = _screen();
    // The hint stays between the side panels.
    float side = 0;
    // The wider of the two side panels counts for both sides, because the hint stays centred.
    if (_task_card->is_visible()) side = std::max(side, _task_card->rect().end().x + 16);
    if (_clock_panel->is_visible()) side = std::max(side, _clock_panel->size().x + 30);
    // On a screen 1280 wide with the card ending at 360, side is 376 and the room is 1280 - 752 -
    // 32 = 496. A hint of 40 characters asks for 330 and gets it; a longer one is held to 496 and
    // wraps. The floor of 220 keeps the text readable on a narrow screen, even at the cost of the
    // gap to the panels.
    const float room = std::max(220.f, V.x - 2 * side - 32);
    const float w =
        std::min({8.f * float(utf8_length(_hint_label->text())) + 10.f, 0.7f * V.x, room});
    _hint_label->set_custom_minimum_size({w, 0});
    // The 16 added on either side is the panel's margin round the label, the same 32 that was
    // taken off the room.
    _hint_panel->set_offsets(-w / 2 - 16, 16, w / 2 + 16, 16);

    const bool playing = _game.state == GameState::playing;
    const bool alive = _src && _src->has_player() && !_src->is_dead();
    // A click is asked for only when it would lead back into play: a living player, a free pointer
    // and closed pockets.
    _click_notice->set_visible(playing && _src && !_src->mouse_captured() && !_inv_open && alive);
    const bool driving = _src && _src->prologue_active() && _src->is_driving();
    // Outside the prologue's drive the text is emptied, so the label needs no hiding.
    _drive_status->set_text(driving ? _src->prologue_hud_text() : std::string());
    _hotbar->set_visible(!driving);  // the pockets wait while the truck is driven
}

// Rebuilds the card from the source's rows, but only if they differ from the ones last drawn.
// Title, rows and tip are made anew together, so nothing should keep a pointer to a line of the
// card.
void HUD::_draw_task_card() {
    std::vector<HudTaskRow> rows = _src->task_view();
    std::string form;
    // The rows are joined into one string to compare with the last drawing. Control characters
    // part the fields and rows, so that "ab" and "c" do not read the same as "a" and "bc". The 1
    // or 0 before the progress tells an empty progress from none.
    for (auto& r : rows)
        form += r.id + '\x1f' + r.icon + '\x1f' + r.text + '\x1f' + (r.prog ? "1" + *r.prog : "0") +
                '\x1f' + (r.done ? '1' : '0') + (r.bad ? '1' : '0') + '\x1e';
    // The child count matters for a first draw without rows: the joined string is then empty and
    // may equal the stored one, yet title and tip still have to be built.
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
    const float title_w =
        title->font ? text_width(title->font, order, 24, _theme.ui().content_scale()) + 4 : 300.f;
    title->set_custom_minimum_size({std::max(300.f, title_w + 56), 0});  // clear of the tape strips
    // The words are escaped piece by piece, so that the colour tag between them keeps working.
    title->set_text("[center]" + escape_markup(_t("hud.order")) +
                    " [color=" + _src->color_hex(col) + "]■[/color] " +
                    escape_markup(_t("colors." + col)) + "[/center]");
    for (auto& r : rows) {
        auto* line = _task_box->make_child<RichText>();
        line->font_size = 14;
        line->default_color = UITheme::INK;
        line->set_custom_minimum_size({300, 0});
        // Escaped before the tags are put round it; the other way round, the card's own tags would
        // be escaped as well.
        std::string text = escape_markup(r.text);
        // Done comes before bad: a row with both marks is struck through, not red. The colour of
        // its progress below follows the same order.
        if (r.done)
            text = "[s][color=#2b211880]" + text + "[/color][/s]";
        else if (r.bad)
            text = "[color=#b8322a]" + text + "[/color]";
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

// Writes the time left, the broken count, the beers and the estimate as one block of markup. The
// clock's text changes with time, so it is set on each call without a comparison.
void HUD::_draw_clock() {
    const double left = _src->deadline() - _game.time;
    // From 1e8 upwards the time left counts as endless and is shown as ∞. A deadline already
    // passed shows as zero rather than a negative time.
    std::string clock = left >= 1e8 ? "∞" : U::format_time(std::max(0.0, left));
    std::string colour = hex_of(LCD_INK);
    // In the last 120 seconds, and after the deadline, the time blinks once a second. At 61.2 the
    // remainder is 0.2 and the red is full; at 61.7 it is 0.7 and the red drops to an alpha of 33
    // in hex, a fifth.
    if (left < 120) colour = std::fmod(_game.time, 1.0) < 0.5 ? "#8b1a10" : "#8b1a1033";
    std::string m =
        "[right][font_size=24][b][color=" + colour + "]⏱ " + clock + "[/color][/b][/font_size]\n";
    m += "[color=#1f2a14cc]" + escape_markup(_t("hud.broken")) + ": " +
         std::to_string(_game.stats.get("broken"));
    // The beers are left out entirely while their count is zero.
    if (long long beers = _game.stats.get("beers"); beers > 0) m += " · 🍺 " + std::to_string(beers);
    m += "[/color]\n[color=#1f2a14cc]" + escape_markup(_t("hud.estimate")) + ": " +
         U::format_number(double(_src->estimate())) + " ₽[/color][/right]";
    _clock_text->set_text(m);
    // Asking for no size lets the panel fall back to what the new text needs; otherwise it could
    // stay as wide as an earlier, longer one.
    _clock_panel->set_size({0, 0});
}

std::string HUD::clock_text() const {
    return _clock_text->plain_text();
}
// Being visible is not enough: the card is shown before its first rows are drawn, and an empty
// card does not count.
bool HUD::task_card_shown() const {
    return _task_card->is_visible() && _task_box->child_count() > 0;
}
bool HUD::bars_shown() const {
    return _bars_panel->is_visible();
}
std::string HUD::caption_text() const {
    return _caption->plain_text();
}

// Reads the pills as built, so the answer is what stands on the screen rather than what the source
// would say now.
std::vector<std::string> HUD::prompt_texts() const {
    std::vector<std::string> out;
    for_each_child_control(*_prompt_list, [&](Control& c) {
        if (auto* r = c.find_child_of_type<RichText>()) out.push_back(r->plain_text());
    });
    return out;
}

// The inventory.

std::string HUD::_item_name(const HudItem& item) const {
    // The name is looked for in steps: without a source the id has to do; with a definition the
    // item hooks name it, taking its state into account. An item the source does not know falls
    // back to its id, and one it knows without giving a definition gets the source's own name.
    if (!_src) return item.def_id;
    if (std::shared_ptr<const ItemDef> def = _src->item_def(item))
        return ItemHooks::item_name(_game, ItemView{*def, item.state});
    if (!_src->has_item_def(item)) return item.def_id;
    return _src->item_name(item);
}

// Chooses the line that tells what the left button does with the item. The first match wins: the
// definition's own hint, then the tool, then drinks, and throwing for the rest. The result is
// plain text, which _draw_caption escapes.
std::string HUD::item_action_hint(const HudItem& item) const {
    const engine::json& st = item.state;
    std::shared_ptr<const ItemDef> def = _src ? _src->item_def(item) : nullptr;
    if (!def) return _t("hud.lmbThrow");
    if (!def->hint_key.empty()) return _t(def->hint_key);
    if (def->tool == ItemTool::paint) {
        std::string colour = engine::js::str(st, "color", "");
        double amount = engine::js::num(st, "amount", 0.0);
        // The roller needs both a colour and some paint. With an amount of 0.5 the hint holds the
        // colour's name, "50%" and the painting hint; if either is lacking, it is reported as
        // empty.
        if (!colour.empty() && amount > 0)
            return _t("colors." + colour) + " · " + pct(amount) + " · " + _t("hud.lmbPaint");
        return _t("hud.rollerEmpty");
    }
    if (def->tool == ItemTool::spray)
        return pct(engine::js::num(st, "charge", 1.0)) + " · " + _t("hud.lmbSpray");
    // Sips count upwards as the drink is used: with 3 allowed, 2 still offers drinking and 3
    // offers throwing the empty one.
    if (def->is_drink())
        return _t(engine::js::num(st, "sips", 0.0) >= def->sips ? "hud.lmbThrowEmpty"
                                                                : "hud.lmbDrink");
    return _t("hud.lmbThrow");
}

// Redraws the hotbar, the open inventory panel and the caption from the source's slots. It has to
// be called after a change to the slots or the active one; without an inventory it leaves the
// widgets as they are.
void HUD::render_inventory() {
    if (!_src || !_src->has_inventory()) return;
    const auto slots = _src->slots();
    const int active = _src->active_slot();
    // Returns a reference, so the empty pocket must outlive the call and is therefore static. An
    // index outside the list, a negative one included, gives that empty pocket.
    auto slot_at = [&](int i) -> const std::optional<HudItem>& {
        static const std::optional<HudItem> none;
        return size_t(i) < slots.size() ? slots[size_t(i)] : none;
    };
    for (int i = 0; i < 4; ++i) {
        auto* box = dynamic_cast<PanelContainer*>(_hotbar->child(size_t(i)));
        if (!box) continue;
        // A new style for each slot, because the border set on the active one would otherwise show
        // on any slot sharing it.
        auto st = kraft_box(i == active ? 0.95f : 0.78f, 4, 2);
        if (i == active) st->set_border(4, UITheme::TAPE);
        box->style = st;
        if (auto* l = dynamic_cast<Label*>(box->child(0))) {
            const auto& it = slot_at(i);
            // An item without a known definition is marked with ❔, so the pocket does not look
            // empty.
            l->set_text(it ? (_src->has_item_def(*it) ? _src->item_icon(*it) : std::string("❔"))
                           : std::string());
        }
    }
    // The panel is filled only while open, so toggle_inventory must set _inv_open before it calls
    // this method.
    if (_inv_open)
        for (int i = 0; i < 4; ++i) {
            auto* box = dynamic_cast<PanelContainer*>(_inv_row->child(size_t(i)));
            if (!box) continue;
            auto st = kraft_box(0.95f, 6, 6);
            st->set_content_margins(6, 6, 6, 6);
            if (i == active) st->set_border(4, UITheme::TAPE);
            box->style = st;
            const auto& it = slot_at(i);
            std::string text = std::to_string(i + 1);
            // An occupied pocket shows three lines, its number, icon and name; an empty one shows
            // the number alone.
            if (it)
                text += "\n" + (_src->has_item_def(*it) ? _src->item_icon(*it) : std::string("❔")) +
                        "\n" + _item_name(*it);
            if (auto* l = box->find_child_of_type<Label>()) l->set_text(text);
        }
    _draw_caption(slot_at(active));
}

// Reached both from render_inventory, at once after a change, and from the timed refresh in
// _update_overlay. Without an item the markup is empty and the caption disappears.
void HUD::_draw_caption(const std::optional<HudItem>& cur) {
    std::string m;
    if (cur)
        m = "[center][b]" + escape_markup(_item_name(*cur)) + "[/b]\n[color=#ffffffcc]" +
            escape_markup(item_action_hint(*cur)) + " · " + escape_markup(_t("hud.fDrop")) +
            "[/color][/center]";
    // The timed refresh mostly brings the same text, and setting it again would be wasted work.
    // Other code that sets the caption directly would have to keep _caption_drawn in step.
    if (m == _caption_drawn) return;
    _caption_drawn = m;
    _caption->set_text(m);
}

// Opens or closes the pockets as told, or flips them when no value is given, and returns the new
// state. Pointer capture is the reverse of being open, since the pockets need a free pointer. Any
// drag is forgotten.
bool HUD::toggle_inventory(std::optional<bool> on) {
    _inv_open = on ? *on : !_inv_open;
    if (_src) {
        _src->set_mouse_captured(!_inv_open);
        _src->clear_input();
    }
    _drag_from = -1;
    _inv_panel->set_visible(_inv_open);
    render_inventory();
    return _inv_open;
}

void HUD::_inv_press(int slot) {
    // A press merely remembers where a drag may begin; nothing moves until the release.
    if (_inv_open) _drag_from = slot;
}

// Decides by the pointer's position whether a release was a drag to another pocket or a click on
// the same one. Released outside the pockets, it changes nothing but the remembered start.
void HUD::_inv_release(int slot, glm::vec2 global) {
    if (!_inv_open || !_src) return;
    int over = -1;
    for (size_t i = 0; i < _inv_row->child_count(); ++i)
        if (auto* c = dynamic_cast<Control*>(_inv_row->child(i));
            c && c->global_rect().has_point(global))
            over = int(i);
    // The drag must have begun in the pocket that reports the release, and must end over a
    // different one.
    if (_drag_from == slot && over >= 0 && over != slot) {
        // Asked before the swap, so that the selection can follow its item: dragging active pocket
        // 0 onto 2 swaps the two and then selects 2. Dragging a pocket that is not active leaves
        // the selection's number alone.
        const bool was_active = _src->active_slot() == slot;
        _src->swap_slots(slot, over);
        if (was_active) _src->select_slot(over);
        if (_sound) _sound->play("uiClick");
    } else if (over == slot) {
        _src->select_slot(slot);
    }
    _drag_from = -1;
    render_inventory();
}

// Help and death.

void HUD::toggle_help(std::optional<bool> on) {
    const bool open = on ? *on : !_help_panel->is_visible();
    _help_panel->set_visible(open);
    // As the last child of the root the panel is drawn over its siblings, whatever was added or
    // moved since it was built.
    if (open) _root->move_child(_help_panel, _root->child_count() - 1);
}

bool HUD::help_open() const {
    return _help_panel->is_visible();
}

// Gives the controls list as text, a line per entry, with the action after a dash where there is
// one. There is no line break at the end.
std::string HUD::_controls_text() const {
    std::string out;
    for (size_t i = 0; i < _controls.size(); ++i) {
        if (i) out += '\n';
        out += _controls[i].first;
        if (!_controls[i].second.empty()) out += " — " + _controls[i].second;
    }
    return out;
}

void HUD::show_death(const std::string& reason) {
    _death_reason->set_text(reason);
    std::vector<std::string> jokes = _t_list("death.jokes");
    // An empty list is caught first, because the draw below would otherwise get the range 0 to -1
    // and index into nothing.
    std::string joke = jokes.empty()
                           ? _t("death.jokes")
                           : jokes[size_t(_theme.rng().range_int(0, int(jokes.size()) - 1))];
    _death_joke->set_text(joke);
    _death->show();
}

void HUD::hide_death() {
    _death->hide();
}

bool HUD::death_shown() const {
    return _death->is_visible();
}

std::string HUD::drive_status_text() const {
    // May be asked before the label is built, and then gives an empty text.
    return _drive_status ? _drive_status->text() : std::string();
}

}  // namespace game
