#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/object.h"
#include "game/objects/fixture.h"

namespace engine {
class Node3D;
}

namespace game {

class WorldBody;

// A two-sash window: "use" swings the sashes open or shut, an open or broken one can be
// climbed out of (Space), and its glass cracks under blows and props and then shatters into
// shards. The opening is blocked by the world's collider named in the record ("col"), which
// is switched off while open or broken; without one the window makes its own box when shut
// (so a window without "col" blocks nothing until it has been opened and shut once).
//
// Bad input: a record without "o" gets a 1 x 1 m opening at the origin and is not breakable,
// with a warning; sashes or panes that name nothing are skipped.
class SashWindow : public Fixture {
public:
    static constexpr float OPEN_ANGLE = 1.35f;  // rad
    static constexpr double SWING_RATE = 6.0;   // 1/s
    static constexpr float START_HP = 7.0f;
    static constexpr double FORCE_MIN = 1200.0;  // contact forces below it do nothing
    static constexpr double FORCE_PER_HP = 900.0;
    static constexpr float CUT = 8.0f;  // the player's hurt from a shattering blow
    static constexpr int SHARDS = 18;

    struct Sash {
        engine::Node3D* pivot = nullptr;
        float yaw = 0.0f;
        float dir = 1.0f;
        engine::Node* glass = nullptr;  // the pane
    };

    uint32_t hooks() const override { return GET_PROMPT | INTERACT | ON_HIT | ON_CONTACT_FORCE; }
    std::vector<PromptEntry> get_prompt() override;
    bool interact(const std::string& kind) override;  // "use" on a whole one, "climb" when passable
    void on_hit(double dmg, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind = "punch") override;
    void on_contact_force(double force, PropLike* other) override;
    void update(double dt) override;

    // Shatters, once (nothing for a window that is not breakable): the panes give way to
    // jagged teeth of glass left in the frames, and the rest bursts into shards.
    void do_break();

    bool passable() const { return open || broken; }
    // Where a climber lands: outside, 0.75 m off the wall, 0.3 m above the sill.
    glm::vec3 climb_point() const;
    // The box the window makes when it has no collider of its own; null when none stands.
    WorldBody* made_collider() const;
    const std::vector<Sash>& sashes() const { return _sashes; }
    engine::json state_json() const override;  // {"open", "cracked", "broken", "angle", "hp"}
    engine::json net_state() const override;   // {"o", "b", "k"}
    void apply_net_state(const engine::json& s, Net& net) override;

    bool open = false, broken = false, cracked = false;
    float angle = 0.0f, target = 0.0f, hp = START_HP;

protected:
    void _init_fixture() override;

private:
    void _crack_glass();  // the crack overlay on every pane, once
    void _block(bool on);
    void _leave_remnants(engine::Node3D& pane) const;
    glm::vec3 _center() const;
    glm::vec3 _sound_pos() const;

    float _cx = 0, _y0 = 0, _h = 1, _w = 1, _z = 0, _normal = 1;
    bool _breakable = false;
    engine::Node* _hit = nullptr;
    std::vector<Sash> _sashes;
    engine::json _col;  // the world's collider reference, null when none
    engine::WeakRef<WorldBody> _made;
};

}  // namespace game
