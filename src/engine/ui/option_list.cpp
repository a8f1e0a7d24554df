/*
 * Both modes of a press end in _choose, which selects, closes popups and then emits item_selected.
 * The drop-down path first builds a panel of rows in the UI's popup layer, and a row's press comes
 * back with its index. select() is the shared step that keeps _selected either -1 or a valid
 * index, which selected_value relies on.
 */
#include "engine/ui/option_list.h"

#include "engine/ui/containers.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

// One row of the drop-down list.
class PopupItem : public Button {
public:
    explicit PopupItem(std::string text) : Button(std::move(text), "PopupItem") {
        align = HAlign::left;
        focus_mode = FocusMode::none;
    }
    const char* theme_type() const override { return "Popup"; }
};

}  // namespace

OptionList::OptionList(std::string name) : Button({}, std::move(name)) {
    align = HAlign::left;
    pressed.connect(this, [this] {
        if (_items.empty()) return;
        // With nothing selected, (-1 + 1) % n gives 0, so stepping starts at the first item.
        if (arrows)
            _choose(int((_selected + 1) % int(_items.size())));
        else
            _open();
    });
}

void OptionList::add_item(std::string caption, std::string value) {
    _items.push_back({std::move(caption), std::move(value)});
    // The first item becomes the selection without a signal.
    if (_selected < 0) select(0);
}

void OptionList::clear_items() {
    _items.clear();
    select(-1);
}

void OptionList::select(int i) {
    _selected = (i >= 0 && size_t(i) < _items.size()) ? i : -1;
    std::string t = _selected >= 0 ? _items[size_t(_selected)].caption : std::string();
    // The decoration follows `arrows` as it is now, so set that flag before adding items.
    set_text(arrows ? "‹ " + t + " ›" : t + "  ▾");
}

std::string OptionList::selected_value() const {
    return _selected >= 0 ? _items[size_t(_selected)].value : std::string();
}

void OptionList::_choose(int i) {
    select(i);
    if (UiSystem* u = ui()) u->close_popups();
    item_selected.emit(_selected);
}

glm::vec2 OptionList::minimum_size() const {
    return Button::minimum_size();
}

bool OptionList::gui_input(const UiEvent& e) {
    if (arrows && e.type == UiEvent::Type::key && e.down && !_items.empty() && !is_disabled()) {
        int n = int(_items.size());
        // Adding n keeps the left side of % from going negative: with 3 items, 0 goes to (0 + 3 -
        // 1) % 3 = 2.
        if (e.code == "ArrowLeft") return _choose((_selected + n - 1) % n), true;
        if (e.code == "ArrowRight") return _choose((_selected + 1) % n), true;
    }
    return Button::gui_input(e);
}

void OptionList::_open() {
    UiSystem* u = ui();
    if (!u) return;
    u->close_popups();
    auto panel = std::make_unique<PanelContainer>("OptionPopup");
    panel->theme_type_variation = "Popup";
    auto* box = panel->make_child<VBox>();
    box->separation = 0;
    for (size_t i = 0; i < _items.size(); ++i) {
        auto* item = box->make_child<PopupItem>(_items[i].caption);
        item->flat = true;
        item->font = font;
        item->font_size = font_size;
        // The index is captured by value because the loop variable moves on.
        item->pressed.connect(this, [this, i] { _choose(int(i)); });
    }
    Rect r = global_rect();
    panel->set_position({r.pos.x, r.end().y + 2});
    panel->set_custom_minimum_size({r.size.x, 0});
    // The popup layer owns the panel; the weak reference lets is_open() turn false once it is
    // destroyed.
    _popup = WeakRef<Control>(u->popup_layer().add_child(std::move(panel)));
    u->layout();
}

}  // namespace engine::ui
