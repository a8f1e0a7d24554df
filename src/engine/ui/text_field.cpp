/*
 * Keeps the text as UTF-32 code points so that the caret, the selection anchor and the length
 * limit are plain indices, and converts to and from UTF-8 at the edges. Events reach gui_input,
 * which moves the caret or edits through _insert and _erase_selection, and user edits end in
 * _changed. draw and _index_at share one cached layout, so clicks land on the glyphs that were
 * painted. The horizontal scroll is updated in draw and read by the next pointer event.
 */
#include "engine/ui/text_field.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/utf8.h"

namespace engine::ui {

TextField::TextField(std::string text, std::string name) : Control(std::move(name)) {
    focus_mode = FocusMode::all;
    set_text(std::move(text));
}

// Shortening the text can leave the caret and the anchor past its end, so both are clamped here;
// the rest of the class relies on neither exceeding the text's size. No text_changed is emitted.
void TextField::set_max_length(size_t n) {
    _max_length = n;
    if (n > 0 && _text.size() > n) {
        _text.resize(n);
        _caret = std::min(_caret, n);
        _sel_from = std::min(_sel_from, n);
    }
}

// Emits no text_changed, so a handler may call it without starting a loop. The limit is applied
// after decoding, since it counts characters and not bytes.
void TextField::set_text(std::string text) {
    _text = utf8_decode(text);
    if (_max_length > 0 && _text.size() > _max_length) _text.resize(_max_length);
    _caret = _sel_from = _text.size();
}

std::string TextField::text() const {
    return utf8_encode(_text);
}

void TextField::set_caret(size_t pos) {
    _caret = _sel_from = std::min(pos, _text.size());
}

std::string TextField::selected_text() const {
    size_t a = std::min(_caret, _sel_from), b = std::max(_caret, _sel_from);
    return utf8_encode(std::u32string_view(_text).substr(a, b - a));
}

void TextField::select_all() {
    _sel_from = 0;
    _caret = _text.size();
}

void TextField::_changed() {
    std::string t = text();
    text_changed.emit(t);
}

// Works in either selection direction and erases nothing when caret and anchor are equal. It emits
// no signal: the caller calls _changed once its whole edit is done.
void TextField::_erase_selection() {
    size_t a = std::min(_caret, _sel_from), b = std::max(_caret, _sel_from);
    _text.erase(a, b - a);
    _caret = _sel_from = a;
}

// Shared by typing and pasting. Control characters are filtered first, so a pasted "a", line
// break, "b" goes in as "ab".
void TextField::_insert(std::u32string_view s) {
    std::u32string clean;
    for (char32_t c : s)
        if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) clean.push_back(c);
    // Must come before the erase: input made only of control characters would otherwise delete the
    // selection and insert nothing.
    if (clean.empty()) return;
    _erase_selection();
    if (_max_length > 0) {
        // Room is measured after the selection is gone, so replaced characters count as free. With
        // a limit of 5 and "abcd" unselected, inserting "xyz" leaves room for 1 and gives "abcdx".
        // The comparison keeps the unsigned subtraction from wrapping.
        size_t room = _max_length > _text.size() ? _max_length - _text.size() : 0;
        if (clean.size() > room) clean.resize(room);
    }
    if (clean.empty()) return;
    _text.insert(_caret, clean);
    _caret += clean.size();
    _sel_from = _caret;
    _changed();
}

// The mask has exactly one character per real one, so an index in the layout is also an index in
// _text.
std::u32string TextField::_shown() const {
    if (!secret) return _text;
    return std::u32string(_text.size(), secret_char);
}

// Lays out the placeholder when the text is empty, so callers must check _text before treating
// items as characters of the field. The reference points at the member cache and its content
// changes when a later call sees another text, font, size or scale.
const TextLayout& TextField::_layout() {
    UiSystem* u = ui();
    float scale = u ? u->content_scale() : 1.f;
    auto f = font ? font : theme_font();
    std::u32string shown = _text.empty() ? utf8_decode(placeholder) : _shown();
    if (shown == _cache_text && f.get() == _cache_font && _size() == _cache_size &&
        scale == _cache_scale)
        return _cache;
    _cache_text = shown;
    _cache_font = f.get();
    _cache_size = _size();
    _cache_scale = scale;
    TextStyle st;
    st.font = f;
    st.size = _size();
    TextLayoutOptions opt;
    opt.pixel_scale = scale;
    _cache = layout_plain(shown, st, opt);
    return _cache;
}

