#pragma once
#include <string>
#include <vector>

#include "game/objects/fixture.h"
#include "game/world/lamp_pool.h"

namespace game {

// A ceiling lamp ("CeilingLamp") whose bulb can be unscrewed into the pockets, screwed back
// in from the active pocket item, and smashed: the first hit only makes it flicker, any later
// one breaks the bulb. Keys of its record: "bulbs" (bulb nodes), "hit" (the node at the lamp),
// "lamp" {"lamp": index in the lamp pool}. A missing or out-of-range lamp index works on an
// empty record and lights nothing (logged).
class CeilingLamp : public Fixture {
public:
    static constexpr float HIT_FLICKER = 0.8f;
    static constexpr const char* BULB_ITEM = "bulb";  // the item its bulb is in the pockets

    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ON_HIT; }
    std::vector<PromptEntry> get_prompt() override;
    // "use": out with the bulb in; in with a bulb as the active pocket item; else false.
    bool interact(const std::string& kind) override;
    void on_hit(double damage, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind = "punch") override;

    // A peer's or the join snapshot's bulb: the record's broken flag and the bulbs follow.
    void apply_state(bool bulb);
    engine::json state_json() const override;
    engine::json net_state() const override;  // {"i"}
    void apply_net_state(const engine::json& s, Net& net) override;

    bool bulb_in = true;
    bool hit_once = false;
    LampRef lamp;  // never null after set-up

protected:
    void _init_fixture() override;

private:
    void _set_bulb(bool in);
    bool _active_is_bulb() const;
    glm::vec3 _at() const { return wpos(_hit); }

    engine::Node* _hit = nullptr;
    std::vector<engine::Node*> _bulbs;
};

}  // namespace game
