/*
 * Builds the fallback look of the interface as one shared Theme, filled with style boxes, colours,
 * constants and font sizes under a control type and an item name. Controls look these up by the
 * same strings when they measure and draw, so a renamed entry here must be renamed in the control
 * too. A few local colours are reused across types to keep them consistent.
 */
#include "engine/ui/theme.h"

namespace engine::ui {

ThemeRef make_default_theme(std::shared_ptr<Font> font) {
    auto t = std::make_shared<Theme>();
    t->default_font = std::move(font);
    t->default_font_size = 16;
    const glm::vec4 text(0.92f, 0.92f, 0.92f, 1), dim(0.6f, 0.6f, 0.6f, 1);
    const glm::vec4 base(0.25f, 0.26f, 0.28f, 1), hover(0.32f, 0.33f, 0.36f, 1),
        pressed(0.18f, 0.19f, 0.2f, 1);
    t->set_stylebox("Panel", "panel", StyleBox::flat(glm::vec4(0.15f, 0.15f, 0.17f, 0.9f), 4));
    t->set_stylebox("PanelContainer", "panel",
                    StyleBox::flat(glm::vec4(0.15f, 0.15f, 0.17f, 0.9f), 4, 8, 6));
    // Both types get identical entries. The state boxes share radius 3 and the same 12 and 6
    // arguments, so they differ in colour alone; "pressed" and "hover_pressed" look the same.
    for (const char* type : {"Button", "OptionList"}) {
        t->set_stylebox(type, "normal", StyleBox::flat(base, 3, 12, 6));
        t->set_stylebox(type, "hover", StyleBox::flat(hover, 3, 12, 6));
        t->set_stylebox(type, "pressed", StyleBox::flat(pressed, 3, 12, 6));
        t->set_stylebox(type, "hover_pressed", StyleBox::flat(pressed, 3, 12, 6));
        // The normal colour at half opacity, so whatever lies behind shows through.
        t->set_stylebox(type, "disabled", StyleBox::flat(with_alpha(base, 0.5f), 3, 12, 6));
        auto focus = StyleBox::flat(glm::vec4(0), 3, 12, 6, 2, glm::vec4(0.9f, 0.8f, 0.4f, 1));
        // Only the 2 unit border is painted, so the box can lie over another state's box without
        // hiding it.
        focus->draw_center = false;
        t->set_stylebox(type, "focus", focus);
        t->set_color(type, "font_color", text);
        t->set_color(type, "font_disabled_color", dim);
        t->set_constant(type, "h_separation", 8);
    }
    // Check boxes get colours and a spacing but no style boxes here.
    t->set_color("CheckBox", "font_color", text);
    t->set_color("CheckBox", "check_color", text);
    t->set_color("CheckBox", "box_color", base);
    t->set_constant("CheckBox", "h_separation", 8);
    t->set_color("Label", "font_color", text);
    t->set_color("RichText", "default_color", text);
    // Differs from the focus box below only in its border, 1 unit of grey against 2 of yellow.
    // TextField measures itself with "normal" whether or not it has focus, so the shared 8 and 6
    // arguments should be changed in both.
    auto field = StyleBox::flat(glm::vec4(0.1f, 0.1f, 0.12f, 1), 3, 8, 6, 1,
                                glm::vec4(0.4f, 0.4f, 0.45f, 1));
    t->set_stylebox("TextField", "normal", field);
    auto field_focus =
        StyleBox::flat(glm::vec4(0.1f, 0.1f, 0.12f, 1), 3, 8, 6, 2, glm::vec4(0.9f, 0.8f, 0.4f, 1));
    t->set_stylebox("TextField", "focus", field_focus);
    t->set_color("TextField", "font_color", text);
    t->set_color("TextField", "placeholder_color", dim);
    t->set_color("TextField", "caret_color", text);
    // Partly transparent; TextField paints it under the glyphs and over its background.
    t->set_color("TextField", "selection_color", glm::vec4(0.3f, 0.45f, 0.8f, 0.6f));
    t->set_stylebox("Slider", "slider", StyleBox::flat(glm::vec4(0.1f, 0.1f, 0.12f, 1), 3, 0, 3));
    t->set_stylebox("Slider", "grabber_area",
                    StyleBox::flat(glm::vec4(0.5f, 0.6f, 0.8f, 1), 3, 0, 3));
    t->set_color("Slider", "grabber_color", text);
    t->set_stylebox("ProgressBar", "background",
                    StyleBox::flat(glm::vec4(0.1f, 0.1f, 0.12f, 1), 3));
    // A ProgressBar with its own fill_color keeps this box's shape and replaces just the green.
    t->set_stylebox("ProgressBar", "fill", StyleBox::flat(glm::vec4(0.4f, 0.7f, 0.4f, 1), 3));
    t->set_color("ProgressBar", "font_color", text);
    t->set_stylebox("Popup", "panel",
                    StyleBox::flat(glm::vec4(0.12f, 0.12f, 0.14f, 0.98f), 3, 4, 4));
    // The hover box reuses the button hover colour, with a smaller radius than the panel around
    // it.
    t->set_stylebox("Popup", "hover", StyleBox::flat(hover, 2, 8, 4));
    t->set_color("Popup", "font_color", text);
    t->set_stylebox("Tooltip", "panel",
                    StyleBox::flat(glm::vec4(0.08f, 0.08f, 0.1f, 0.95f), 3, 8, 5));
    t->set_color("Tooltip", "font_color", text);
    // Overrides the default size of 16 set above for tooltips alone.
    t->set_font_size("Tooltip", "font_size", 14);
    t->set_color("ScrollPane", "bar_color", glm::vec4(1, 1, 1, 0.35f));
    // Gaps between children, 4 units for each container type; the grid and flow types have
    // separate horizontal and vertical entries, so one can change without the other.
    t->set_constant("BoxContainer", "separation", 4);
    t->set_constant("GridContainer", "h_separation", 4);
    t->set_constant("GridContainer", "v_separation", 4);
    t->set_constant("FlowContainer", "h_separation", 4);
    t->set_constant("FlowContainer", "v_separation", 4);
    return t;
}

}  // namespace engine::ui
