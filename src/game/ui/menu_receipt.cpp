// The end-of-day receipt: the report on torn paper, revealed line by line with typewriter,
// coin and stamp sounds, and the buttons that lead on.
#include <algorithm>
#include <cmath>

#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_pane.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/utf8.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/u.h"
#include "game/ui/menu.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using engine::json;

namespace {

// The amount passes through double, which holds whole numbers exactly up to 2^53.
std::string money(long long v) {
    return U::format_number(double(v)) + " ₽";
}

// Capitals for Latin and Cyrillic text (other characters stay).
std::string upper(const std::string& s) {
    // Works on code points, because a Cyrillic letter takes two bytes in UTF-8 and cannot be
    // shifted byte by byte.
    std::u32string u = utf8_decode(s);
    // The distance to the capital differs by range: "а" U+0430 becomes "А" U+0410, 0x20 lower,
    // while "ё" U+0451 becomes "Ё" U+0401, 0x50 lower. Without the last branch "ё" would stay
    // small.
    for (char32_t& c : u) {
        if (c >= 'a' && c <= 'z')
            c -= 32;
        else if (c >= 0x430 && c <= 0x44F)
            c -= 0x20;
        else if (c >= 0x450 && c <= 0x45F)
            c -= 0x50;
    }
    return utf8_encode(u);
}

// Anything but an object gives an empty map, and members that are not numbers are dropped.
// Fractions round half away from zero, so 2.5 becomes 3.
std::map<std::string, long long> counters(const json& j) {
    std::map<std::string, long long> out;
    if (!j.is_object()) return out;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.value().is_number())
            out[it.key()] = (long long)std::llround(it.value().get<double>());
    return out;
}

// A counter that is absent reads as 0, so callers can ask for a key the report does not carry.
long long count(const std::map<std::string, long long>& m, const char* k) {
    auto it = m.find(k);
    return it == m.end() ? 0 : it->second;
}

Label* mono(Control& parent, UITheme& theme, const std::string& text, int size) {
    auto* l = parent.make_child<Label>(text);
    if (auto f = theme.font("mono")) l->font = f;
    l->font_size = size;
    return l;
}

}  // namespace

// Builds a report even from incomplete data: a missing ending becomes "fail". time and stats stay
// unset unless they have the right type, and _build_receipt then takes the running game's values;
// a time of 0 or an empty stats object counts as given and is shown as such.
ReceiptReport ReceiptReport::from_json(const json& j) {
    ReceiptReport r;
    r.ending = engine::js::str(j, "ending", "fail");
    if (engine::js::get(j, "time").is_number()) r.time = engine::js::num(j, "time");
    for (const json& l : engine::js::arr(j, "lines"))
        r.lines.push_back(
            {engine::js::str(l, "text"), (long long)std::llround(engine::js::num(l, "value"))});
    r.total = (long long)std::llround(engine::js::num(j, "total"));
    r.debt = (long long)std::llround(engine::js::num(j, "debt"));
    if (engine::js::get(j, "stats").is_object()) r.stats = counters(engine::js::get(j, "stats"));
    for (const json& p : engine::js::arr(j, "players"))
        r.players.push_back({engine::js::str(p, "nick"), int(engine::js::integer(p, "col")),
                             counters(engine::js::obj(p, "st"))});
    return r;
}

// The sequence number goes up before the build, so that the new Reveal copies the new number and a
// reveal left from an earlier receipt is dropped by _advance_reveal.
void Menu::show_ending(const ReceiptReport& report) {
    _clear();
    _screen_name = "ending";
    visible = true;
    if (_host) _host->show_mouse();
    ++_rcpt_seq;
    _build_receipt(report);
}

