#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/render/mesh_data.h"
#include "game/objects/fixture.h"

namespace engine {
class Node3D;
}

namespace game {

// A breakable panel of wall ("WallPanel"): it darkens as it is hit and crumbles into plaster
// shards at zero health, taking its collider and interaction areas with it. Keys of its
// record: "box" {"x0", "x1", "y0", "y1", "z0", "z1"}, "hp", "maxHp", "mesh", "collider".
// Missing keys take defaults (hp 6; a missing or non-positive "maxHp" reads as the starting
// health, so the darkening never divides by zero); a panel without a mesh still breaks.
class WallPanel : public Fixture {
public:
    static constexpr double FORCE_MIN = 1500.0;  // contact force that counts
    static constexpr double FORCE_TO_DAMAGE = 1200.0;
    static constexpr double FORCE_GAP = 0.3;  // s between two counted contacts
    static constexpr float DARKEN = 0.35f;    // at zero health

    uint32_t hooks() const override { return ON_HIT | ON_CONTACT_FORCE; }
    std::vector<PromptEntry> get_prompt() override { return {}; }
    void on_hit(double damage, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind = "punch") override;
    void on_contact_force(double force, PropLike* other) override;
    void do_break();  // once

    // State (read by the join snapshot; `apply_state` takes a peer's).
    double hp = 6.0;
    double max_hp = 6.0;
    bool broken = false;
    double last_hit = 0.0;
    engine::json state_json() const override { return {{"hp", hp}, {"broken", broken}}; }
    engine::json net_state() const override { return {{"hp", hp}, {"b", broken}}; }
    void apply_net_state(const engine::json& s, Net& net) override;
    void apply_state(double health, bool is_broken);
    // 0 at full health .. 1 at zero (clamped).
    double damage_k() const;
    const engine::render::MaterialRef& own_material() const { return _mat; }

protected:
    void _init_fixture() override;

private:
    void _darken();
    glm::vec3 _box_size() const;

    engine::Node3D* _mesh = nullptr;
    engine::render::MaterialRef _mat;  // its own copy, made at the first hit
};

}  // namespace game