// Takes x from the start of the text, scroll included. The split is at the middle of a character:
// with pen 10 and advance 8, x = 13 puts the caret before it and x = 15 after it.
size_t TextField::_index_at(float x) {
    if (_text.empty()) return 0;
    const TextLayout& l = _layout();
    for (const LaidItem& it : l.items)
        if (x < it.pen_x + it.advance * 0.5f) return std::min(it.char_index, _text.size());
    return _text.size();
}

// Width does not depend on the text, so typing never resizes the field. Without a font the height
// is estimated: size 16 gives 19.2, and vertical margins of 12 make 31.2, rounded up to 32.
glm::vec2 TextField::minimum_size() const {
    StyleBoxRef s = theme_stylebox("normal");
    auto f = font ? font : theme_font();
    float h = f ? f->line_height(_size()) : float(_size()) * 1.2f;
    glm::vec2 m = s ? s->minimum_size() : glm::vec2(0);
    return glm::ceil(glm::vec2(40, h) + m);
}

void TextField::focus_changed(bool focused) {
    if (!focused) _sel_from = _caret;
}

bool TextField::gui_input(const UiEvent& e) {
    StyleBoxRef s = theme_stylebox("normal");
    float left = s ? s->margin(0) : 0;
    switch (e.type) {
        case UiEvent::Type::mouse_button:
        case UiEvent::Type::touch:
            if (e.is_press()) {
                // Turns a position in the control into one in the text: with a left margin of 8
                // and a scroll of 30, a press at 20 is at 42. With Shift the anchor stays, which
                // extends the selection.
                size_t i = _index_at(e.position.x - left + _scroll_x);
                _caret = i;
                if (!e.shift) _sel_from = i;
                _selecting = true;
                return true;
            }
            if (e.is_release()) {
                _selecting = false;
                return true;
            }
            return e.type == UiEvent::Type::mouse_button;
        case UiEvent::Type::mouse_motion:
        case UiEvent::Type::touch_drag:
            // Motion is claimed only during a drag that began with a press here; hovering is left
            // unhandled.
            if (!_selecting) return false;
            _caret = _index_at(e.position.x - left + _scroll_x);
            return true;
        case UiEvent::Type::cancel:
            _selecting = false;
            return true;
        case UiEvent::Type::text:
            if (!editable) return true;
            _insert(utf8_decode(e.text));
            return true;
        case UiEvent::Type::key: {
            if (!e.down) {
                // Releases of the keys this field acts on are its own too.
                return e.code != "Tab" && e.code != "Escape";
            }
            const std::string& k = e.code;
            // Clamps only at the end, so callers stepping left must guard against going below
            // zero. Shift keeps the anchor and so grows or shrinks the selection.
            auto move = [&](size_t to) {
                _caret = std::min(to, _text.size());
                if (!e.shift) _sel_from = _caret;
            };
            if (k == "Enter" || k == "NumpadEnter") {
                std::string t = text();
                text_submitted.emit(t);
                return true;
            }
            if (k == "ArrowLeft") {
                // Without Shift an arrow collapses the selection to its edge instead of stepping:
                // from 2 to 5, left goes to 2 and right to 5.
                if (has_selection() && !e.shift)
                    move(std::min(_caret, _sel_from));
                else
                    move(_caret > 0 ? _caret - 1 : 0);
                return true;
            }
            if (k == "ArrowRight") {
                if (has_selection() && !e.shift)
                    move(std::max(_caret, _sel_from));
                else
                    move(_caret + 1);
                return true;
            }
            if (k == "Home") return move(0), true;
            if (k == "End") return move(_text.size()), true;
            if (k == "Backspace" || k == "Delete") {
                if (!editable) return true;
                if (has_selection())
                    _erase_selection();
                else if (k == "Backspace" && _caret > 0)
                    _text.erase(--_caret, 1);
                else if (k == "Delete" && _caret < _text.size())
                    _text.erase(_caret, 1);
                else
                    return true;
                _sel_from = _caret;
                _changed();
                return true;
            }
            if (e.ctrl && k == "KeyA") return select_all(), true;
            if (e.ctrl && (k == "KeyC" || k == "KeyX")) {
                UiSystem* u = ui();
                // A secret field neither copies nor cuts, but the key still counts as handled. A
                // read-only field can copy, while cutting from it only copies.
                if (u && has_selection() && !secret) u->clipboard = selected_text();
                if (k == "KeyX" && editable && has_selection() && !secret) {
                    _erase_selection();
                    _changed();
                }
                return true;
            }
            if (e.ctrl && k == "KeyV") {
                if (UiSystem* u = ui(); u && editable) _insert(utf8_decode(u->clipboard));
                return true;
            }
            // Printable keys arrive again as text events: keep them from the game's keys.
            return !e.ctrl && !e.alt && k != "Tab" && k != "Escape" && k.rfind("F", 0) != 0;
        }
        default:
            return false;
    }
}

