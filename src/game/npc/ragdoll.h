#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/node.h"
#include "engine/scene/object.h"

namespace engine::anim {
class Skeleton;
}
namespace engine::physics {
class Ragdoll;
}

namespace game {

class PhysicsSpace;

// Turns an animated humanoid into a physical body when it is knocked over: twelve capsule
// bodies on the skeleton's bones (hips, two spine bones, head, arms, forearms, thighs and
// shins) joined at the bones with the physics engine's default limits, the hips without a
// joint. Each body is registered in the space with a node carrying "owner_obj", so that hits
// on the bones reach the owner. Off, the bodies follow the animation; active, the skeleton
// follows the bodies. Bones named "mixamorig<Part>" or "mixamorig:<Part>" are recognised;
// missing parts get no body. The skeleton, the space and its world must outlive it.
class Ragdoll {
public:
    struct Part {
        const char* key;
        const char* child;  // gives the length
        float radius, share;
        bool hinge;
    };
    static const std::array<Part, 12> PARTS;
    static constexpr float SETTLE_SPEED = 0.35f;  // m/s

    struct Hit {
        glm::vec3 dir{0.0f};
        std::optional<float> impulse;
        std::optional<glm::vec3> point;
    };

    Ragdoll(engine::anim::Skeleton& skel, PhysicsSpace& space, float total_mass,
            engine::Object* owner);
    ~Ragdoll();

    // Nothing while active (not even the velocities).
    void activate(const glm::vec3& vel, const std::optional<Hit>& hit = std::nullopt);
    void deactivate();
    // Only while active: the nearest bone takes the impulse, Spine2 0.4 of it when it is
    // another bone.
    void push(const glm::vec3& dir, float impulse, const glm::vec3& point);
    void add_spin(const glm::vec3& torque);
    void set_collide(bool on);
    // Every step of the owner: the stillness clock while active, else the bodies follow the
    // animated bones.
    void update(double dt);
    // While active, writes the bodies' poses into the skeleton (parents first).
    void pose_skeleton();

    glm::vec3 pelvis_pos() const;  // the skeleton's position without Hips
    glm::vec3 head_pos() const;    // the pelvis + 0.6 m without Head
    bool face_up() const;          // true without Hips
    bool active() const { return _active; }
    double settled_t() const { return _settled_t; }
    const std::string& prefix() const { return _prefix; }
    int body_count() const;
    // The part's body index in the engine's ragdoll, -1 without one.
    int part(const std::string& key) const;
    float mass_of(const std::string& key) const;
    engine::physics::Ragdoll& physics() { return *_rag; }

private:
    glm::mat4 _bone_world(int bone) const;

    engine::anim::Skeleton& _skel;
    PhysicsSpace& _space;
    std::string _prefix;
    std::vector<int> _skel_bone;  // per engine bone: the skeleton's bone
    std::vector<float> _mass;
    std::vector<engine::Node*> _nodes;   // the collider node of each body
    std::unique_ptr<engine::Node> _sim;  // holds the collider nodes ("Ragdoll")
    std::unique_ptr<engine::physics::Ragdoll> _rag;
    bool _active = false;
    double _settled_t = 0.0;
};

}  // namespace game
