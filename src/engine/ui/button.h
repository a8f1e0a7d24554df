#pragma once
#include <string>

#include "engine/ui/base_button.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

// A push button with a text and an optional icon before it. Box styles by state from the
// theme ("Button": normal, hover, pressed, hover_pressed, disabled, and focus drawn over
// while focused); text colours font_color, font_hover_color, font_pressed_color,
// font_disabled_color; icon tints icon_color and icon_disabled_color; h_separation between
// icon and text; icon_max_width.
class Button : public BaseButton {
public:
    explicit Button(std::string text = {}, std::string name = "Button");

    void set_text(std::string text) { _label.set_text(std::move(text)); }
    const std::string& text() const { return _label.text(); }
    // An icon by name from the interface's icons at `size` units (0: the font size).
    void set_icon_name(std::string name, int size = 0) {
        _icon_name = std::move(name), _icon_size = size;
    }
    void set_icon(TextureRegion icon) { _icon = std::move(icon), _icon_name.clear(); }
    HAlign align = HAlign::center;
    std::shared_ptr<Font> font;
    int font_size = 0;
    bool flat = false;  // no box in normal state

    glm::vec2 minimum_size() const override;
    void draw(Canvas& canvas) override;
    const char* theme_type() const override { return "Button"; }

private:
    TextureRegion _resolve_icon(glm::vec2& size_units) const;
    StyleBoxRef _style() const;

    const TextLayout& _text_layout() const;
    mutable CachedText _label;
    TextureRegion _icon;
    std::string _icon_name;
    int _icon_size = 0;
};

// A toggle with a box and a check mark before its caption.
class CheckBox : public BaseButton {
public:
    explicit CheckBox(std::string text = {}, std::string name = "CheckBox");
    void set_text(std::string text) { _label.set_text(std::move(text)); }
    const std::string& text() const { return _label.text(); }
    std::shared_ptr<Font> font;
    int font_size = 0;

    glm::vec2 minimum_size() const override;
    void draw(Canvas& canvas) override;
    const char* theme_type() const override { return "CheckBox"; }

private:
    float _box_size() const;
    const TextLayout& _text_layout() const;
    mutable CachedText _label;
};

}  // namespace engine::ui
