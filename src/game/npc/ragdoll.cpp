/*
 * Drives a character's bones with physics bodies, one for each row of the part table whose bone
 * the skeleton has. The constructor builds the bodies from the skeleton's current pose and
 * registers them with the physics space. While inactive, `update` moves the bodies along with the
 * animated bones, so `activate` starts the fall from the pose last followed. While active the flow
 * reverses: physics moves the bodies, `pose_skeleton` writes them back to the bones, and `update`
 * only measures how long they have been slow. The part lists share one index, which is not the
 * table row once a bone is missing.
 */
#include "game/npc/ragdoll.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/skeleton.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ragdoll.h"
#include "engine/scene/node3d.h"
#include "game/core/interact.h"
#include "game/core/phys.h"
#include "game/world/physics_space.h"

namespace game {

namespace ep = engine::physics;

// Parents must stand before their children, because the constructor joins a part only to ancestors
// it has already added. With "LeftForeArm" above "LeftArm", the forearm would miss the upper arm
// and join the next ancestor that has a body.
const std::array<Ragdoll::Part, 12> Ragdoll::PARTS = {{
    {"Hips", "Spine", 0.13f, 0.16f, true},
    {"Spine1", "Spine2", 0.14f, 0.14f, false},
    {"Spine2", "Neck", 0.15f, 0.14f, false},
    {"Head", "HeadTop_End", 0.11f, 0.08f, false},
    {"LeftArm", "LeftForeArm", 0.055f, 0.035f, false},
    {"RightArm", "RightForeArm", 0.055f, 0.035f, false},
    {"LeftForeArm", "LeftHand", 0.045f, 0.03f, true},
    {"RightForeArm", "RightHand", 0.045f, 0.03f, true},
    {"LeftUpLeg", "LeftLeg", 0.075f, 0.1f, false},
    {"RightUpLeg", "RightLeg", 0.075f, 0.1f, false},
    {"LeftLeg", "LeftFoot", 0.06f, 0.07f, true},
    {"RightLeg", "RightFoot", 0.06f, 0.07f, true},
}};

Ragdoll::Ragdoll(engine::anim::Skeleton& skel, PhysicsSpace& space, float total_mass,
                 engine::Object* owner)
    : _skel(skel), _space(space) {
    // Bones may be named with or without a colon after the prefix. If neither form matches, every
    // row is skipped and the lookups by key return their fallbacks.
    _prefix = skel.find_bone("mixamorigHips") >= 0 ? "mixamorig" : "mixamorig:";
    _sim = std::make_unique<engine::Node>("Ragdoll");
    const glm::mat4 root = skel.global_transform();
    // The character's side and forward axes, for the hinges: knees bend backward, elbows
    // forward.
    const glm::vec3 side = glm::normalize(glm::vec3(root[0]));
    ep::RagdollDesc desc;
    desc.layer = Phys::RAGDOLL;
    desc.mask = Phys::WORLD | Phys::PROP | Phys::HELD | Phys::DEBRIS;
    desc.friction = 0.8f;
    desc.linear_damping = 0.15f;
    desc.angular_damping = 1.5f;
    // Maps a skeleton bone to its index in `desc.bones`, -1 for a bone without a body.
    std::vector<int> part_of_bone(size_t(std::max(0, skel.bone_count())), -1);
    for (const Part& p : PARTS) {
        const int bone = skel.find_bone(_prefix + p.key);
        // A skipped bone leaves no gap: without "Spine1", Spine2 becomes part 1 and its ancestor
        // search goes on to Hips.
        if (bone < 0) continue;
        const int child = skel.find_bone(_prefix + p.child);
        const glm::mat4 m = _bone_world(bone);
        const glm::vec3 head(m[3]);
        glm::vec3 along = glm::normalize(glm::vec3(m[1]));  // a bone points along its y
        float len = 0.25f;
        if (child >= 0) {
            const glm::vec3 tail(_bone_world(child)[3]);
            len = std::max(0.08f, glm::length(skel.bone_rest(child).position));
            // Head and tail at nearly the same point have no direction, and normalizing would give
            // NaN, so the bone's y axis stays.
            if (glm::length(tail - head) > 1e-4f) along = glm::normalize(tail - head);
        }
        ep::RagdollBone b;
        b.name = p.key;
        // The nearest ancestor with a body is the joint's parent; Hips has none.
        for (int a = skel.bone_parent(bone); a >= 0; a = skel.bone_parent(a))
            if (part_of_bone[size_t(a)] >= 0) {
                b.parent = part_of_bone[size_t(a)];
                break;
            }
        b.head = head;
        // The length is at least 2.05 radii: a radius of 0.1 needs 0.205, even where the bone is
        // shorter.
        b.tail = head + along * std::max(len, p.radius * 2.05f);
        // The columns are normalized to strip scale, since `quat_cast` expects a pure rotation.
        b.rotation = glm::quat_cast(glm::mat3(glm::normalize(glm::vec3(m[0])),
                                              glm::normalize(glm::vec3(m[1])),
                                              glm::normalize(glm::vec3(m[2]))));
        b.radius = p.radius;
        // The 0.5 kg floor can lift the sum above `total_mass` for a light character; at 88 kg a
        // share of 0.07 gives 6.16 kg.
        b.mass = std::max(0.5f, total_mass * p.share);
        b.joint = p.hinge ? ep::JointType::hinge : ep::JointType::cone_twist;
        const bool elbow = std::string(p.key).find("ForeArm") != std::string::npos;
        b.hinge_axis = elbow ? -side : side;
        part_of_bone[size_t(bone)] = int(desc.bones.size());
        desc.bones.push_back(b);
        _skel_bone.push_back(bone);
        _mass.push_back(b.mass);
    }
    _rag = std::make_unique<ep::Ragdoll>(space.world(), desc);
    for (size_t i = 0; i < desc.bones.size(); ++i) {
        engine::Node* node = _sim->make_child<engine::Node3D>("pb_" + desc.bones[i].name);
        if (owner) node->set_meta(meta::OWNER_OBJ, ObjRef(owner));
        _nodes.push_back(node);
        const ep::BodyId id = _rag->body(int(i));
        if (id != ep::BodyId::none) space.register_body(id, node);
    }
}

// The ids are read from `_rag`, which is still alive here because members are destroyed only after
// this body has run.
Ragdoll::~Ragdoll() {
    if (_rag)
        for (int i = 0; i < _rag->bone_count(); ++i)
            if (_rag->body(i) != ep::BodyId::none) _space.unregister_body(_rag->body(i));
}

glm::mat4 Ragdoll::_bone_world(int bone) const {
    return _skel.global_transform() * _skel.bone_global_pose(bone);
}

// Keys are the table's names without the skeleton's prefix, as in "Head"; -1 means there is no
// such part.
int Ragdoll::part(const std::string& key) const {
    return _rag ? _rag->find(key) : -1;
}

int Ragdoll::body_count() const {
    int k = 0;
    for (int i = 0; _rag && i < _rag->bone_count(); ++i) k += _rag->body(i) != ep::BodyId::none;
    return k;
}

float Ragdoll::mass_of(const std::string& key) const {
    const int i = part(key);
    return i < 0 ? 0.0f : _mass[size_t(i)];
}

// A call while already active is ignored, its hit included. `_active` has to be set before `push`,
// which does nothing on an inactive ragdoll.
void Ragdoll::activate(const glm::vec3& vel, const std::optional<Hit>& hit) {
    if (_active) return;
    _active = true;
    _settled_t = 0.0;
    _rag->activate(vel);
    if (hit && glm::length(hit->dir) > 1e-6f)
        push(hit->dir, hit->impulse.value_or(40.0f),
             hit->point.value_or(pelvis_pos() + glm::vec3(0, 0.6f, 0)));
}

void Ragdoll::deactivate() {
    if (!_active) return;
    _active = false;
    _rag->deactivate();
}

// The part whose centre of mass is nearest takes the full impulse and Spine2 another 40 % of it,
// so the trunk follows the blow. An impulse of 40 at a hand gives 40 to the forearm and 16 to
// Spine2; if Spine2 is itself nearest, it gets just the 40. The negated comparison also rejects a
// NaN direction.
void Ragdoll::push(const glm::vec3& dir, float impulse, const glm::vec3& point) {
    if (!_active || !(glm::length(dir) > 1e-6f)) return;
    const glm::vec3 d = glm::normalize(dir);
    ep::PhysicsWorld& w = _space.world();
    int best = -1;
    float best_d = 0.0f;
    for (int i = 0; i < _rag->bone_count(); ++i) {
        if (_rag->body(i) == ep::BodyId::none) continue;
        const float dist = glm::distance(w.center_of_mass(_rag->body(i)), point);
        if (best < 0 || dist < best_d) {
            best = i;
            best_d = dist;
        }
    }
    if (best < 0) return;
    w.apply_impulse(_rag->body(best), d * impulse);
    const int spine2 = part("Spine2");
    if (spine2 >= 0 && spine2 != best) w.apply_impulse(_rag->body(spine2), d * impulse * 0.4f);
}

// A quarter of `torque` is added straight to the angular velocity, so mass has no influence: a
// length of 4 adds 1 rad/s to each of the two parts.
void Ragdoll::add_spin(const glm::vec3& torque) {
    if (!_active) return;
    ep::PhysicsWorld& w = _space.world();
    for (const char* key : {"Hips", "Spine2"}) {
        const int i = part(key);
        if (i < 0) continue;
        const ep::BodyId id = _rag->body(i);
        w.set_angular_velocity(id, w.angular_velocity(id) + torque * 0.25f);
    }
}

void Ragdoll::set_collide(bool on) {
    _rag->set_collide(on);
}

void Ragdoll::update(double dt) {
    if (!_active) {
        std::vector<ep::Transform> poses;
        poses.reserve(_skel_bone.size());
        // One pose per part, in part order, as `follow` gets no names to match them by.
        for (int bone : _skel_bone) {
            const glm::mat4 m = _bone_world(bone);
            glm::mat3 r(m);
            for (int k = 0; k < 3; ++k) r[k] = glm::normalize(r[k]);
            poses.push_back({glm::vec3(m[3]), glm::quat_cast(r)});
        }
        _rag->follow(poses);
        return;
    }
    // One step at or above `SETTLE_SPEED` starts the count again, so the time is that of an
    // unbroken rest.
    _settled_t = _rag->max_speed() < SETTLE_SPEED ? _settled_t + dt : 0.0;
}

void Ragdoll::pose_skeleton() {
    if (!_active) return;
    // Body transforms are in world space; the inverse brings them into the skeleton's own space
    // and cancels its scale too.
    const glm::mat4 inv = glm::inverse(_skel.global_transform());
    for (size_t i = 0; i < _skel_bone.size(); ++i) {
        if (_rag->body(int(i)) == ep::BodyId::none) continue;
        const ep::Transform xf = _rag->bone_transform(int(i));
        const glm::mat4 m =
            glm::translate(glm::mat4(1.0f), xf.position) * glm::mat4_cast(xf.rotation);
        _skel.set_base_global_pose(_skel_bone[i], inv * m);
    }
}

glm::vec3 Ragdoll::pelvis_pos() const {
    const int i = part("Hips");
    if (i < 0) return _skel.global_position();
    return _space.world().transform(_rag->body(i)).position;
}

// Without a head part the point is 0.6 above the pelvis, which itself falls back to the skeleton's
// origin.
glm::vec3 Ragdoll::head_pos() const {
    const int i = part("Head");
    if (i < 0) return pelvis_pos() + glm::vec3(0, 0.6f, 0);
    return _space.world().transform(_rag->body(i)).position;
}

// Looks at whether the hips' z axis points above the horizon; exactly level counts as not face up,
// a missing Hips part as face up.
bool Ragdoll::face_up() const {
    const int i = part("Hips");
    if (i < 0) return true;
    const ep::Transform xf = _rag->bone_transform(i);
    return (xf.rotation * glm::vec3(0, 0, 1)).y > 0.0f;
}

}  // namespace game
