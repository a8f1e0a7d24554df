#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/ui/style_box.h"

namespace engine::ui {

class Font;

// Named looks by control type: colours, constants (separations, margins), fonts, font sizes
// and box styles, e.g. ("Button", "font_color") or ("BoxContainer", "separation"). A control
// asks its own overrides first, then the themes of its ancestors, then the interface's
// default theme; a missing entry gives the caller's default.
class Theme {
public:
    void set_color(const std::string& type, const std::string& name, glm::vec4 c) {
        _colors[_key(type, name)] = c;
    }
    void set_constant(const std::string& type, const std::string& name, float v) {
        _constants[_key(type, name)] = v;
    }
    void set_font(const std::string& type, const std::string& name, std::shared_ptr<Font> f) {
        _fonts[_key(type, name)] = std::move(f);
    }
    void set_font_size(const std::string& type, const std::string& name, int s) {
        _font_sizes[_key(type, name)] = s;
    }
    void set_stylebox(const std::string& type, const std::string& name, StyleBoxRef s) {
        _styles[_key(type, name)] = std::move(s);
    }

    const glm::vec4* color(const std::string& type, const std::string& name) const {
        return _find(_colors, type, name);
    }
    const float* constant(const std::string& type, const std::string& name) const {
        return _find(_constants, type, name);
    }
    const std::shared_ptr<Font>* font(const std::string& type, const std::string& name) const {
        return _find(_fonts, type, name);
    }
    const int* font_size(const std::string& type, const std::string& name) const {
        return _find(_font_sizes, type, name);
    }
    const StyleBoxRef* stylebox(const std::string& type, const std::string& name) const {
        return _find(_styles, type, name);
    }

    // Fallbacks for every type: the font and size used when no type names one.
    std::shared_ptr<Font> default_font;
    int default_font_size = 16;

private:
    static std::string _key(const std::string& type, const std::string& name) {
        return type + '/' + name;
    }
    template <class M>
    static const typename M::mapped_type* _find(const M& m, const std::string& type,
                                                const std::string& name) {
        auto it = m.find(_key(type, name));
        return it == m.end() ? nullptr : &it->second;
    }
    std::unordered_map<std::string, glm::vec4> _colors;
    std::unordered_map<std::string, float> _constants;
    std::unordered_map<std::string, std::shared_ptr<Font>> _fonts;
    std::unordered_map<std::string, int> _font_sizes;
    std::unordered_map<std::string, StyleBoxRef> _styles;
};

using ThemeRef = std::shared_ptr<Theme>;

// The neutral look every interface starts with (grey boxes, white text on dark).
ThemeRef make_default_theme(std::shared_ptr<Font> font);

}  // namespace engine::ui
