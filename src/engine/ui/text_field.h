#pragma once
#include <string>

#include "engine/ui/control.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

// A one-line text field: UTF-8 editing by characters with a caret and a selection (arrows,
// Shift, Home, End, Backspace, Delete, Ctrl+A / C / X / V through the interface's
// clipboard), a length limit in characters, a placeholder shown while empty, a secret mode
// that shows one mask character per character, and Enter to submit. Typed text arrives as
// text events; control characters are dropped. Theme "TextField": normal, focus,
// font_color, placeholder_color, caret_color, selection_color.
class TextField : public Control {
public:
    explicit TextField(std::string text = {}, std::string name = "TextField");

    void set_text(std::string text);  // cut to max_length; moves the caret to the end
    std::string text() const;
    const std::u32string& text32() const { return _text; }
    std::string placeholder;
    void set_max_length(size_t n);  // 0: no limit
    size_t max_length() const { return _max_length; }
    bool secret = false;
    char32_t secret_char = 0x2022;  // "•"
    bool editable = true;
    std::shared_ptr<Font> font;
    int font_size = 0;

    size_t caret() const { return _caret; }
    void set_caret(size_t pos);
    bool has_selection() const { return _sel_from != _caret; }
    std::string selected_text() const;
    void select_all();

    Signal<const std::string&> text_changed;
    Signal<const std::string&> text_submitted;

    glm::vec2 minimum_size() const override;
    bool gui_input(const UiEvent& e) override;
    void draw(Canvas& canvas) override;
    void focus_changed(bool focused) override;
    const char* theme_type() const override { return "TextField"; }

private:
    void _insert(std::u32string_view s);
    void _erase_selection();
    void _changed();
    std::u32string _shown() const;
    size_t _index_at(float x);
    const TextLayout& _layout();
    int _size() const { return font_size > 0 ? font_size : theme_font_size(); }

    std::u32string _text;
    size_t _caret = 0;
    size_t _sel_from = 0;
    size_t _max_length = 0;
    float _scroll_x = 0;
    bool _selecting = false;
    TextLayout _cache;
    std::u32string _cache_text;
    const void* _cache_font = nullptr;
    int _cache_size = 0;
    float _cache_scale = 0;
};

}  // namespace engine::ui