// Builds the whole receipt at once, with the lines, the total and the stamps at zero alpha. The
// Reveal collects weak references to them, and _advance_reveal brings them in later, so nothing
// has to be added to the layout while the receipt is being revealed.
void Menu::_build_receipt(const ReceiptReport& r) {
    Reveal rv;
    rv.seq = _rcpt_seq;

    // The receipt's own tape holds it to the board: the board's strips would lie across it.
    _card->tape = false;
    auto* paper = _box->make_child<Card>(_theme, "paper", true, 26, 16);
    paper->set_torn(true);
    paper->set_custom_minimum_size({640, 0});
    auto* col = paper->make_child<VBox>("Receipt");
    col->separation = 3;
    // This refers to the column inside the card, not to the card; its size is what the stamps are
    // placed by.
    rv.paper = engine::WeakRef<Control>(col);

    const double t = r.time.value_or(0.0);
    char head[128];
    // The number comes from the play time and stays within 1000 to 9999: 754.6 s gives 1754, and
    // 9500 s wraps to 1500. A negative or missing time gives 1000.
    std::snprintf(head, sizeof head, "НАКЛАДНАЯ № %d · ВАЛМОРА, кв. 12",
                  1000 + int(std::floor(std::max(0.0, t))) % 9000);
    mono(*col, _theme, head, 15)->h_align = HAlign::center;
    auto* sub = col->make_child<Label>(_t("endings." + r.ending + ".sub"));
    sub->h_align = HAlign::center;
    sub->autowrap = true;
    sub->font_size = 14;
    sub->font_color = UITheme::INK_SOFT;

    auto rule = [&] {
        auto* clip = col->make_child<Control>("Rule");
        clip->clip_contents = true;
        clip->set_custom_minimum_size({0, 16});
        std::string dashes;
        // 33 dashes and the 32 spaces between them. The strip asks for no width of its own and
        // clips what sticks out.
        for (int i = 0; i < 33; ++i) dashes += i ? " -" : "-";
        auto* l = mono(*clip, _theme, dashes, 12);
        l->modulate.a = 0.5f;
        l->set_anchor_preset(
            LayoutPreset::full_rect);  // centred across the paper, cut at its edges
        l->h_align = HAlign::center;
    };
    rule();

    auto* pane = col->make_child<ScrollPane>("Lines");
    pane->horizontal = false;
    const float vh = _screen_size().y;
    // The pane is lower when a team table has to fit beneath it. At a height of 720 it takes 288
    // without players and 172.8 with them; at 1080 the first case would be 432 and is held to 300.
    const float ph = std::clamp(vh * (r.players.empty() ? 0.4f : 0.24f), 120.f, 300.f);
    pane->set_custom_minimum_size({0, ph});
    auto* grid = pane->make_child<GridContainer>(2);
    grid->h_separation = 30;
    grid->v_separation = 2;
    grid->size_flags_h = size_flags::FILL | size_flags::EXPAND;
    // The grid has two columns, so text and value must be added in this order, one pair per line.
    // The same pair is stored as one entry in the reveal and appears in one step.
    for (const auto& line : r.lines) {
        auto* text = mono(*grid, _theme, line.text, 14);
        text->autowrap = true;
        text->size_flags_h = size_flags::FILL | size_flags::EXPAND;
        text->modulate.a = 0;
        // Only a gain gets an explicit plus; a negative amount relies on the number's own sign,
        // and zero stays unsigned in soft ink.
        auto* value = mono(*grid, _theme, (line.value > 0 ? "+" : "") + money(line.value), 14);
        value->h_align = HAlign::right;
        value->font_color = line.value > 0   ? UITheme::GREEN
                            : line.value < 0 ? UITheme::RED
                                             : UITheme::INK_SOFT;
        value->modulate.a = 0;
        rv.cells.emplace_back(engine::WeakRef<Control>(text), engine::WeakRef<Control>(value));
    }
    rule();

    auto* total = mono(*col, _theme, upper(_t("eval.total")) + ": " + money(r.total), 22);
    total->h_align = HAlign::right;
    total->modulate.a = 0;
    rv.total = engine::WeakRef<Control>(total);
    // The debt row exists only for a non-zero debt. It is not part of the reveal and keeps its
    // full opacity from the start.
    if (r.debt != 0) {
        auto* debt = col->make_child<Label>(_t("eval.debt") + ": " + money(r.debt));
        debt->h_align = HAlign::right;
        debt->font_color = UITheme::RED;
        debt->font_size = 15;
    }

    // Statistics in the report win over the local game's, even when they are empty: the figures
    // below then read 0.
    const auto stats = r.stats ? *r.stats : _game.stats.counters();
    auto* row = col->make_child<HBox>("Stats");
    row->separation = 6;
    row->alignment = BoxContainer::Alignment::center;
    auto item = [&](const char* icon, const std::string& figure) {
        row->add_child(_theme.icon_rect(icon, 18, UITheme::INK_SOFT));
        auto* l = row->make_child<Label>(figure + "   ");
        l->font_size = 15;
        l->size_flags_v = size_flags::SHRINK_CENTER;
    };
    item("clock", U::format_time(r.time ? *r.time : _game.time));
    item("crack", std::to_string(count(stats, "broken")));
    item("skull", std::to_string(count(stats, "deaths")));
    item("beer", std::to_string(count(stats, "beers")));
    item("fist", std::to_string(count(stats, "punches")));
    item("boot", std::to_string(count(stats, "kicks")));

    // Names who gets the second stamp; empty means no such stamp. With a player list _team_table
    // decides and a count of 1 can be enough, while a lone player needs at least 2.
    std::string hooligan;
    if (!r.players.empty())
        _team_table(r, hooligan);
    else if (count(stats, "hooligan") >= 2)
        hooligan = "ты";

    // The stamps lie on a layer over the paper's content, above its tape.
    auto* layer = paper->make_child<Control>("Stamps");
    // The layer lies over the line pane, so it has to let the mouse through for the pane to be
    // scrolled.
    layer->mouse_filter = MouseFilter::ignore;
    paper->top_layer = engine::WeakRef<Control>(layer);
    const std::string& e = r.ending;
    // Endings other than the three named here, "fail" included, are stamped red.
    glm::vec4 sc = e == "perfect" || e == "good" ? UITheme::GREEN
                   : e == "poor"                 ? UITheme::WARN
                                                 : UITheme::RED;
    // The stamp gets no position yet: that depends on the column's size, which is known only after
    // layout, so phase 1 of _advance_reveal sets it.
    auto stamp = _theme.stamp(_t("endings." + e + ".title"), sc, 54, -9);
    stamp->modulate.a = 0;
    rv.stamp = engine::WeakRef<Control>(layer->add_child(std::move(stamp)));
    if (!hooligan.empty()) {
        auto h = _theme.stamp("ХУЛИГАН ДНЯ: " + upper(hooligan), UITheme::RED, 26, 7);
        h->modulate.a = 0;
        rv.hooligan = engine::WeakRef<Control>(layer->add_child(std::move(h)));
    }

    auto* buttons = _box->make_child<VBox>("Buttons");
    buttons->separation = 8;
    // The button and label helpers build into _box, so it points at the button column for a while
    // and goes back to _screen below. _team_table has to run before this, because it looks for the
    // card under _box.
    _box = buttons;
    // In a network session only the room's owner can start again, and the others see a waiting
    // line; both can leave. Outside a session the host restarts the game.
    if (_net->active()) {
        if (_net->is_owner())
            _button(
                "🔁 Ещё раз тем же составом", [this] { _net->again(); }, {}, true);
        else
            _label("Ждём, пока владелец комнаты начнёт заново…", 15);
        _button(
            "Выйти из сетевой игры", [this] { _net->leave_session(); }, "exit");
    } else {
        _button(
            _t("menu.again"),
            [this] {
                if (_host) _host->restart();
            },
            "repeat", true);
    }
    _button(
        "Выход",
        [this] {
            if (_host) _host->quit();
        },
        "exit");
    _box = _screen;
    // Handed over last, once the references are complete; from here on _advance_reveal has work.
    _reveal = std::move(rv);
}

