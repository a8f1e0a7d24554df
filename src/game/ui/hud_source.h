#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/io/json.h"
#include "game/core/interact.h"

namespace game {

struct ItemDef;

// One row of the task card as the day's rules build it.
struct HudTaskRow {
    std::string id, icon, text;
    std::optional<std::string> prog;
    bool done = false;
    bool bad = false;
    bool operator==(const HudTaskRow&) const = default;
};

// One pocket of the inventory: an item id and its state (an empty object when it has none).
struct HudItem {
    std::string def_id;
    engine::json state = engine::json::object();
};

// What the HUD reads of the world every frame, and the few things it asks the world to do.
// The main scene implements it over the player, the day's rules, the inventory, the prologue
// and the paint system; every answer has a harmless default, so a scene may leave out what
// it does not have yet (no player: the overlay keeps its last look).
class HudSource {
public:
    virtual ~HudSource() = default;

    // The player.
    virtual bool has_player() const { return false; }
    virtual std::vector<PromptEntry> prompts() const { return {}; }
    virtual double health() const { return 100; }
    virtual double fatigue() const { return 0; }
    virtual double kick_charge() const { return -1; }  // 0..1 while charging, else -1
    virtual bool has_target() const { return false; }
    virtual bool is_dead() const { return false; }
    virtual bool is_driving() const { return false; }
    // The carried prop's display name and mass (kg), when it holds one.
    virtual std::optional<std::pair<std::string, double>> held() const { return std::nullopt; }

    // The day's rules.
    virtual bool day_started() const { return false; }
    virtual double deadline() const { return 0; }
    virtual std::vector<HudTaskRow> task_view() { return {}; }
    virtual long long estimate() const { return 0; }

    // The prologue.
    virtual bool prologue_active() const { return false; }
    virtual std::string prologue_hud_text() const { return {}; }

    // The paint system's colour of a paint id ("#ffffff" without one).
    virtual std::string color_hex(const std::string& /*color_id*/) const { return "#ffffff"; }

    // The inventory: none without one. Four slots, each an item or empty.
    virtual bool has_inventory() const { return false; }
    virtual std::vector<std::optional<HudItem>> slots() const { return {}; }
    virtual int active_slot() const { return 0; }
    virtual void select_slot(int /*i*/) {}
    virtual void swap_slots(int /*a*/, int /*b*/) {}
    // The item's emoji icon ("❔" without a definition) and display name (the id itself
    // without a definition).
    virtual std::string item_icon(const HudItem& /*item*/) const { return "❔"; }
    virtual std::string item_name(const HudItem& item) const { return item.def_id; }
    virtual bool has_item_def(const HudItem& /*item*/) const { return false; }
    // The item's definition, or null. With one, the HUD names the item by its kind and
    // state (a box by its room, a paint bucket by its colour, an emptied can).
    virtual std::shared_ptr<const ItemDef> item_def(const HudItem& /*item*/) const {
        return nullptr;
    }

    // The pointer and the held input.
    virtual bool mouse_captured() const { return false; }
    virtual void set_mouse_captured(bool /*on*/) {}
    virtual void clear_input() {}
    virtual bool space_pressed() const { return false; }
};

}  // namespace game
