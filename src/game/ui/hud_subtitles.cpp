// The HUD's subtitles: lines of speech queued one after another, typed out letter by letter in
// a paper note above the bottom of the screen, with the Next button while more wait.
#include <algorithm>

#include "engine/ui/button.h"
#include "engine/ui/containers.h"
#include "engine/ui/draw_area.h"
#include "engine/ui/font.h"
#include "engine/ui/markup.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/utf8.h"
#include "game/core/game.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

namespace {

// The typing tick in _update_subtitles stays silent on these characters. 0xA0 and 0x202F are the
// no-break spaces, which would otherwise count as letters.
bool is_blank(char32_t c) {
    return c == ' ' || c == '\n' || c == '\t' || c == 0xA0 || c == 0x202F;
}

}  // namespace

void HUD::_build_subtitles() {
    _sub_panel = _root->make_child<PanelContainer>("Subtitle");
    _sub_panel->style = note_box(darkened(UITheme::TAPE, 0.2f), 20, 12);
    _sub_panel->style->content_margin = {20, 12, 20, 12};
    _sub_panel->set_anchors(0.5f, 1, 0.5f, 1);
    // Anchored at the bottom centre, the note grows upwards and to both sides, so a longer text
    // doesn't push its lower edge down.
    _sub_panel->grow_v = Grow::begin;
    _sub_panel->grow_h = Grow::both;
    _sub_panel->hide();
    _sub_text = _sub_panel->make_child<RichText>();
    _sub_text->default_color = UITheme::INK;
    _sub_text->font_size = 19;
    if (auto f = _theme.font("marker")) _sub_text->font = f;
    _sub_panel->mouse_filter = MouseFilter::stop;
    // This child lies over the text and takes the presses: a mouse button or a touch going down
    // does the same as the Next button, and other events are reported as not handled.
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
}

// Seconds a line stays after it is fully typed: 2.4 plus 0.03 for each code point, so 20 letters
// give 3.0, then held between HOLD_MIN and HOLD_MAX. Counting code points keeps Cyrillic text from
// weighing double its Latin length.
double HUD::hold_for(const std::string& text) {
    return std::clamp(2.4 + 0.03 * double(utf8_length(text)), HOLD_MIN, HOLD_MAX);
}

// The duration argument is ignored: hold_for sets the time from the text. The line gets no group,
// which makes it the first to go when the queue overflows.
void HUD::say(const std::string& text, const std::string& speaker, double /*dur*/) {
    if (text.empty()) return;
    SubtitleLine line;
    line.text = text;
    if (!speaker.empty()) line.speaker = speaker;
    _enqueue(std::move(line));
}

// Like say, but the line carries a group, so busy_with can tell whether that group is still
// talking, and _enqueue drops it only when no ungrouped line is left.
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
    // Over the limit, the oldest ungrouped line goes first, and the oldest of all if each has a
    // group. The line just added counts too: an ungrouped one arriving behind a queue full of
    // grouped ones is itself dropped.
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

// Moves the front of the queue into _current and resets its typing state. With an empty queue
// _current becomes empty, which is what makes _update_subtitles fade the note out.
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
    // Time left over from the previous line must not reveal letters of this one.
    _type_acc = 0;
    _draw_subtitle();
}

// Works in two steps: the first press completes a line still being typed, the next one moves on. A
// completed line still gets its whole hold, since wait doesn't grow while typing.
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

// The note isn't hidden here. With _current empty it fades out over the next frames, still showing
// the text drawn last.
void HUD::clear_say() {
    _queue.clear();
    _current.reset();
    _clear_bubbles();
}

void HUD::_draw_subtitle() {
    if (!_current) return;
    std::string m;
    if (_current->speaker)
        m += "[b][color=#8a5a00]" + escape_markup(*_current->speaker) + ":[/color][/b] ";
    const std::u32string all = utf8_decode(_current->text);
    // The cut is made on decoded code points, since shown counts those; cutting the UTF-8 bytes
    // could split a letter. Escaping comes after the cut, so no escape sequence is halved.
    m += escape_markup(utf8_encode(all.substr(0, std::min(all.size(), _current->shown))));
    if (_current->shown < all.size()) m += "▏";
    // Kept for the fade-out, when _current is already gone but the note's width is still needed.
    _last_drawn = m;
    _sub_text->set_text(m);
}

void HUD::_update_subtitles(double dt) {
    const double target = _current ? 1.0 : 0.0;
    // A full fade takes 0.3 s: a frame of 0.03 s moves the alpha by 0.1, and min and max stop it
    // exactly at the target.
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
            // Measures each piece between line breaks. The <= lets an empty text, or the empty
            // piece after a final break, have its pass, and substr cuts the oversized count when
            // no break is left.
            while (start <= plain.size()) {
                size_t nl = plain.find('\n', start);
                float w = text_width(f, plain.substr(start, nl - start), size, scale);
                // The speaker's name stands only before the first piece, and is measured in bold
                // as _draw_subtitle writes it.
                if (first && !name.empty()) w += text_width(f, name, size, scale, true);
                widest = std::max(widest, w);
                first = false;
                if (nl == std::string::npos) break;
                start = nl + 1;
            }
            // The name and text are moved into the cache here, so they must not be read
            // afterwards.
            m = {f, size, scale, std::move(name), std::move(plain), widest};
        }
        text_w = m.width;
    }
    // On a screen 1280 wide the limits are 320 and 760; at 400 they are 320 and 352. A text 500
    // wide gives a note of 540, the extra 40 being the two side margins of 20.
    const float lo = std::min(320.f, 0.8f * V.x), hi = std::min(760.f, 0.88f * V.x);
    const float w = std::clamp(text_w + 40.f, lo, std::max(lo, hi));
    _sub_text->set_custom_minimum_size({w - 40, 0});
    // The note rises into place: its lower edge is 134 above the screen's bottom at alpha 0, 142
    // at 0.5 and 150 when fully shown.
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
        // One long frame may reveal several letters, and the unused remainder stays in _type_acc,
        // so the typing speed doesn't depend on the frame rate.
        while (_type_acc >= CHAR_MS && _current->shown < all.size()) {
            _type_acc -= CHAR_MS;
            ++_current->shown;
            revealed = true;
        }
        if (revealed) {
            _draw_subtitle();
            // At most one tick a frame, judged by the last letter revealed, and spaced by more
            // than TICK_GAP of game time.
            if (!is_blank(all[_current->shown - 1]) && _game.time - _last_tick > TICK_GAP) {
                _last_tick = _game.time;
                if (_sound) _sound->play("typeTick");
            }
        }
        return;
    }
    // With three or more lines waiting, a fixed 3 s replaces the line's own hold. The queue is
    // looked at each frame, so the choice can change while the line is up.
    const double hold = _queue.size() > 2 ? 3.0 : _current->hold;
    _current->wait += dt;
    if (_current->wait >= hold) _next_line();
}

}  // namespace game