// Adds a rule and the player grid to the receipt column and writes the winner's nick to hooligan.
// If the column is not found, hooligan stays as it was and no stamp follows.
void Menu::_team_table(const ReceiptReport& r, std::string& hooligan) {
    // The table goes into the receipt column, the last VBox of the paper.
    Card* paper = _box->find_child_of_type<Card>(false);
    VBox* box = paper ? paper->find_child_of_type<VBox>(false) : nullptr;
    if (!box) return;
    auto* clip = box->make_child<Control>("Rule");
    clip->clip_contents = true;
    clip->set_custom_minimum_size({0, 16});
    std::string dashes;
    for (int i = 0; i < 33; ++i) dashes += i ? " -" : "-";
    auto* dl = mono(*clip, _theme, dashes, 12);
    dl->modulate.a = 0.5f;
    dl->set_anchor_preset(LayoutPreset::full_rect);
    dl->h_align = HAlign::center;

    // Seven columns: nick, five counters, fines. The header and each player must add exactly seven
    // children, or the following rows slide sideways.
    auto* grid = box->make_child<GridContainer>(7);
    grid->h_separation = 14;
    grid->size_flags_h = size_flags::SHRINK_CENTER;
    auto head = [&](const std::string& s) {
        auto* l = grid->make_child<Label>(s);
        l->font_size = 13;
        l->modulate.a = 0.7f;
    };
    head("Игрок");
    // The icons stand in the same order as the counter keys in the player loop below; change both
    // together.
    for (const char* ic : {"beer", "fist", "boot", "throw", "skull"})
        grid->add_child(_theme.icon_rect(ic, 16, UITheme::INK_SOFT));
    head("Штрафы");
    const auto colours = _net->colors();
    long long best = 0;
    for (const auto& p : r.players) {
        auto* nick =
            grid->make_child<Label>(p.nick);  // a plain label: a peer's name is never markup
        // The colour index wraps around the palette, with the sign dropped: with 8 colours, both
        // 11 and -3 give index 3. The check for an empty palette also keeps the modulo from
        // dividing by zero.
        _theme.heading(*nick, 20,
                       colours.empty()
                           ? UITheme::INK
                           : darkened(colours[size_t(std::abs(p.col)) % colours.size()], 0.45f));
        for (const char* k : {"beers", "punches", "kicks", "thrown", "deaths"})
            mono(*grid, _theme, std::to_string(count(p.st, k)), 14)->h_align = HAlign::center;
        long long fines = count(p.st, "fines");
        auto* f = mono(*grid, _theme, money(fines), 14);
        if (fines > 0) f->font_color = UITheme::RED;
        long long h = count(p.st, "hooligan");
        // The comparison is strict, so a tie goes to the player listed first: counts of 3, 5, 5
        // pick the second. If nobody has any, the name stays empty.
        if (h >= 1 && h > best) best = h, hooligan = p.nick;
    }
}

