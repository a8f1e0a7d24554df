#pragma once
#include <string>

#include "engine/ui/control.h"

namespace engine::ui {

// A picture: a texture region or an icon by name, tinted, stretched or fitted.
class TextureRect : public Control {
public:
    enum class Stretch { scale, keep_aspect_centered, keep_centered, tile };
    explicit TextureRect(std::string name = "TextureRect") : Control(std::move(name)) {
        mouse_filter = MouseFilter::ignore;
    }
    TextureRegion texture;
    std::string icon;  // used when set: the interface's icon at the drawn size
    Stretch stretch = Stretch::keep_aspect_centered;
    glm::vec4 tint{1};
    bool expand = false;  // false: the texture's size is the minimum size

    glm::vec2 minimum_size() const override;
    void draw(Canvas& canvas) override;
};

// A bar from min to max with a fill box over a background box (theme "ProgressBar":
// background, fill, font_color), optionally with the percentage.
class ProgressBar : public Control {
public:
    explicit ProgressBar(std::string name = "ProgressBar") : Control(std::move(name)) {
        mouse_filter = MouseFilter::ignore;
    }
    float min = 0, max = 100, value = 0;
    bool show_percentage = false;
    std::optional<glm::vec4> fill_color;  // overrides the fill box's colour
    float ratio() const;

    glm::vec2 minimum_size() const override;
    void draw(Canvas& canvas) override;
    const char* theme_type() const override { return "ProgressBar"; }
};

}  // namespace engine::ui
