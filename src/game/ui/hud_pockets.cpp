// The HUD's pockets and hands: the carried prop's label, the active item's caption, the
// hotbar and the inventory panel with its drag and drop.
#include <cmath>
#include <functional>

#include "engine/ui/containers.h"
#include "engine/ui/label.h"
#include "engine/ui/markup.h"
#include "engine/ui/rich_text.h"
#include "game/core/game.h"
#include "game/core/i18n.h"
#include "game/core/item_defs.h"
#include "game/props/item_hooks.h"
#include "game/ui/hud.h"
#include "game/ui/hud_impl.h"
#include "game/ui/ui_theme.h"

namespace game {

using namespace engine::ui;
using namespace hud_impl;

namespace {

// A pocket of the inventory panel: reports presses and releases of the left button.
class InvSlot : public PanelContainer {
public:
    InvSlot(int index, std::function<void(int)> press, std::function<void(int, glm::vec2)> release)
        : PanelContainer("InvSlot"),
          index(index),
          _press(std::move(press)),
          _release(std::move(release)) {
        mouse_filter = MouseFilter::stop;
    }
    int index;
    // Claims left-button events alone and returns false for the rest. The release passes on its
    // global position, since the pointer may by then be over another pocket; HUD::_inv_release
    // works out which one.
    bool gui_input(const UiEvent& e) override {
        if (e.type != UiEvent::Type::mouse_button || e.button != 1) return false;
        if (e.down)
            _press(index);
        else
            _release(index, e.global_position);
        return true;
    }

private:
    std::function<void(int)> _press;
    std::function<void(int, glm::vec2)> _release;
};

// Rounds a fraction to a whole percentage: 0.456 gives "46%", and 0.004 gives "0%", so a small
// remainder can read as zero. The longest int with its sign, the percent sign and the terminator
// fit in the 16 bytes.
std::string pct(double v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%%", int(std::lround(v * 100.0)));
    return buf;
}

}  // namespace

// Builds the widgets that the other methods here reach through members, so it has to run before
// them. Text and styles that depend on the pockets are left to render_inventory and _draw_caption.
void HUD::_build_pockets() {
    _held_label = _root->make_child<Label>("", "Held");
    white_label(*_held_label, 16);
    _held_label->h_align = HAlign::center;
    _held_label->set_anchors(0.5f, 1, 0.5f, 1);
    _held_label->set_offsets(0, -128, 0, -128);
    _held_label->grow_h = Grow::both;
    _held_label->grow_v = Grow::begin;
    _held_label->hide();

    _caption = _root->make_child<RichText>("", "Caption");
    _caption->autowrap = true;  // a fixed width, so its lines centre within it
    _caption->h_align = HAlign::center;
    _caption->default_color = glm::vec4(1);
    _caption->font_size = 15;
    _caption->outline_size = 2;
    _caption->outline_color = glm::vec4(0, 0, 0, 0.55f);
    _caption->set_anchors(0.5f, 1, 0.5f, 1);
    _caption->set_offsets(-320, -84, 320, -84);
    _caption->grow_h = Grow::both;
    _caption->grow_v = Grow::begin;

    _hotbar = _root->make_child<HBox>("Hotbar");
    _hotbar->separation = 8;
    _hotbar->set_anchors(0.5f, 1, 0.5f, 1);
    _hotbar->set_offsets(0, -16, 0, -16);
    _hotbar->grow_h = Grow::both;
    _hotbar->grow_v = Grow::begin;
    _hotbar->mouse_filter = MouseFilter::ignore;
    // The count of four is repeated in the panel loop below and in both loops of render_inventory;
    // change them together.
    for (int i = 0; i < 4; ++i) {
        auto* s = _hotbar->make_child<PanelContainer>("Slot");
        s->set_custom_minimum_size({60, 60});
        s->mouse_filter = MouseFilter::ignore;
        // The icon label has to be the first child: render_inventory finds it as child(0). The
        // number label added after it is written once, here.
        auto* l = s->make_child<Label>();
        l->h_align = HAlign::center;
        l->v_align = VAlign::center;
        l->font_size = 30;
        auto* n = s->make_child<Label>(std::to_string(i + 1));
        n->font_size = 11;
        n->font_color = with_alpha(UITheme::INK, 0.7f);
    }

    _inv_panel = _root->make_child<PanelContainer>("Inventory");
    _inv_panel->style = kraft_box(1.f, 24, 18);
    _inv_panel->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
    _inv_panel->grow_h = Grow::both;
    _inv_panel->grow_v = Grow::both;
    auto* col = _inv_panel->make_child<VBox>();
    col->separation = 12;
    auto* title = col->make_child<Label>(_t("hud.invTitle"));
    _theme.heading(*title, 34);
    title->h_align = HAlign::center;
    _inv_row = col->make_child<HBox>();
    _inv_row->separation = 14;
    _inv_row->alignment = BoxContainer::Alignment::center;
    for (int i = 0; i < 4; ++i) {
        // The callbacks hold a bare this, so the HUD must stay at its address for as long as these
        // pockets can receive input.
        auto* s = _inv_row->make_child<InvSlot>(
            i, [this](int k) { _inv_press(k); },
            [this](int k, glm::vec2 g) { _inv_release(k, g); });
        s->set_custom_minimum_size({124, 124});
        auto* l = s->make_child<Label>();
        l->h_align = HAlign::center;
        l->v_align = VAlign::center;
        l->autowrap = true;
        l->font_color = UITheme::INK;
        l->font_size = 15;
    }
    auto* help = col->make_child<Label>(_t("hud.invHelp"));
    help->font_color = UITheme::INK_SOFT;
    help->font_size = 13;
    help->h_align = HAlign::center;
    _inv_panel->hide();
}

void HUD::_update_pockets(double dt) {
    // The active item's caption: its amount (the roller's paint, the extinguisher's charge)
    // falls while it is used, with no change to the pockets. Read as often as the task card.
    _caption_countdown -= dt;
    // The countdown keeps falling while there is no inventory, so once it has run out the caption
    // is drawn on the first frame that has one. Setting it afresh, rather than adding to it, means
    // a long frame causes one redraw and no burst of catching up.
    if (_src->has_inventory() && _caption_countdown <= 0) {
        _caption_countdown = TASK_REFRESH;
        const auto slots = _src->slots();
        // A negative index turns into a huge size_t, so the single bounds test below covers both
        // ends and an invalid slot clears the caption.
        const size_t active = size_t(_src->active_slot());
        _draw_caption(active < slots.size() ? slots[active] : std::nullopt);
    }

    if (auto held = _src->held()) {
        _held_label->set_text(_t("hud.holding") + ": " + held->first + " · " +
                              json_text(engine::json(held->second)) + " " + _t("ui.kg"));
        _held_label->show();
    } else {
        _held_label->hide();
    }
}

// Tries the richest name first: the hooks' name, built from definition and state, then the
// source's own name, and the bare id when there is no source or the item is unknown to it.
std::string HUD::_item_name(const HudItem& item) const {
    if (!_src) return item.def_id;
    if (std::shared_ptr<const ItemDef> def = _src->item_def(item))
        return ItemHooks::item_name(_game, ItemView{*def, item.state});
    if (!_src->has_item_def(item)) return item.def_id;
    return _src->item_name(item);
}

// The order of the tests matters: a definition's own hint key wins over anything derived from its
// tool or from its being a drink. Throwing is the fallback, also for an item without a definition.
std::string HUD::item_action_hint(const HudItem& item) const {
    const engine::json& st = item.state;
    std::shared_ptr<const ItemDef> def = _src ? _src->item_def(item) : nullptr;
    if (!def) return _t("hud.lmbThrow");
    if (!def->hint_key.empty()) return _t(def->hint_key);
    if (def->tool == ItemTool::paint) {
        std::string colour = engine::js::str(st, "color", "");
        double amount = engine::js::num(st, "amount", 0.0);
        // Paint needs both a colour and a positive amount; if either is missing from the state,
        // the roller counts as empty.
        if (!colour.empty() && amount > 0)
            return _t("colors." + colour) + " · " + pct(amount) + " · " + _t("hud.lmbPaint");
        return _t("hud.rollerEmpty");
    }
    // A state with no charge entry counts as full and shows 100%.
    if (def->tool == ItemTool::spray)
        return pct(engine::js::num(st, "charge", 1.0)) + " · " + _t("hud.lmbSpray");
    // The state counts sips already taken, starting from 0 when absent. With a definition of 3
    // sips, a count of 2 still offers drinking and 3 offers throwing the empty.
    if (def->is_drink())
        return _t(engine::js::num(st, "sips", 0.0) >= def->sips ? "hud.lmbThrowEmpty"
                                                                : "hud.lmbDrink");
    return _t("hud.lmbThrow");
}

// Redraws the hotbar, the open panel and the caption from one snapshot of the slots. Without a
// source or an inventory it returns early and leaves the widgets as they were.
void HUD::render_inventory() {
    if (!_src || !_src->has_inventory()) return;
    const auto slots = _src->slots();
    const int active = _src->active_slot();
    auto slot_at = [&](int i) -> const std::optional<HudItem>& {
        // The lambda returns a reference, so the empty answer needs storage that outlives the
        // call; a temporary would dangle.
        static const std::optional<HudItem> none;
        return size_t(i) < slots.size() ? slots[size_t(i)] : none;
    };
    for (int i = 0; i < 4; ++i) {
        auto* box = dynamic_cast<PanelContainer*>(_hotbar->child(size_t(i)));
        if (!box) continue;
        // Each redraw makes a new box, so the border of a formerly active slot disappears without
        // having to be removed.
        auto st = kraft_box(i == active ? 0.95f : 0.78f, 4, 2);
        if (i == active) st->set_border(4, UITheme::TAPE);
        box->style = st;
        if (auto* l = dynamic_cast<Label*>(box->child(0))) {
            const auto& it = slot_at(i);
            l->set_text(it ? (_src->has_item_def(*it) ? _src->item_icon(*it) : std::string("❔"))
                           : std::string());
        }
    }
    // A closed panel is not refreshed; toggle_inventory sets _inv_open before it calls here, so
    // opening fills the pockets with current contents.
    if (_inv_open)
        for (int i = 0; i < 4; ++i) {
            auto* box = dynamic_cast<PanelContainer*>(_inv_row->child(size_t(i)));
            if (!box) continue;
            auto st = kraft_box(0.95f, 6, 6);
            st->set_content_margins(6, 6, 6, 6);
            if (i == active) st->set_border(4, UITheme::TAPE);
            box->style = st;
            const auto& it = slot_at(i);
            std::string text = std::to_string(i + 1);
            if (it) {
                const std::string icon =
                    _src->has_item_def(*it) ? _src->item_icon(*it) : std::string("❔");
                text.append("\n").append(icon).append("\n").append(_item_name(*it));
            }
            if (auto* l = box->find_child_of_type<Label>()) l->set_text(text);
        }
    _draw_caption(slot_at(active));
}

// Names and hints are escaped before they join the markup, so a bracket in them shows as text and
// cannot open a tag. An empty slot yields an empty string, which clears the caption.
void HUD::_draw_caption(const std::optional<HudItem>& cur) {
    std::string m;
    if (cur)
        m = "[center][b]" + escape_markup(_item_name(*cur)) + "[/b]\n[color=#ffffffcc]" +
            escape_markup(item_action_hint(*cur)) + " · " + escape_markup(_t("hud.fDrop")) +
            "[/color][/center]";
    // The timed refresh often yields the same text: amounts of 0.504 and 0.496 both read 50%.
    // Comparing with the last string skips those updates, so the caption's text must be set only
    // through this method.
    if (m == _caption_drawn) return;
    _caption_drawn = m;
    _caption->set_text(m);
}

std::string HUD::caption_text() const {
    return _caption->plain_text();
}

// Without a value it flips the panel; with one it forces that state. Either way it returns the
// resulting state, and the mouse is captured exactly when the panel is closed.
bool HUD::toggle_inventory(std::optional<bool> on) {
    _inv_open = on ? *on : !_inv_open;
    if (_src) {
        _src->set_mouse_captured(!_inv_open);
        _src->clear_input();
    }
    // Abandons a drag in progress. As -1 matches no pocket index, a late release cannot swap
    // anything.
    _drag_from = -1;
    _inv_panel->set_visible(_inv_open);
    render_inventory();
    return _inv_open;
}

void HUD::_inv_press(int slot) {
    if (_inv_open) _drag_from = slot;
}

// Ends a press as a swap, a selection or nothing. Pressing pocket 0 and releasing over 2 swaps
// them; releasing over 0 itself selects it; releasing outside the pockets leaves over at -1 and
// changes no slot.
void HUD::_inv_release(int slot, glm::vec2 global) {
    if (!_inv_open || !_src) return;
    int over = -1;
    for (size_t i = 0; i < _inv_row->child_count(); ++i)
        if (auto* c = dynamic_cast<Control*>(_inv_row->child(i));
            c && c->global_rect().has_point(global))
            over = int(i);
    if (_drag_from == slot && over >= 0 && over != slot) {
        // Read before the swap, so that if the dragged item was the active one, the selection can
        // follow it to its new pocket.
        const bool was_active = _src->active_slot() == slot;
        _src->swap_slots(slot, over);
        if (was_active) _src->select_slot(over);
        if (_sound) _sound->play("uiClick");
    } else if (over == slot) {
        _src->select_slot(slot);
    }
    _drag_from = -1;
    render_inventory();
}

}  // namespace game
