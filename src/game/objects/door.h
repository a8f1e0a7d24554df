#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/object.h"
#include "game/core/sinks.h"
#include "game/objects/electronics.h"
#include "game/objects/fixture.h"

namespace engine {
class Node3D;
}

namespace game {

class Prop;
class WorldBody;

// A hinged door of the building or the flat. "use" swings it open or shut (damped toward its
// target every step, a creak on opening, a thud once nearly shut); its kinematic collider
// turns with the leaf. It stops short of a prop in the player's hands and slows to a gentle
// push against a loose one, so it never flings them. A breakable door loses health to blows and to
// props striking it, and at none left breaks off its hinges: the leaf becomes a debris prop that is
// dragged, burns and is named "items.door".
//
// Bad input: a record without its geometry or references gets defaults (a 0.9 x 2.05 m leaf
// opening to 1.6 rad) with a warning naming the fixture; without a pivot the door never
// swings, without a body nothing turns, without a prop environment a broken leaf is hidden.
class Door : public Fixture, public Openable, public LendableDoor {
public:
    // Another fixture (the fridge) may answer for the door: its prompt and what opening does.
    bool door_open() const override { return is_open(); }
    void lend(std::function<std::vector<PromptEntry>()> prompt,
              std::function<void()> opened) override {
        custom_prompt = std::move(prompt);
        on_open = std::move(opened);
    }

    static constexpr double SWING_RATE = 5.0;    // of the damped swing, 1/s
    static constexpr float SHUT_ANGLE = 0.03f;   // rad: below it a closing door thuds
    static constexpr double FORCE_MIN = 2600.0;  // contact forces below it do nothing
    static constexpr double FORCE_PER_HP = 2800.0;
    static constexpr double FORCE_GAP = 0.3;  // s between two counted contact forces
    static constexpr const char* DUST = "#c9b89a";
    // While the leaf meets a loose prop it turns at most this fast (its edge then moves at
    // about 1.3 m/s), so a prop in its way is pushed, never batted away.
    static constexpr float GENTLE_RATE = 1.2f;  // rad/s

    // Hooks another fixture may set: a prompt that replaces the door's own (the fridge), and
    // a call whenever "use" opens the door.
    std::function<std::vector<PromptEntry>()> custom_prompt;
    std::function<void()> on_open;
    // Turns the door's collider to a yaw in place of the door's own body; none: the door
    // turns the world's kinematic body named by its record.
    std::function<void(float yaw)> turn_body;

    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ON_HIT | ON_CONTACT_FORCE; }
    std::vector<PromptEntry> get_prompt() override;   // none once broken
    bool interact(const std::string& kind) override;  // "use" on a whole door
    void on_hit(double dmg, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind = "punch") override;
    void on_contact_force(double force, PropLike* other) override;
    void update(double dt) override;

    void open() override;  // to fully open, silently; nothing once broken
    // Off its hinges, once: the leaf becomes a debris prop, pushed along dir when given.
    void break_off(std::optional<glm::vec3> dir = std::nullopt);
    bool is_open() const { return target > 0.05f; }
    Prop* debris() const;  // the leaf's prop after the break, null before or once gone
    float max_angle() const { return _max; }
    bool is_breakable() const { return _breakable; }
    engine::json state_json() const override;  // {"angle", "target", "broken", "hp"}
    // {"t", "b", "c"}: a joiner breaks its door inside the context "c" (or "lj_<id>").
    engine::json net_state() const override;
    void apply_net_state(const engine::json& s, Net& net) override;

    float angle = 0.0f, target = 0.0f, hp = 1.0f;
    bool broken = false;
    std::string net_ctx;     // the network action it broke in, so a later peer names its leaf alike
    double last_hit = -1.0;  // game time of the last counted contact force
    engine::Node3D* pivot = nullptr;
    engine::Node* leaf = nullptr;
    engine::json body_ref;

protected:
    void _init_fixture() override;

private:
    void _turn(float yaw);
    // How far the leaf may swing this step toward `next`: the whole way when nothing is in
    // its way, not at all into a carried prop, and a gentle step into a loose one.
    float _clear_swing(float next, double dt) const;
    void _drop_body();
    glm::vec3 _leaf_pos() const;

    float _max = 1.6f, _yaw = 0.0f, _dir = 1.0f;
    float _w = 0.9f, _h = 2.05f, _t = 0.05f;
    bool _breakable = true, _metal = false, _glass = false;
    bool _closing = false;
    engine::WeakRef<WorldBody> _body;
    glm::vec3 _body_at{0.0f};
    engine::WeakRef<Prop> _debris;
};

}  // namespace game
