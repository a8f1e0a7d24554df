#pragma once
#include <string>

#include "engine/render/render_world.h"
#include "engine/scene/node3d.h"
#include "game/objects/fixture.h"

namespace engine {
class Node;
class Node3D;
}  // namespace engine

namespace game {

// The bathroom mirror ("Mirror"): a reflecting glass (with a reflection probe when the quality
// allows) that cracks under blows and shatters at zero health, cutting whoever broke it by
// hand. Keys of its record: "o" {"w", "h"} (size of the glass; 0.5 x 0.7 m when missing),
// "group" (its node), "reflector" (the glass mesh). The probe, owned here, lives in the
// render world of the environment, which must outlive the mirror.
class Mirror : public Fixture {
public:
    static constexpr double HP = 5.0;
    static constexpr double FORCE_MIN = 1500.0;
    static constexpr double FORCE_TO_DAMAGE = 1200.0;
    static constexpr float PROBE_RANGE = 7.0f;  // m from the camera

    ~Mirror() override;

    uint32_t hooks() const override { return GET_PROMPT | ON_HIT | ON_CONTACT_FORCE; }
    std::vector<PromptEntry> get_prompt() override;
    void on_hit(double damage, const glm::vec3& dir, const glm::vec3& point,
                const std::string& kind = "punch") override;
    void on_contact_force(double force, PropLike* other) override;
    void update(double dt) override;  // the probe shows only near the camera
    void do_break();                  // once

    double hp = HP;
    bool broken = false;
    bool warned = false;
    bool has_probe() const { return _probe.valid(); }
    engine::render::ProbeId probe() const { return _probe; }
    engine::json state_json() const override { return {{"broken", broken}, {"hp", hp}}; }
    engine::json net_state() const override { return {{"b", broken}}; }
    void apply_net_state(const engine::json& s, Net& net) override;

protected:
    void _init_fixture() override;

private:
    void _remove_probe();
    glm::vec3 _center() const { return wpos(_group); }

    engine::Node3D* _group = nullptr;
    engine::Node* _reflector = nullptr;
    engine::render::ProbeId _probe;
    engine::render::ReflectionProbeDesc _probe_desc;
};

}  // namespace game
