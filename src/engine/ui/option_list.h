#pragma once
#include <string>
#include <vector>

#include "engine/ui/button.h"

namespace engine::ui {

// A choice among captions, each with a stored value. As a drop-down (the default) a press
// opens a list over every layer; with `arrows` it steps through the items on each press
// (and on Left / Right while focused). Theme "OptionList": the button styles; the list uses
// "Popup": panel, hover, font_color.
class OptionList : public Button {
public:
    explicit OptionList(std::string name = "OptionList");

    void add_item(std::string caption, std::string value = {});
    void clear_items();
    size_t item_count() const { return _items.size(); }
    void select(int index);  // -1: none; shows the caption; emits nothing
    int selected() const { return _selected; }
    std::string selected_value() const;
    const std::string& caption(size_t i) const { return _items[i].caption; }
    bool arrows = false;
    bool is_open() const { return _popup.is_valid(); }

    Signal<int> item_selected;  // by the player

    bool gui_input(const UiEvent& e) override;
    glm::vec2 minimum_size() const override;
    const char* theme_type() const override { return "OptionList"; }

private:
    void _open();
    void _choose(int i);
    struct Item {
        std::string caption, value;
    };
    std::vector<Item> _items;
    int _selected = -1;
    WeakRef<Control> _popup;
};

}  // namespace engine::ui