void Menu::_advance_reveal(double dt) {
    Reveal& rv = *_reveal;
    if (rv.seq != _rcpt_seq) {
        _reveal.reset();
        return;
    }
    rv.wait -= dt;
    if (rv.wait > 0) return;
    // A return keeps the reveal alive for the next call; a break leads to the reset at the end and
    // finishes it. A control that is already gone therefore ends the reveal instead of being
    // touched.
    switch (rv.phase) {
        case 0:  // one frame, so the layout is known
            rv.phase = 1;
            return;
        // Places the stamps before anything is shown. With a column of 600 by 500 and an ending
        // stamp 200 wide, the stamp lands at x 370, y 210; the second one goes to the lower left,
        // 34 above the bottom edge.
        case 1: {
            Control* content = rv.paper.get();
            if (Control* s = rv.stamp.get(); s && content) {
                glm::vec2 ps = content->size(), ss = s->combined_minimum_size();
                s->set_position({ps.x - ss.x - 30, 0.42f * ps.y});
            }
            if (Control* h = rv.hooligan.get(); h && content) {
                glm::vec2 ps = content->size(), hs = h->combined_minimum_size();
                h->set_position({30, ps.y - hs.y - 34});
            }
            rv.phase = 2;
            [[fallthrough]];
        }
        case 2:
            // The phase stays at 2 until the lines run out. A report with no lines falls straight
            // through to the total in the same call.
            if (rv.line < rv.cells.size()) {
                Control* a = rv.cells[rv.line].first.get();
                Control* b = rv.cells[rv.line].second.get();
                if (!a || !b) break;
                a->modulate.a = 1, b->modulate.a = 1;
                _play("typewriter");
                ++rv.line;
                rv.wait = 0.12;
                return;
            }
            rv.phase = 3;
            [[fallthrough]];
        case 3: {
            Control* t = rv.total.get();
            if (!t) break;
            t->modulate.a = 1;
            _play("coins");
            rv.phase = 4;
            rv.wait = 0.45;
            return;
        }
        case 4: {
            Control* s = rv.stamp.get();
            if (!s) break;
            _theme.stamp_in(*s);
            // Without a second stamp the reveal ends here, with no further wait.
            if (!rv.hooligan.get()) break;
            rv.phase = 5;
            rv.wait = 0.5;
            return;
        }
        case 5:
            if (Control* h = rv.hooligan.get()) _theme.stamp_in(*h);
            break;
        default:
            break;
    }
    _reveal.reset();
}

}  // namespace game