void TextField::draw(Canvas& cv) {
    StyleBoxRef s = theme_stylebox(has_focus() ? "focus" : "normal");
    if (!s) s = theme_stylebox("normal");
    if (s) s->draw(cv, local_rect());
    Rect content = s ? s->content_rect(local_rect()) : local_rect();
    const TextLayout& l = _layout();
    // Keep the caret inside the box.
    float caret_x = 0;
    if (!_text.empty()) {
        for (const LaidItem& it : l.items)
            if (it.char_index + 1 == _caret) caret_x = it.pen_x + it.advance;
    }
    // Scrolls just enough to show the caret, with 2 units kept for its bar. In a box 100 wide, a
    // caret at 150 gives a scroll of 52; moving it back to 20 then gives 20. The last test cancels
    // scrolling when the text fits.
    if (caret_x - _scroll_x > content.size.x - 2) _scroll_x = caret_x - content.size.x + 2;
    if (caret_x - _scroll_x < 0) _scroll_x = caret_x;
    if (l.size.x <= content.size.x) _scroll_x = 0;
    // The clip is shared canvas state, so it is put back at the end for whatever draws next.
    glm::ivec4 saved = cv.clip;
    cv.clip = cv.clip_for(content);
    glm::vec2 origin(content.pos.x - _scroll_x,
                     content.pos.y + std::floor((content.size.y - l.size.y) * 0.5f));
    // Painted before the text so that the glyphs stay on top. A selection from 2 to 5 runs from
    // the pen of item 2 to the end of item 4.
    if (has_selection() && !_text.empty()) {
        size_t a = std::min(_caret, _sel_from), b = std::max(_caret, _sel_from);
        float x0 = 0, x1 = 0;
        for (const LaidItem& it : l.items) {
            if (it.char_index == a) x0 = it.pen_x;
            if (it.char_index + 1 == b) x1 = it.pen_x + it.advance;
        }
        cv.draw_rect({origin + glm::vec2(x0, 0), {x1 - x0, l.size.y}},
                     theme_color("selection_color", glm::vec4(0.3f, 0.5f, 1, 0.5f)));
    }
    glm::vec4 col = _text.empty() ? theme_color("placeholder_color", glm::vec4(0.6f))
                                  : theme_color("font_color");
    cv.draw_text(l, origin, col);
    UiSystem* u = ui();
    // Lit for the first 0.6 of each whole step of the interface's time, and constantly when there
    // is no interface.
    bool blink_on = !u || std::fmod(u->time(), 1.0) < 0.6;
    if (has_focus() && editable && blink_on) {
        float cx = _text.empty() ? 0 : caret_x;
        cv.draw_rect({origin + glm::vec2(cx, 0), {std::max(1.f, float(_size()) / 12.f), l.size.y}},
                     theme_color("caret_color", glm::vec4(1)));
    }
    cv.clip = saved;
}

}  // namespace engine::ui
