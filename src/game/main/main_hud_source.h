#pragma once
#include "game/ui/hud_source.h"

namespace game {

struct Services;

// What the HUD reads of the main scene: the day's rules, the player and his pockets, the
// paint colours. Answers from the hub's registry each time, so objects may come and go.
class MainHudSource : public HudSource {
public:
    explicit MainHudSource(Services& services) : _s(services) {}

    bool has_player() const override;
    std::vector<PromptEntry> prompts() const override;
    double health() const override;
    double fatigue() const override;
    double kick_charge() const override;
    bool has_target() const override;
    bool is_dead() const override;
    bool is_driving() const override;
    bool prologue_active() const override;
    std::string prologue_hud_text() const override;
    std::optional<std::pair<std::string, double>> held() const override;

    bool day_started() const override;
    double deadline() const override;
    std::vector<HudTaskRow> task_view() override;
    long long estimate() const override;

    std::string color_hex(const std::string& color_id) const override;

    bool has_inventory() const override;
    std::vector<std::optional<HudItem>> slots() const override;
    int active_slot() const override;
    void select_slot(int i) override;
    void swap_slots(int a, int b) override;
    std::string item_icon(const HudItem& item) const override;
    std::string item_name(const HudItem& item) const override;
    bool has_item_def(const HudItem& item) const override;
    std::shared_ptr<const ItemDef> item_def(const HudItem& item) const override;

    bool mouse_captured() const override;
    void set_mouse_captured(bool on) override;
    void clear_input() override;
    bool space_pressed() const override;

private:
    Services& _s;
};

}  // namespace game
